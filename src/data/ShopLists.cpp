/*
 * Reads the shop's lookup tables for the sale windows through Query. Assistants, brands and
 * categories share names(), which selects one name column ordered by the table's ID and, for
 * OnShow, keeps only rows whose show flag is 1. Stores and discounts have their own queries:
 * stores can narrow to one workstation's store, and discounts also work out which row is the
 * default.
 */
#include "ShopLists.h"

#include "Query.h"

namespace vxr {

QStringList ShopLists::names(const char *table, const char *nameColumn, const char *showColumn,
                             const char *idColumn, ListRows rows) const
{
    // Table and column names are pasted into the SQL text, not bound, so callers pass only fixed
    // names like the ones below.
    const QString name = QLatin1String(nameColumn);
    const QString onShow = rows == ListRows::OnShow
            ? QStringLiteral(" where %1 = 1").arg(QLatin1String(showColumn))
            : QString();
    Query q(m_db,
            QStringLiteral("select %1 from %2%3 order by %4")
                    .arg(name, QLatin1String(table), onShow, QLatin1String(idColumn)));
    q.exec();
    QStringList list;
    while (q.next())
        list << q.text(name);
    return list;
}

QStringList ShopLists::assistants(ListRows rows) const
{
    return names("SL_Daogou", "DaogouName", "DaogouShow", "DaogouID", rows);
}

QStringList ShopLists::brands() const
{
    return names("SL_Brand", "BrandName", "BrandShow", "BrandID");
}

QStringList ShopLists::categories() const
{
    return names("SL_ProSort", "ProSortName", "ProSortShow", "ProSortID");
}

QList<StoreChoice> ShopLists::stores(const QString &workstationStoreId, ListRows rows) const
{
    QStringList where;
    if (rows == ListRows::OnShow)
        where << QStringLiteral("StoreShow = 1");
    // "0" lists every store. Any other ID limits the list, and " 3 " trims to 3 before binding.
    const bool onlyOne = workstationStoreId != QLatin1String("0");
    if (onlyOne)
        where << QStringLiteral("StoreID = :store");
    QString sql = QStringLiteral("select StoreID, StoreName from SL_Store");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by StoreID");
    Query q(m_db, sql);
    if (onlyOne) {
        // A store ID that is not a number names no store.
        bool ok = false;
        const qint64 id = workstationStoreId.trimmed().toLongLong(&ok);
        q.bind(QStringLiteral(":store"), ok ? id : qint64(-1));
    }
    q.exec();
    QList<StoreChoice> list;
    while (q.next())
        list.append({ q.integer(QStringLiteral("StoreID")), q.text(QStringLiteral("StoreName")) });
    return list;
}

DiscountChoices ShopLists::discounts() const
{
    Query q(m_db,
            QStringLiteral("select ZhekouValue, ZhekouSelected from SL_Zhekou order by ZhekouID"));
    q.exec();
    DiscountChoices choices;
    while (q.next()) {
        choices.values << q.text(QStringLiteral("ZhekouValue"));
        // A later row marked "1" overwrites an earlier one, so marks on rows 1 and 3 give
        // defaultIndex 3.
        if (q.text(QStringLiteral("ZhekouSelected")) == QLatin1String("1"))
            choices.defaultIndex = int(choices.values.size()) - 1;
    }
    // With no row marked, the first row becomes the default, and an empty table leaves -1.
    if (choices.defaultIndex < 0 && !choices.values.isEmpty())
        choices.defaultIndex = 0;
    return choices;
}

} // namespace vxr
