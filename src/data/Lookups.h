#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace vxr {

class Database;

// The tables and columns an ID can be looked up by; fixed in code, never typed.
enum class LookupKey {
    MemberByCard, // User_Info.User_Card -> User_ID
    StoreByName, // SL_Store.StoreName -> StoreID
    BrandByName, // SL_Brand.BrandName -> BrandID
    CategoryByName, // SL_ProSort.ProSortName -> ProSortID
    AssistantByName, // SL_Daogou.DaogouName -> DaogouID
    UnitByName, // SL_Danwei.DanweiName -> DanweiID
    BarcodeByCode, // Pro_Tiao.Pro_TiaoTiaoMa -> Pro_TiaoID
};

// Name-to-ID lookups. Each returns the ID of the first matching row, 0 when none
// matches; the value is bound as a parameter and used exactly as passed.
class Lookups
{
public:
    explicit Lookups(const Database &db) : m_db(db) { }

    // The general ID lookup: the ID of the first row whose key column equals value.
    int id(LookupKey key, const QString &value) const;
    // Several lookups in one statement (one round trip to a server): each ID
    // as id() gives it, in the order asked.
    QList<int> ids(const QList<std::pair<LookupKey, QString>> &wanted) const;

    // The catalogue's three lookups: an empty name gives 0 without a query.
    int brandId(const QString &name) const;
    int unitId(const QString &name) const;
    int categoryId(const QString &name) const;

private:
    const Database &m_db;
};

} // namespace vxr
