#include "ExportTask.h"

#include "TableWriter.h"
#include "data/AuditTrail.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QFileInfo>

namespace vxr {

namespace {

// How often a long page reports its progress.
constexpr qint64 kRowsPerReport = 1000;

} // namespace

ExportTask::ExportTask(ConnectionSettings settings, ExportSheet sheet, QString path,
                       ExportFormat format, int pageSize)
    : m_settings(std::move(settings)),
      m_sheet(std::move(sheet)),
      m_path(std::move(path)),
      m_format(format),
      m_pageSize(qMax(1, pageSize))
{ }

bool ExportTask::run(const std::atomic_bool &cancel, const Progress &progress) const
{
    // Connections belong to the thread that opened them: each run has its own.
    static std::atomic_int serial { 0 };
    Database db(m_settings, QStringLiteral("vxr-export-%1").arg(++serial));
    db.open();
    // Every page from the same moment, while the tills go on writing.
    ReadSnapshot snapshot(db);

    const std::unique_ptr<TableWriter> writer = makeTableWriter(m_format, m_path, m_sheet.name);
    const qint64 total = m_sheet.rows.count(db);
    if (progress)
        progress(0, total);

    // Each page passes over the rows before it again, so pages grow (up to a
    // bound on what one page holds): a long export stays close to one pass.
    const qint64 largestPage = qint64(m_pageSize) * 32;
    qint64 limit = m_pageSize;
    qint64 done = 0;
    bool headerWritten = false;
    for (;;) {
        if (cancel)
            return false;
        QStringList titles;
        const QList<QList<QVariant>> rows = m_sheet.rows.page(db, done, limit, &titles);
        if (!headerWritten) {
            writer->header(titles, m_sheet.rows.kinds(int(titles.size())));
            headerWritten = true;
        }
        for (const QList<QVariant> &stored : rows) {
            if (cancel)
                return false;
            QList<CellValue> cells;
            cells.reserve(stored.size());
            for (int c = 0; c < stored.size(); ++c)
                cells << cellValue(stored[c], m_sheet.rows.kind(c));
            writer->row(cells);
            if (++done % kRowsPerReport == 0 && progress)
                progress(done, qMax(total, done));
        }
        if (progress && done % kRowsPerReport != 0)
            progress(done, qMax(total, done));
        if (rows.size() < limit)
            break;
        limit = qMin(limit * 2, largestPage);
    }
    if (m_sheet.notes)
        writer->notes(m_sheet.notes(db));
    if (cancel)
        return false;
    writer->finish();
    // Personal data left the database: the trail says which list, how much and where.
    snapshot.end();
    AuditTrail(db, m_actor)
            .record(audit::Export, m_sheet.name,
                    AuditChanges()
                            .note(QStringLiteral("行数"), done)
                            .note(QStringLiteral("文件"), QFileInfo(m_path).fileName()));
    return true;
}

} // namespace vxr
