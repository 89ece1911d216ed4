#pragma once

#include "data/PagedQueryModel.h"
#include "export/ExportTask.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vxr {

class Database;

// Which rows of the audit trail the log shows: a range of days, and each of the
// others when it is not empty.
struct AuditFilter
{
    QDate from, to;
    QString operatorName; // exactly
    QString kind; // one of audit::kinds()
    QString text; // contained in the row's target or changes (a card, a product code)
};

// Reading the audit trail (VxrAudit) for the operation log, newest first.
class AuditLog
{
public:
    explicit AuditLog(const Database &db) : m_db(db) { }

    // Fills the grid: 序号 时间 操作员 收银台 类别 对象 内容. Throws DbError.
    void show(PagedQueryModel &model, const AuditFilter &filter) const;
    // The operator names the trail holds, for the filter's list. Throws DbError.
    QStringList operators() const;

    // What 导出 writes: the rows the grid shows.
    static ExportSheet sheet(const PagedQueryModel &grid);

private:
    const Database &m_db;
};

} // namespace vxr
