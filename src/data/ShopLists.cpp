#include "ShopLists.h"

#include "Query.h"

namespace vxr {

QStringList ShopLists::names(const char *table, const char *nameColumn, const char *showColumn,
                             const char *idColumn) const
{
    const QString name = QLatin1String(nameColumn);
    Query q(m_db,
            QStringLiteral("select %1 from %2 where %3 = 1 order by %4")
                    .arg(name, QLatin1String(table), QLatin1String(showColumn),
                         QLatin1String(idColumn)));
    q.exec();
    QStringList list;
    while (q.next())
        list << q.text(name);
    return list;
}

QStringList ShopLists::assistants() const
{
    return names("SL_Daogou", "DaogouName", "DaogouShow", "DaogouID");
}

QStringList ShopLists::brands() const
{
    return names("SL_Brand", "BrandName", "BrandShow", "BrandID");
}

QStringList ShopLists::categories() const
{
    return names("SL_ProSort", "ProSortName", "ProSortShow", "ProSortID");
}

QList<StoreChoice> ShopLists::stores(const QString &workstationStoreId) const
{
    QString sql = QStringLiteral("select StoreID, StoreName from SL_Store where StoreShow = 1");
    const bool onlyOne = workstationStoreId != QLatin1String("0");
    if (onlyOne)
        sql += QStringLiteral(" and StoreID = :store");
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
        if (q.text(QStringLiteral("ZhekouSelected")) == QLatin1String("1"))
            choices.defaultIndex = int(choices.values.size()) - 1;
    }
    if (choices.defaultIndex < 0 && !choices.values.isEmpty())
        choices.defaultIndex = 0;
    return choices;
}

} // namespace vxr
