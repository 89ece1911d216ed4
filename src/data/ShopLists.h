#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vxr {

class Database;

struct StoreChoice
{
    qint64 id = 0;
    QString name;
};

struct DiscountChoices
{
    QStringList values;
    int defaultIndex = -1; // -1 only when there is no discount at all
};

// Which rows of a list a window offers: those on show (the member sale windows),
// or every row of the table (the retail till).
enum class ListRows { OnShow, Every };

// The shop's lists as the sale windows offer them: names trimmed, in table order.
class ShopLists
{
public:
    explicit ShopLists(const Database &db) : m_db(db) { }

    QStringList assistants(ListRows rows = ListRows::OnShow) const;
    QStringList brands() const;
    QStringList categories() const;
    // Stores; only this workstation's store unless its ID is "0".
    QList<StoreChoice> stores(const QString &workstationStoreId = QStringLiteral("0"),
                              ListRows rows = ListRows::OnShow) const;
    // Discounts in table order; the default is the last row marked "1", else the first.
    DiscountChoices discounts() const;

private:
    QStringList names(const char *table, const char *nameColumn, const char *showColumn,
                      const char *idColumn, ListRows rows = ListRows::OnShow) const;

    const Database &m_db;
};

} // namespace vxr
