#pragma once

#include "ExportTypes.h"
#include "TableSource.h"
#include "data/Database.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace vxr {

// What one export writes: a sheet of rows read like a grid, and the notes
// below them (totals, the range), read after the rows.
struct ExportSheet
{
    QString name;
    TableSource rows;
    std::function<QList<ExportNote>(const Database &)> notes;
};

// One export of a sheet to a file. It opens a connection of its own, so it can
// run on a worker thread while the window keeps the program's connection, and
// reads everything in one snapshot: rows, their count and the notes agree even
// while other tills keep selling. Any kind of report can be exported this way.
class ExportTask
{
public:
    // Told as rows are written (after each page, and every thousand rows):
    // rows written, rows in all.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // pageSize: the rows of the first page; later pages grow.
    ExportTask(ConnectionSettings settings, ExportSheet sheet, QString path, ExportFormat format,
               int pageSize = 1000);

    // Writes the file; true when it is complete at its path. Setting cancel
    // stops it at the next row and returns false. Cancelled or failed (a
    // UserError is raised), it leaves nothing at the path: an older file of
    // that name stays as it was.
    bool run(const std::atomic_bool &cancel, const Progress &progress = {}) const;

    const QString &path() const { return m_path; }
    // Who exports, named in the audit trail with the sheet, the rows and the file.
    void setActor(Actor actor) { m_actor = std::move(actor); }

private:
    ConnectionSettings m_settings;
    ExportSheet m_sheet;
    QString m_path;
    ExportFormat m_format;
    int m_pageSize;
    Actor m_actor;
};

} // namespace vxr
