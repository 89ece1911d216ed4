#pragma once

#include "data/FieldRefusal.h"
#include "data/Money.h"

#include <QString>

#include <optional>

namespace vxr {

// The field of a sale line that a refusal sends the operator back to, on either
// till; each window knows which of its controls holds which.
enum class LineField {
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
    Barcode,
    Memo,
};
using LineRefusal = FieldRefusal<LineField>;

// The largest whole number a line stores (quantities and points go into
// INTEGER columns).
constexpr qint64 MaxLineWhole = 2147483647;

// The sale price of a list price at a discount factor, both as typed (trimmed),
// exact to four decimals. Raises MoneyError for a text that is no amount.
Money salePriceOf(const QString &listPrice, const QString &discount);

// The points a price earns: price ÷ 100 × the points rate, exact to four
// decimals (truncated toward zero). The member's till gives whole points per
// piece; the retail till reckons on the price in whole money.
Money pointsAt(Money price, qint64 pointsRate);

// A quantity typed as the tills take it: digits only, at least one piece. No
// value otherwise.
std::optional<qint64> wholeQuantity(const QString &text);

// The amounts of a line as either till writes it.
struct LineAmounts
{
    Money listPrice, salePrice, points; // points of one piece
    qint64 quantity = 0;

    // The guards a line passes on either till, whatever its window checked:
    // what is wrong first, or nothing.
    enum class Fault { None, Negative, Quantity };
    Fault fault() const;
    // The line's total; raises MoneyError beyond the range.
    Money total() const { return salePrice.times(quantity); }
};

} // namespace vxr
