/*
 * Builds a Snapshot by counting each schema table's rows through the given connection, and
 * compares two snapshots by schema version first, then table by table.
 */
#include "Snapshot.h"

#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"

namespace vxr {

QString Snapshot::differenceFrom(const Snapshot &expected) const
{
    if (schemaVersion != expected.schemaVersion)
        return QStringLiteral("数据库版本不符（应为 %1，实为 %2）")
                .arg(expected.schemaVersion)
                .arg(schemaVersion);
    // Only the expected tables are walked, in QMap key order, so the first mismatch by name is
    // reported; extra tables here are not.
    for (auto it = expected.rows.cbegin(); it != expected.rows.cend(); ++it) {
        const auto found = rows.constFind(it.key());
        if (found == rows.cend())
            return QStringLiteral("缺少数据表 %1").arg(it.key());
        if (found.value() != it.value())
            return QStringLiteral("数据表 %1 的行数不符（应为 %2，实为 %3）")
                    .arg(it.key())
                    .arg(it.value())
                    .arg(found.value());
    }
    return {};
}

Snapshot snapshotOf(const Database &db)
{
    Snapshot snapshot;
    snapshot.schemaVersion = schema::version(db);
    for (const schema::Relation &table : schema::tables()) {
        Query q(db, QStringLiteral("SELECT COUNT(*) AS n FROM ") + table.name);
        q.exec();
        // A count that yields no row is kept as 0.
        snapshot.rows.insert(table.name, q.next() ? q.integer(QStringLiteral("n")) : 0);
    }
    return snapshot;
}

} // namespace vxr
