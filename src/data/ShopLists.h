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

// The shop's lists as the sale windows offer them: only rows on show, names
// trimmed, in table order.
class ShopLists
{
public:
    explicit ShopLists(const Database &db) : m_db(db) { }

    QStringList assistants() const;
    QStringList brands() const;
    QStringList categories() const;
    // Stores on show; only this workstation's store unless its ID is "0".
    QList<StoreChoice> stores(const QString &workstationStoreId = QStringLiteral("0")) const;
    // Discounts in table order; the default is the last row marked "1", else the first.
    DiscountChoices discounts() const;

private:
    QStringList names(const char *table, const char *nameColumn, const char *showColumn,
                      const char *idColumn) const;

    const Database &m_db;
};

} // namespace vxr
