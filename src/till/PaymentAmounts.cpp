#include "PaymentAmounts.h"

#include "data/Refusal.h"

namespace vxr {

Money PaymentAmounts::asShown(Money total)
{
    const qint64 magnitude = total.units() < 0 ? -total.units() : total.units();
    const qint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    return Money::fromUnits((total.isNegative() ? -cents : cents) * 100);
}

Money PaymentAmounts::parse(const QString &typed)
{
    return Money::parseOrRefuse(typed.trimmed());
}

void PaymentAmounts::checkConfirm(const QString &cashText, const QString &cardText) const
{
    // An order of free items is paid with nothing at all.
    const QString zero = QStringLiteral("0");
    if (!due.isZero() && cashText.trimmed() == zero && cardText.trimmed() == zero)
        throw Refusal(emptyPaymentMessage());
    // The message names the amount as the operator typed it.
    if (!card.isNegative() && !cardWithinLimits())
        throw PaymentRefusal(storedValueMessage(cardText.trimmed(), due.toFixed2()),
                             PaymentField::Card);
    checkAmounts();
}

void PaymentAmounts::checkAmounts() const
{
    if (cash.isZero() && card.isZero() && !due.isZero())
        throw Refusal(emptyPaymentMessage());
    if (cash.isNegative() || card.isNegative())
        throw Refusal(notEnoughMessage());
    if (!cardWithinLimits())
        throw PaymentRefusal(storedValueMessage(card.toGeneralText(), due.toFixed2()),
                             PaymentField::Card);
    if (!coversDue())
        throw Refusal(notEnoughMessage());
}

QString PaymentAmounts::emptyPaymentMessage()
{
    return QStringLiteral("现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!");
}

QString PaymentAmounts::notEnoughCashMessage()
{
    return QStringLiteral("收款方式中实收金额必须要大于等于应收金额!");
}

QString PaymentAmounts::notEnoughMessage()
{
    return QStringLiteral("收款方式中实收金额必须大于等于应收金额!");
}

QString PaymentAmounts::storedValueMessage(const QString &amount, const QString &storedValue,
                                           const QString &due)
{
    return QStringLiteral("收付款方式中所输入的储值金额[") + amount
            + QStringLiteral("]不能大于卡面金额[") + storedValue + QStringLiteral(" ]和应付金额[")
            + due + QStringLiteral("]!");
}

QString PaymentAmounts::storedValueMessage(const QString &amountText, const QString &dueText) const
{
    return storedValueMessage(amountText, storedValue.toGeneralText(), dueText);
}

} // namespace vxr
