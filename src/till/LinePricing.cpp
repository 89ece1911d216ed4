/*
 * Price and quantity helpers shared by both tills, all in four-decimal Money.
 */
#include "LinePricing.h"

#include "data/InputChecks.h"

namespace vxr {

Money salePriceOf(const QString &listPrice, const QString &discount)
{
    // E.g. list price "100" at discount "0.8" gives 80.
    const Money factor = Money::parseOrRefuse(discount.trimmed());
    return Money::parseOrRefuse(listPrice.trimmed()).times(factor);
}

// E.g. price 12.3456 at rate 3: 123456 × 3 = 370368 units, ÷ 100 = 3703, i.e. 0.3703.
Money pointsAt(Money price, qint64 pointsRate)
{
    // Units × rate ÷ 100 stays in ten-thousandths; a remainder below one is dropped.
    return Money::fromUnits(price.times(pointsRate).units() / 100);
}

std::optional<qint64> wholeQuantity(const QString &text)
{
    bool ok = false;
    const qint64 quantity = text.toLongLong(&ok);
    // All three must hold; "0" gives no value.
    if (!isDigitsText(text) || !ok || quantity < 1)
        return std::nullopt;
    return quantity;
}

LineAmounts::Fault LineAmounts::fault() const
{
    if (listPrice.isNegative() || salePrice.isNegative() || points.isNegative())
        return Fault::Negative;
    // Negative amounts are reported before a quantity outside 1..MaxLineWhole.
    if (quantity < 1 || quantity > MaxLineWhole)
        return Fault::Quantity;
    return Fault::None;
}

} // namespace vxr
