#pragma once

#include "data/Money.h"
#include "till/ReceiptRequest.h"
#include "till/Tenders.h"
#include "widgets/ScannerBurst.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace vxr {

struct AppContext;
class CashDrawer;

// What one payment dialog does differently from the other.
struct PaymentPolicy
{
    enum Rule {
        // The amount due as "0.00"; otherwise as general number text.
        DueAsFixed2 = 0x1,
        // A stored-value amount that covers what is due enables confirm and takes
        // the focus there as it is typed; otherwise only Enter confirms it.
        CardCoveringConfirms = 0x2,
        // Emptying the stored-value edit selects the cash again.
        EmptyCardSelectsCash = 0x4,
        // After "not enough" on Enter in the cash, the cash is selected again
        // only when the card has stored value; otherwise always.
        CashAgainOnlyWithStoredValue = 0x8,
    };
    Q_DECLARE_FLAGS(Rules, Rule)

    Rules rules;
    // The stored-value edit's background while it is disabled.
    QColor disabledCardBase;
    // Shown once the sale is posted.
    QString paidMessage;

    bool has(Rule rule) const { return rules.testFlag(rule); }
};
Q_DECLARE_OPERATORS_FOR_FLAGS(PaymentPolicy::Rules)

// One payment as the calling window hands it over.
struct PaymentTerms
{
    Money due;
    Money storedValue; // the card's stored value when the member was loaded
    bool cardAllowed = true; // false for a walk-in: no card to pay from
    QString receiptCard; // what the receipt prints as the member's card
};

// What the operator handed over.
struct Tendered
{
    Money cash, card, change;
    TenderAmount other; // no amount: no other tender

    // A payment request (the member's or the retail bill's) with these amounts.
    template<class Request>
    Request into(Request request) const
    {
        request.cash = cash;
        request.cardAmount = card;
        request.other = other;
        request.change = change;
        return request;
    }
};

// What a payment dialog supplies of its own: the posting, the receipt decision
// and the reset of its calling window.
class PaymentSkin
{
public:
    // Posts the payment and returns the new SaleID; raises Refusal or DbError
    // with nothing written.
    virtual qint64 post(const Tendered &tendered) = 0;
    // Whether the shop wants a receipt of the sale; whatever this raises counts
    // as a printer error.
    virtual bool wantsReceipt() const = 0;
    // The sale is posted and its receipt printed: the calling window starts afresh.
    virtual void paid() = 0;
    // The operator has read that the sale is posted.
    virtual void told() { }

protected:
    ~PaymentSkin() = default;
};

// The behaviour both payment dialogs share, on the controls their forms name
// alike (edt_PayMoney, edt_Cash, edt_Card, edt_RealMoney, edt_PayZero, BtnOk,
// btnCancel): the five amounts with their colours, the change and Enter rules,
// the stored-value limits on leaving the edit, each amount parsed or refused
// with its message, and confirm: post, print, tell, close. Beside cash and the
// card, part of the payment may be taken by one of the shop's other tenders
// (cb_PayType, its amount edt_PayTypeMoney and an optional reference
// edt_PayRef); it never takes more than is left to pay, so change comes from
// cash only. A scanner's burst (a code typed in a few milliseconds and its
// Enter) is never taken as an amount: it is refused and undone. The dialog
// gives the window its frame and supplies its policy and its skin.
class PaymentBehaviour final : public QObject
{
    Q_OBJECT
public:
    using PrintHook = std::function<void(const ReceiptRequest &)>;

    PaymentBehaviour(QDialog &dialog, AppContext &ctx, PaymentPolicy policy, PaymentSkin &skin);

    // The payment; set before each showing.
    void setTerms(const PaymentTerms &terms) { m_terms = terms; }
    // Prints the receipt of a posted sale; whatever it throws is reported as a
    // printer error and the sale stays posted.
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }
    // Opened after the receipt when cash was handed over; none: no drawer.
    void setCashDrawer(CashDrawer *drawer) { m_drawer = drawer; }
    // The SaleID of the last sale posted in this run, 0 before the first.
    qint64 lastSaleId() const { return m_saleId; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool edt_PayMoneyKeyPress(QKeyEvent *event);
    void edt_CashChange();
    bool edt_CashKeyPress(QKeyEvent *event);
    void edt_CardChange();
    bool edt_CardKeyPress(QKeyEvent *event);
    void edt_CardExit();
    void edt_PayTypeMoneyChange();
    // Enter in the other tender's amount or its reference.
    bool edt_PayTypeMoneyKeyPress(QKeyEvent *event);
    void edt_PayTypeMoneyExit();
    bool cb_PayTypeKeyPress(QKeyEvent *event);
    bool edt_RealMoneyKeyPress(QKeyEvent *event);
    void edt_RealMoneyExit();
    bool edt_PayZeroKeyPress(QKeyEvent *event);
    void BtnOkClick();
    void btnCancelClick();
    void CheckCardMoney();
    // Offers the shop's other tenders on show; without any, their edits are off.
    void LoadPayTypes();
    Tender chosenTender() const;

    // The amount of an edit's trimmed text; its message when it is none.
    std::optional<Money> amountIn(const QLineEdit *edit);
    // Received (as shown) against due; nothing after a refused text.
    std::optional<bool> receivedCoversDue();
    // Shows received and change for the cash and card typed; the received amount.
    std::optional<Money> showReceived();
    // Enter in cash, card or received: confirm when enough is paid; otherwise the
    // message, and back to the cash when asked.
    void enterAmount(const QString &tooLittle, bool disableConfirm, bool backToCash);
    void confirmReady();
    void printReceipt(const Tendered &tendered, int cashierId);

    // What a scanner's burst is undone to: the dialog as the burst found it.
    struct Before
    {
        QStringList texts; // cash, card, other, reference, received, change
        int tender = -1;
        bool confirm = false;
        QWidget *focus = nullptr;
        int selectionStart = -1, selectionLength = 0, cursor = 0;
    };
    // Every key press of the dialog, once: true for the Enter of a burst,
    // which is refused and undone.
    bool burstKey(const QKeyEvent *key);
    QList<QLineEdit *> keptEdits() const;
    Before current() const;
    void undoBurst();

    QDialog &m_dialog;
    AppContext &m_ctx;
    PaymentPolicy m_policy;
    PaymentSkin &m_skin;
    QLineEdit *m_due;
    QLineEdit *m_cash;
    QLineEdit *m_card;
    QComboBox *m_tender;
    QLineEdit *m_other;
    QLineEdit *m_reference;
    QLineEdit *m_received;
    QLineEdit *m_change;
    QPushButton *m_confirm;
    PaymentTerms m_terms;
    PrintHook m_printHook;
    CashDrawer *m_drawer = nullptr;
    QList<Tender> m_offered;
    qint64 m_saleId = 0;
    ScannerBurst m_burst;
    Before m_beforeBurst;
    // Leave rules wait while a burst is undone: the dialog goes back to a
    // state it was in, not to a new one.
    bool m_undoing = false;
    // A key is being handled: the same key passing again is not a new one.
    bool m_keyInHand = false;
};

} // namespace vxr
