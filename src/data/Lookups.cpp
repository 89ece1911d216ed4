/*
 * Maps a card, name or barcode to a row ID with statements built from a fixed table and column set
 * per LookupKey, so the caller supplies only the bound value. id runs one select; ids builds a
 * single select of scalar subqueries, one per wanted lookup, numbering the parameters and result
 * aliases by position so each answer returns in the order asked.
 */
#include "Lookups.h"

#include "Query.h"

#include <QStringList>

namespace vxr {

namespace {

struct LookupTable
{
    const char *table;
    const char *keyColumn;
    const char *idColumn;
};

LookupTable tableOf(LookupKey key)
{
    // Every key has a case; Q_UNREACHABLE marks the fall-through as impossible for a valid enum
    // value.
    switch (key) {
    case LookupKey::MemberByCard:
        return { "User_Info", "User_Card", "User_ID" };
    case LookupKey::StoreByName:
        return { "SL_Store", "StoreName", "StoreID" };
    case LookupKey::BrandByName:
        return { "SL_Brand", "BrandName", "BrandID" };
    case LookupKey::CategoryByName:
        return { "SL_ProSort", "ProSortName", "ProSortID" };
    case LookupKey::AssistantByName:
        return { "SL_Daogou", "DaogouName", "DaogouID" };
    case LookupKey::UnitByName:
        return { "SL_Danwei", "DanweiName", "DanweiID" };
    case LookupKey::BarcodeByCode:
        return { "Pro_Tiao", "Pro_TiaoTiaoMa", "Pro_TiaoID" };
    }
    Q_UNREACHABLE();
}

} // namespace

int Lookups::id(LookupKey key, const QString &value) const
{
    const LookupTable t = tableOf(key);
    // Ordering by the ID makes the "first" match the smallest ID when several rows share the
    // value; only the first row is read.
    Query q(m_db,
            QStringLiteral("select %1 from %2 where %3 = :value order by %1")
                    .arg(QLatin1String(t.idColumn), QLatin1String(t.table),
                         QLatin1String(t.keyColumn)));
    q.bind(QStringLiteral(":value"), value).exec();
    return q.next() ? int(q.integer(QLatin1String(t.idColumn))) : 0;
}

QList<int> Lookups::ids(const QList<std::pair<LookupKey, QString>> &wanted) const
{
    if (wanted.isEmpty())
        return {};
    QStringList columns;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const LookupTable t = tableOf(wanted[i].first);
        // Each subquery is cut to one row so duplicates give the smallest ID. Two wanted lookups
        // give "select (… :value0 …) as id0, (… :value1 …) as id1".
        columns << QStringLiteral("(select %1 from %2 where %3 = :value%4 order by %1 limit 1) "
                                  "as id%4")
                           .arg(QLatin1String(t.idColumn), QLatin1String(t.table),
                                QLatin1String(t.keyColumn), QString::number(i));
    }
    Query q(m_db, QStringLiteral("select ") + columns.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < wanted.size(); ++i)
        q.bind(QStringLiteral(":value%1").arg(i), wanted[i].second);
    q.exec();
    // The single result row holds one column per lookup, read back by its alias; when no row comes
    // back every ID is 0.
    const bool found = q.next();
    QList<int> ids;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        ids << (found ? int(q.integer(QStringLiteral("id%1").arg(i))) : 0);
    return ids;
}

int Lookups::brandId(const QString &name) const
{
    return name.isEmpty() ? 0 : id(LookupKey::BrandByName, name);
}

int Lookups::unitId(const QString &name) const
{
    return name.isEmpty() ? 0 : id(LookupKey::UnitByName, name);
}

int Lookups::categoryId(const QString &name) const
{
    return name.isEmpty() ? 0 : id(LookupKey::CategoryByName, name);
}

} // namespace vxr
