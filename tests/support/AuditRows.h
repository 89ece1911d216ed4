#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vxr {
class Database;
}

namespace vxr::test {

// One row of the audit trail as the tests compare it.
struct AuditRow
{
    QString kind;
    QString target;
    QString changes;
    QString adminName;

    bool operator==(const AuditRow &) const = default;
};

char *toString(const AuditRow &row);

// The trail's rows, oldest first.
QList<AuditRow> auditRows(const Database &db);
// The rows of one kind, oldest first.
QList<AuditRow> auditRows(const Database &db, const QString &kind);

} // namespace vxr::test
