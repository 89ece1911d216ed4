/*
 * Reads the VxrAudit table back for tests and renders a row as text for QTest failure messages.
 * Both overloads run the same query ordered by AuditID. The one-argument form passes an empty
 * kind, which keeps every row.
 */
#include "AuditRows.h"

#include "data/Query.h"

#include <QTest>

namespace vxr::test {

char *toString(const AuditRow &row)
{
    return QTest::toString(
            QStringLiteral("[%1|%2|%3|%4]").arg(row.kind, row.target, row.changes, row.adminName));
}

QList<AuditRow> auditRows(const Database &db)
{
    return auditRows(db, QString());
}

QList<AuditRow> auditRows(const Database &db, const QString &kind)
{
    Query q(db,
            QStringLiteral("SELECT Kind, Target, Changes, AdminName FROM VxrAudit "
                           "ORDER BY AuditID"));
    q.exec();
    QList<AuditRow> rows;
    // Filtering happens here rather than in SQL. A row is kept when kind is empty or equals its
    // Kind column exactly.
    while (q.next())
        if (kind.isEmpty() || q.text(QStringLiteral("Kind")) == kind)
            rows << AuditRow { q.text(QStringLiteral("Kind")), q.text(QStringLiteral("Target")),
                               q.text(QStringLiteral("Changes")),
                               q.text(QStringLiteral("AdminName")) };
    return rows;
}

} // namespace vxr::test
