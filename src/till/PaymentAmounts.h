#pragma once

#include "data/FieldRefusal.h"
#include "data/Money.h"

#include <QString>

namespace vxr {

// The amount a payment's refusal sends the operator back to.
enum class PaymentField { Cash, Card, Other };
using PaymentRefusal = FieldRefusal<PaymentField>;

// The amounts of one payment as a payment dialog holds them (the member's and
// the retail till's), and the rules both dialogs apply to them.
struct PaymentAmounts
{
    Money due; // amount due
    Money cash; // cash handed over
    Money card; // paid from the card's stored value
    Money storedValue; // the card's stored value when the member was loaded
    Money other; // paid by the shop's other tender chosen (bank card, phone)
    QString otherName; // that tender, for the messages

    Money received() const { return cash + card + other; }
    Money change() const { return received() - due; }
    bool coversDue() const { return received() >= due; }
    // The stored-value amount may be neither above the stored value nor above
    // the amount due.
    bool cardWithinLimits() const { return card <= storedValue && card <= due; }
    // What the other tender may take at most: what is left to pay once the
    // card has paid. Change is given from cash only.
    Money leftForOther() const { return due - card; }
    bool otherWithinLimits() const { return other <= leftForOther(); }
    // A card with stored value can pay; the stored-value edit is enabled then.
    bool cardCanPay() const { return storedValue > Money(); }

    // An order's total as the window shows it ("0.00", halves away from zero):
    // what is due, and the points the sale earns.
    static Money asShown(Money total);

    // A typed amount, trimmed; raises MoneyError with the operator's message when
    // it is no amount (a lone point), goes beyond the cent or is too large.
    static Money parse(const QString &typed);

    // Confirming in the dialog: every amount's text "0" as typed is an empty
    // payment while something is due; then the rules of checkAmounts. Raises
    // Refusal with the message of the first rule broken; the stored-value limits
    // as PaymentRefusal at the card, the other tender's at the other amount.
    void checkConfirm(const QString &cashText, const QString &cardText,
                      const QString &otherText = QStringLiteral("0")) const;
    // The rules on the amounts, in order: nothing paid although something is due,
    // negative amounts (at their edit), the stored-value limits, the other tender's limit, not
    // enough paid. An order of free items needs no payment.
    void checkAmounts() const;

    static QString emptyPaymentMessage();
    // A scanner's code typed into the dialog, refused as an amount.
    static QString scannedMessage();
    // Enter in the cash edit with too little: this text has "要".
    static QString notEnoughCashMessage();
    static QString notEnoughMessage();
    static QString storedValueMessage(const QString &amount, const QString &storedValue,
                                      const QString &due);
    // The message for this payment's stored-value amount, from the texts shown.
    QString storedValueMessage(const QString &amountText, const QString &dueText) const;
    // An amount of another tender above what is left to pay.
    static QString otherTenderMessage(const QString &tender, const QString &amount,
                                      const QString &left);
    QString otherTenderMessage(const QString &amountText) const;
};

} // namespace vxr
