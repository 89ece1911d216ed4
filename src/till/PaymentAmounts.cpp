/*
 * The payment rules shared by both dialogs. asShown rounds an order total to cents and parse reads
 * a typed amount. checkConfirm adds a check on the texts as typed, then runs checkAmounts, which
 * tests the values in a fixed order and throws the first refusal. The message builders give the
 * refusals their text, and the member overloads fill in this payment's stored value and remaining
 * amount.
 */
#include "PaymentAmounts.h"

#include "data/Refusal.h"

namespace vxr {

Money PaymentAmounts::asShown(Money total)
{
    // Rounding works on the magnitude, so halves go away from zero: 12.345 is 123450 units, 1234
    // cents with remainder 50, so 1235 cents, 12.35; -12.345 gives -12.35.
    const qint64 magnitude = total.units() < 0 ? -total.units() : total.units();
    const qint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    return Money::fromUnits((total.isNegative() ? -cents : cents) * 100);
}

Money PaymentAmounts::parse(const QString &typed)
{
    return Money::parseTypedOrRefuse(typed.trimmed());
}

void PaymentAmounts::checkConfirm(const QString &cashText, const QString &cardText,
                                  const QString &otherText) const
{
    // An order of free items is paid with nothing at all.
    const QString zero = QStringLiteral("0");
    // The texts are compared literally with "0"; other spellings of zero are left to the value
    // check in checkAmounts.
    if (!due.isZero() && cashText.trimmed() == zero && cardText.trimmed() == zero
        && otherText.trimmed() == zero)
        throw Refusal(emptyPaymentMessage());
    // The messages name the amounts as the operator typed them.
    if (!card.isNegative() && !cardWithinLimits())
        throw PaymentRefusal(storedValueMessage(cardText.trimmed(), due.toFixed2()),
                             PaymentField::Card);
    // The limit checks run only while the amounts are non-negative, so a sign is reported by
    // checkAmounts at its own edit.
    if (!other.isNegative() && !card.isNegative() && !otherWithinLimits())
        throw PaymentRefusal(otherTenderMessage(otherText.trimmed()), PaymentField::Other);
    // The remaining rules run on the values.
    checkAmounts();
}

void PaymentAmounts::checkAmounts() const
{
    // An empty payment is reported before any other rule.
    if (cash.isZero() && card.isZero() && other.isZero() && !due.isZero())
        throw Refusal(emptyPaymentMessage());
    // A negative amount (only a paste gets a sign in) is refused at its edit.
    if (card.isNegative())
        throw PaymentRefusal(notEnoughMessage(), PaymentField::Card);
    // Negatives are reported card first, then other, then cash.
    if (other.isNegative())
        throw PaymentRefusal(notEnoughMessage(), PaymentField::Other);
    if (cash.isNegative())
        throw PaymentRefusal(notEnoughMessage(), PaymentField::Cash);
    // Without typed texts here, the messages show the values in general form.
    if (!cardWithinLimits())
        throw PaymentRefusal(storedValueMessage(card.toGeneralText(), due.toFixed2()),
                             PaymentField::Card);
    if (!otherWithinLimits())
        throw PaymentRefusal(otherTenderMessage(other.toGeneralText()), PaymentField::Other);
    // E.g. due 100 with card 30, other 50 and cash 10 receives 90 and is refused.
    if (!coversDue())
        throw Refusal(notEnoughMessage());
}

QString PaymentAmounts::emptyPaymentMessage()
{
    return QStringLiteral("现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!");
}

QString PaymentAmounts::scannedMessage()
{
    return QStringLiteral("刚才扫入的是条码，不能作为金额，已撤销。请结帐后再扫描下一件商品，"
                          "金额请用键盘输入。");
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

// Supplies this payment's stored value to the static overload.
QString PaymentAmounts::storedValueMessage(const QString &amountText, const QString &dueText) const
{
    return storedValueMessage(amountText, storedValue.toGeneralText(), dueText);
}

QString PaymentAmounts::otherTenderMessage(const QString &tender, const QString &amount,
                                           const QString &left)
{
    return QStringLiteral("收付款方式中所输入的%1金额[%2]不能大于尚需支付的金额[%3]!")
            .arg(tender, amount, left);
}

// The limit shown is due minus card: due 100 with card 30 shows 70.
QString PaymentAmounts::otherTenderMessage(const QString &amountText) const
{
    return otherTenderMessage(otherName, amountText, leftForOther().toGeneralText());
}

} // namespace vxr
