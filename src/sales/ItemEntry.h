#pragma once

#include "OrderBook.h"
#include "data/Refusal.h"

#include <QString>

namespace vxr {

// The fields of an item as a consumption window shows them, texts as they stand.
struct ItemEntry
{
    QString memberCard; // the loaded member's card label; empty when none
    QString brand, category, assistant, store;
    QString productName, listPrice, salePrice, points, quantity, memo;
};

// The field a refused item sends the operator back to.
enum class ItemField {
    MemberCard,
    Brand,
    Category,
    Assistant,
    Store,
    ProductName,
    ListPrice,
    SalePrice,
    Points,
    Quantity,
};

// What an empty brand means: the code-scanning window takes the brand from the
// scanned product ("scan first"), the manual-entry window from its brand list.
enum class BrandSource { Scanned, Chosen };

// A check of "加入购买" that failed: its message, and where the focus goes.
class ItemRefusal : public Refusal
{
public:
    ItemRefusal(const QString &message, ItemField field) : Refusal(message), m_field(field) { }
    ItemField field() const { return m_field; }

private:
    ItemField m_field;
};

// Runs the checks of "加入购买" in their order on the texts as they stand and
// turns the item into an order line for the operator. The first failed check
// raises ItemRefusal; an amount that passes the numeric check but cannot be held
// (a lone point, more than four decimals, too large) raises MoneyError.
NewOrderLine checkItem(const ItemEntry &entry, BrandSource brandSource, int adminId);

// The sale price of a list price at a discount, rounded to four decimals; and the
// points one unit earns at that price. Raise MoneyError for texts that are no
// amount.
Money salePriceOf(const QString &listPrice, const QString &discount);
QString pointsTextOf(const QString &salePrice, int pointsRate);

} // namespace vxr
