#pragma once

#include "OrderBook.h"
#include "till/LinePricing.h"

#include <QString>

namespace vxr {

// The fields of an item as a consumption window shows them, texts as they stand.
struct ItemEntry
{
    QString memberCard; // the loaded member's card label; empty when none
    QString brand, category, assistant, store;
    QString productName, listPrice, salePrice, points, quantity, memo;
};

// What an empty brand means: the code-scanning window takes the brand from the
// scanned product ("scan first"), the manual-entry window from its brand list.
enum class BrandSource { Scanned, Chosen };

// Runs the checks of "加入购买" in their order on the texts as they stand and
// turns the item into an order line for the operator. The first failed check
// raises LineRefusal; an amount that passes the numeric check but cannot be held
// (a lone point, more than four decimals, too large) raises MoneyError.
NewOrderLine checkItem(const ItemEntry &entry, BrandSource brandSource, int adminId);

// The points one piece earns at a sale price, a whole number (truncated), as
// text. Raises MoneyError for a text that is no amount.
QString pointsTextOf(const QString &salePrice, int pointsRate);

} // namespace vxr
