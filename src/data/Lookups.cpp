#include "Lookups.h"

#include "Query.h"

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
    }
    Q_UNREACHABLE();
}

} // namespace

int Lookups::id(LookupKey key, const QString &value) const
{
    const LookupTable t = tableOf(key);
    Query q(m_db,
            QStringLiteral("select %1 from %2 where %3 = :value order by %1")
                    .arg(QLatin1String(t.idColumn), QLatin1String(t.table),
                         QLatin1String(t.keyColumn)));
    q.bind(QStringLiteral(":value"), value).exec();
    return q.next() ? int(q.integer(QLatin1String(t.idColumn))) : 0;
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
