/*
 * Reads the audit table for the log window. show builds a filtered, newest-first query into a
 * paged model. operators lists the names found in the log, and sheet describes that same grid for
 * export.
 */
#include "AuditLog.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/InputChecks.h"
#include "data/Query.h"
#include "export/TableSource.h"

namespace vxr {

void AuditLog::show(PagedQueryModel &model, const AuditFilter &filter) const
{
    const Dialect &d = m_db.dialect();
    QString sql = QStringLiteral(
            "SELECT AuditID AS 序号, AuditDate AS 时间, AdminName AS 操作员, Till AS 收银台, "
            "Kind AS 类别, Target AS 对象, Changes AS 内容 FROM VxrAudit "
            "WHERE AuditDate >= :from AND AuditDate < :to");
    // Whole days: from the first day's start to the start of the day after the last.
    PagedQueryModel::Bindings bindings {
        { QStringLiteral(":from"), d.dateTime(QDateTime(filter.from, QTime(0, 0))) },
        { QStringLiteral(":to"), d.dateTime(QDateTime(filter.to.addDays(1), QTime(0, 0))) },
    };
    // A name that is blank after trimming adds no condition, so every operator is listed.
    const QString who = filter.operatorName.trimmed();
    if (!who.isEmpty()) {
        sql += QStringLiteral(" AND AdminName = :who");
        bindings.append({ QStringLiteral(":who"), who });
    }
    if (!filter.kind.isEmpty()) {
        sql += QStringLiteral(" AND Kind = :kind");
        bindings.append({ QStringLiteral(":kind"), filter.kind });
    }
    const QString text = cleanTyped(filter.text);
    if (!text.isEmpty()) {
        // The dialect supplies both the contains operator and the pattern. The same pattern is
        // bound under two names, one for each column.
        sql += QStringLiteral(" AND (Target %1 :text OR Changes %1 :text2)")
                       .arg(d.containsOperator());
        bindings.append({ QStringLiteral(":text"), d.containsPattern(text) });
        bindings.append({ QStringLiteral(":text2"), d.containsPattern(text) });
    }
    // Newest first; AuditID orders entries that share the same time.
    sql += QStringLiteral(" ORDER BY AuditDate DESC, AuditID DESC");
    model.setQuery(m_db, sql, bindings);
}

QStringList AuditLog::operators() const
{
    // Entries with an empty operator name are left out of the list.
    Query q(m_db,
            QStringLiteral("SELECT DISTINCT AdminName FROM VxrAudit WHERE AdminName <> '' "
                           "ORDER BY AdminName"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(QStringLiteral("AdminName"));
    return names;
}

ExportSheet AuditLog::sheet(const PagedQueryModel &grid)
{
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("操作日志");
    // These column kinds follow the order of show's SELECT: 序号 is a whole number, 时间 a date and
    // time, the rest text. They must change together with that column list.
    sheet.rows = TableSource::ofGrid(
            grid, { K::Whole, K::DateTime, K::Text, K::Text, K::Text, K::Text, K::Text });
    return sheet;
}

} // namespace vxr
