/*
 * Drives the payment dialog: it finds the dialog's controls by object name, keeps received and
 * change in step with the cash, card and other-tender amounts as they are typed, and enables
 * confirm when received covers what is due. Enter on each field either moves on or says what is
 * short, and leaving the card or other edit checks its limits. Confirm parses and checks every
 * amount, posts through the skin, then prints, opens the drawer and accepts the dialog. Every key
 * passes burstKey first, which snapshots the dialog when m_burst says a run began and restores
 * that snapshot when m_burst ends a burst.
 */
#include "PaymentBehaviour.h"

#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/CashDrawer.h"
#include "till/PaymentAmounts.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/RequiredControl.h"
#include "widgets/WindowFrames.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace vxr {

namespace {

const QString kZero = QStringLiteral("0");

// Hands the key presses of some buttons to a handler before any other filter
// of the program sees them; the handler's true swallows the key.
class ButtonKeys final : public QObject
{
public:
    // Installed on the whole application, so it sees key presses before any filter on the buttons
    // themselves; its parent owns it.
    ButtonKeys(QObject *parent, QList<const QObject *> buttons,
               std::function<bool(QKeyEvent *)> handler)
        : QObject(parent), m_buttons(std::move(buttons)), m_handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses aimed at one of the listed buttons reach the handler, whose result
        // decides whether the key is swallowed.
        return event->type() == QEvent::KeyPress && m_buttons.contains(watched)
                && m_handler(static_cast<QKeyEvent *>(event));
    }

private:
    QList<const QObject *> m_buttons;
    std::function<bool(QKeyEvent *)> m_handler;
};

// Sets the text and background roles of one control's palette.
void colour(QWidget *edit, const QColor &text, const QColor &base)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, base);
    edit->setPalette(p);
}

} // namespace

PaymentBehaviour::PaymentBehaviour(QDialog &dialog, AppContext &ctx, PaymentPolicy policy,
                                   PaymentSkin &skin)
    : QObject(&dialog),
      m_dialog(dialog),
      m_ctx(ctx),
      m_policy(std::move(policy)),
      m_skin(skin),
      m_due(requiredControl<QLineEdit>(dialog, "edt_PayMoney")),
      m_cash(requiredControl<QLineEdit>(dialog, "edt_Cash")),
      m_card(requiredControl<QLineEdit>(dialog, "edt_Card")),
      m_tender(requiredControl<QComboBox>(dialog, "cb_PayType")),
      m_other(requiredControl<QLineEdit>(dialog, "edt_PayTypeMoney")),
      m_reference(requiredControl<QLineEdit>(dialog, "edt_PayRef")),
      m_received(requiredControl<QLineEdit>(dialog, "edt_RealMoney")),
      m_change(requiredControl<QLineEdit>(dialog, "edt_PayZero")),
      m_confirm(requiredControl<QPushButton>(dialog, "BtnOk")),
      m_burst(ctx.clock)
{
    // Two rows taller than cash and card alone: the other tender and its reference.
    fixWindowSize(&dialog, QSize(402, 390));
    QPalette grey = dialog.palette();
    grey.setColor(QPalette::Window, QColor(Qt::gray));
    dialog.setPalette(grey);

    // Esc cancels, as the cancel button does: nothing has been written yet.
    applyKeyboardRules(&dialog, true);
    // Enter is handled first, then the decimal filter decides whether a key
    // reaches the amount edit; filters installed later run first.
    for (QLineEdit *amount : { m_cash, m_card, m_other })
        DecimalKeyFilter::attachMoney(amount, ctx.messages);
    // The behaviour filters keys and focus changes of every control and routes them in
    // eventFilter.
    for (QWidget *edit : { static_cast<QWidget *>(m_due), static_cast<QWidget *>(m_cash),
                           static_cast<QWidget *>(m_card), static_cast<QWidget *>(m_tender),
                           static_cast<QWidget *>(m_other), static_cast<QWidget *>(m_reference),
                           static_cast<QWidget *>(m_received), static_cast<QWidget *>(m_change) })
        edit->installEventFilter(this);
    // Enter on a focused button is pressed by the keyboard rules, which watch
    // the whole program: the buttons' keys are looked at before them.
    new ButtonKeys(this, { m_confirm, requiredControl<QPushButton>(dialog, "btnCancel") },
                   [this](QKeyEvent *key) { return burstKey(key); });
    // Watching the dialog lets eventFilter run FormShow on each show the program makes.
    dialog.installEventFilter(this);

    connect(m_cash, &QLineEdit::textChanged, this, &PaymentBehaviour::edt_CashChange);
    connect(m_card, &QLineEdit::textChanged, this, &PaymentBehaviour::edt_CardChange);
    connect(m_other, &QLineEdit::textChanged, this, &PaymentBehaviour::edt_PayTypeMoneyChange);
    connect(m_confirm, &QPushButton::clicked, this, &PaymentBehaviour::BtnOkClick);
    connect(requiredControl<QPushButton>(dialog, "btnCancel"), &QPushButton::clicked, this,
            &PaymentBehaviour::btnCancelClick);
}

bool PaymentBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_dialog) {
        // Only shows the program makes reset the dialog; a show that comes from the window system
        // does not.
        if (event->type() == QEvent::Show && !event->spontaneous())
            FormShow();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Once: a rule that lets the edit handle a key first sends it past here again.
        if (!m_keyInHand && burstKey(key))
            return true;
        // Marks the key as in hand until this handler returns, so a nested pass of the same key
        // skips burstKey.
        const QScopedValueRollback inHand(m_keyInHand, true);
        if (watched == m_due)
            return edt_PayMoneyKeyPress(key);
        if (watched == m_cash)
            return edt_CashKeyPress(key);
        if (watched == m_card)
            return edt_CardKeyPress(key);
        if (watched == m_tender)
            return cb_PayTypeKeyPress(key);
        if (watched == m_other || watched == m_reference)
            return edt_PayTypeMoneyKeyPress(key);
        if (watched == m_received)
            return edt_RealMoneyKeyPress(key);
        if (watched == m_change)
            return edt_PayZeroKeyPress(key);
    } else if (event->type() == QEvent::FocusOut && operatorMovedFocus(event) && !m_undoing) {
        // The amount is selected again once the edit has let the focus go.
        if (watched == m_card)
            return afterWidgetHandles(watched, event, [this] { edt_CardExit(); });
        if (watched == m_other)
            return afterWidgetHandles(watched, event, [this] { edt_PayTypeMoneyExit(); });
        if (watched == m_received)
            edt_RealMoneyExit();
    }
    return false;
}

void PaymentBehaviour::FormShow()
{
    // DueAsFixed2 shows the due with two decimals; otherwise it is shown in its general form.
    m_due->setText(m_policy.has(PaymentPolicy::DueAsFixed2) ? m_terms.due.toFixed2()
                                                            : m_terms.due.toGeneralText());
    m_due->setReadOnly(true);
    // Start from "0" everywhere: the change rules on those values end there too.
    for (QLineEdit *edit : { m_cash, m_card, m_other, m_received, m_change }) {
        const QSignalBlocker quiet(edit);
        edit->setText(kZero);
    }
    m_reference->clear();
    LoadPayTypes();
    m_received->setReadOnly(true);
    // The change is the dialog's own sum; nothing typed there counts.
    m_change->setReadOnly(true);
    for (QLineEdit *edit : { m_cash, m_card, m_other, m_received, m_change })
        edit->selectAll();
    m_cash->setFocus();

    const QColor base = QPalette().color(QPalette::Base);
    colour(m_due, Qt::red, base);
    colour(m_cash, Qt::darkGreen, base);
    colour(m_card, Qt::blue, base);
    colour(m_other, Qt::darkCyan, base);
    colour(m_received, QColor(0x80, 0x00, 0x80), base);
    colour(m_change, QColor(0xFF, 0x00, 0xFF), base);
    CheckCardMoney();
    // Confirm stays off until an amount is typed that covers the due.
    m_confirm->setEnabled(false);
}

void PaymentBehaviour::CheckCardMoney()
{
    // Only a member with stored value can pay from the card; a walk-in never.
    const bool canPay = m_terms.cardAllowed && m_terms.storedValue > Money();
    m_card->setEnabled(canPay);
    // A disabled card edit gets the policy's base colour in place of the normal one.
    colour(m_card, Qt::blue, canPay ? QPalette().color(QPalette::Base) : m_policy.disabledCardBase);
}

void PaymentBehaviour::LoadPayTypes()
{
    m_offered.clear();
    m_tender->clear();
    // A failed read is reported by guarded and leaves the list empty, which disables the tender
    // combo, its amount and its reference.
    guarded(m_ctx.messages, [this] { m_offered = Tenders(m_ctx.db).offered(); });
    // Combo rows follow m_offered's order, so a combo index is an index into m_offered.
    for (const Tender &tender : m_offered)
        m_tender->addItem(tender.name, tender.id);
    const bool offered = !m_offered.isEmpty();
    for (QWidget *control : { static_cast<QWidget *>(m_tender), static_cast<QWidget *>(m_other),
                              static_cast<QWidget *>(m_reference) })
        control->setEnabled(offered);
}

Tender PaymentBehaviour::chosenTender() const
{
    const int index = m_tender->currentIndex();
    // No choice, or an index past the list, gives an empty Tender with id 0.
    return index >= 0 && index < m_offered.size() ? m_offered[index] : Tender();
}

std::optional<Money> PaymentBehaviour::amountIn(const QLineEdit *edit)
{
    std::optional<Money> value;
    // Nullopt when the text does not parse; guarded has already told the operator.
    guarded(m_ctx.messages, [&] { value = PaymentAmounts::parse(edit->text()); });
    return value;
}

std::optional<bool> PaymentBehaviour::receivedCoversDue()
{
    const auto received = amountIn(m_received);
    if (!received)
        return std::nullopt;
    return *received >= m_terms.due;
}

std::optional<Money> PaymentBehaviour::showReceived()
{
    const auto cash = amountIn(m_cash);
    if (!cash)
        return std::nullopt;
    const auto card = amountIn(m_card);
    if (!card)
        return std::nullopt;
    const auto other = amountIn(m_other);
    if (!other)
        return std::nullopt;
    std::optional<Money> received;
    guarded(m_ctx.messages, [&] {
        // Change may be negative: a due of 100 with cash 50 and card 30 shows received 80 and
        // change -20.
        received = *cash + *card + *other;
        m_received->setText(received->toGeneralText());
        m_change->setText((*received - m_terms.due).toGeneralText());
    });
    return received;
}

void PaymentBehaviour::confirmReady()
{
    m_confirm->setEnabled(true);
    m_confirm->setFocus();
}

void PaymentBehaviour::edt_CashChange()
{
    if (m_cash->text().trimmed().isEmpty()) {
        // "0" runs this rule once more; then received and change show "0"
        // whatever the card amount.
        m_cash->setText(kZero);
        // These run after the nested rule for "0" has shown its sums, so they overwrite them.
        m_received->setText(kZero);
        m_change->setText(kZero);
        m_cash->selectAll();
        return;
    }
    if (const auto received = showReceived())
        m_confirm->setEnabled(*received >= m_terms.due);
}

void PaymentBehaviour::edt_CardChange()
{
    if (m_card->text().trimmed().isEmpty()) {
        m_card->setText(kZero);
        m_received->setText(kZero);
        m_change->setText(kZero);
        if (m_policy.has(PaymentPolicy::EmptyCardSelectsCash))
            m_cash->selectAll();
    } else {
        const auto received = showReceived();
        if (!received)
            return;
        if (*received < m_terms.due)
            m_confirm->setEnabled(false);
    }
    // Reads the received edit as left above; after an emptied card it reads "0", which covers only
    // a due of 0 or less.
    if (m_policy.has(PaymentPolicy::CardCoveringConfirms) && receivedCoversDue().value_or(false))
        confirmReady();
}

void PaymentBehaviour::edt_PayTypeMoneyChange()
{
    if (m_other->text().trimmed().isEmpty()) {
        // "0" runs this rule once more.
        m_other->setText(kZero);
        m_other->selectAll();
        return;
    }
    if (const auto received = showReceived())
        m_confirm->setEnabled(*received >= m_terms.due);
}

void PaymentBehaviour::enterAmount(const QString &tooLittle, bool disableConfirm, bool backToCash)
{
    // Nullopt means received did not parse and was reported, so nothing else happens.
    const auto covers = receivedCoversDue();
    if (!covers)
        return;
    if (*covers) {
        confirmReady();
        return;
    }
    m_ctx.messages.info(tooLittle);
    if (disableConfirm)
        m_confirm->setEnabled(false);
    if (backToCash) {
        m_cash->selectAll();
        m_cash->setFocus();
    }
}

bool PaymentBehaviour::edt_PayMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    m_cash->setFocus();
    return true;
}

bool PaymentBehaviour::edt_CashKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    // A short amount sends the operator back to cash unless CashAgainOnlyWithStoredValue is set,
    // in which case only a member with stored value is sent back.
    enterAmount(PaymentAmounts::notEnoughCashMessage(), false,
                !m_policy.has(PaymentPolicy::CashAgainOnlyWithStoredValue)
                        || m_terms.storedValue > Money());
    return true;
}

bool PaymentBehaviour::edt_CardKeyPress(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        enterAmount(PaymentAmounts::notEnoughMessage(), false, true);
        return true;
    }
    // On every typed key, once it has taken effect (typed over the selected
    // amount, it replaces it): when the amounts cover what is due. A key that
    // changed the amount has had the change rule already. Keys that move or
    // select leave the operator where they are.
    if (!m_policy.has(PaymentPolicy::CardCoveringConfirms) || !isTypedKey(event))
        return false;
    const QString before = m_card->text();
    // afterWidgetHandles lets the edit take the key first; comparing the text leaves an amount the
    // key changed to edt_CardChange.
    return afterWidgetHandles(m_card, event, [this, before] {
        if (m_card->text() == before && receivedCoversDue().value_or(false))
            confirmReady();
    });
}

bool PaymentBehaviour::cb_PayTypeKeyPress(QKeyEvent *event)
{
    // The tender is chosen with the arrow keys; Enter goes on to its amount.
    if (!isEnterKey(event))
        return false;
    m_other->selectAll();
    m_other->setFocus();
    return true;
}

bool PaymentBehaviour::edt_PayTypeMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    enterAmount(PaymentAmounts::notEnoughMessage(), false, true);
    return true;
}

bool PaymentBehaviour::edt_RealMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    enterAmount(PaymentAmounts::notEnoughMessage(), true, true);
    return true;
}

bool PaymentBehaviour::edt_PayZeroKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    // Enter on the change edit posts only when confirm is already enabled.
    if (m_confirm->isEnabled())
        BtnOkClick();
    return true;
}

void PaymentBehaviour::edt_CardExit()
{
    const auto cash = amountIn(m_cash);
    if (!cash)
        return;
    const auto card = amountIn(m_card);
    if (!card)
        return;
    const auto other = amountIn(m_other);
    if (!other)
        return;
    // Received is shown even when the card is not allowed; only the limit check below needs the
    // card to be allowed.
    if (!guarded(m_ctx.messages,
                 [&] { m_received->setText((*cash + *card + *other).toGeneralText()); }))
        return;
    if (!m_terms.cardAllowed)
        return;
    const PaymentAmounts amounts { m_terms.due, *cash, *card, m_terms.storedValue, *other, {} };
    // When the card amount breaks its limits, the message quotes the typed card and due texts and
    // the card edit takes the focus again.
    if (!amounts.cardWithinLimits()) {
        m_ctx.messages.info(
                amounts.storedValueMessage(m_card->text().trimmed(), m_due->text().trimmed()));
        m_card->selectAll();
        m_card->setFocus();
    }
}

void PaymentBehaviour::edt_PayTypeMoneyExit()
{
    const auto card = amountIn(m_card);
    if (!card)
        return;
    const auto other = amountIn(m_other);
    if (!other)
        return;
    PaymentAmounts amounts;
    amounts.due = m_terms.due;
    amounts.card = *card;
    amounts.other = *other;
    amounts.otherName = chosenTender().name;
    // A stored-value amount out of its limits is said when its edit is left.
    if (card->isNegative() || *card > m_terms.due || amounts.otherWithinLimits())
        return;
    m_ctx.messages.info(amounts.otherTenderMessage(m_other->text().trimmed()));
    m_other->selectAll();
    m_other->setFocus();
}

void PaymentBehaviour::edt_RealMoneyExit()
{
    if (m_received->text().isEmpty())
        return;
    const auto received = amountIn(m_received);
    if (!received)
        return;
    guarded(m_ctx.messages, [&] { m_change->setText((*received - m_terms.due).toGeneralText()); });
}

void PaymentBehaviour::BtnOkClick()
{
    // Texts are read once, so the checks, the posting and any message all use the same values.
    const QString cashText = m_cash->text().trimmed();
    const QString cardText = m_card->text().trimmed();
    const QString otherText = m_other->text().trimmed();
    const Tender tender = chosenTender();
    const int cashierId = m_ctx.login.adminId();
    Tendered tendered;
    const auto confirm = [&] {
        PaymentAmounts amounts;
        amounts.due = m_terms.due;
        amounts.storedValue = m_terms.cardAllowed ? m_terms.storedValue : Money();
        amounts.cash = PaymentAmounts::parse(cashText);
        amounts.card = PaymentAmounts::parse(cardText);
        amounts.other = PaymentAmounts::parse(otherText);
        amounts.otherName = tender.name;
        // The stored-value and other tender's limits hold at confirm as they do
        // on leaving their edits.
        amounts.checkConfirm(cashText, cardText, otherText);
        tendered = { amounts.cash, amounts.card, amounts.change(), {} };
        if (!amounts.other.isZero())
            tendered.other = { tender, amounts.other, cleanTyped(m_reference->text()) };
        // Nothing is written on a failure; the operator keeps what was typed.
        m_saleId = m_skin.post(tendered);
    };
    // On a failure tagged with a field, that field's text is selected and focused: Card and Other
    // map to their edits, any other field to cash.
    const bool posted =
            guardedAt<PaymentField>(m_ctx.messages, confirm, [this](PaymentField field) {
                QLineEdit *edit = field == PaymentField::Card ? m_card
                        : field == PaymentField::Other        ? m_other
                                                              : m_cash;
                edit->selectAll();
                edit->setFocus();
            });
    if (!posted)
        return;

    // Reached only after a successful post: receipt, then drawer, then the skin's paid and told
    // hooks around the paid message, and last the dialog is accepted.
    printReceipt(tendered, cashierId);
    // Cash handed over opens the drawer, also when all of it comes back as change.
    if (m_drawer)
        m_drawer->afterPosting(tendered.cash);
    m_skin.paid();
    m_ctx.messages.info(m_policy.paidMessage);
    m_skin.told();
    m_dialog.accept();
}

void PaymentBehaviour::printReceipt(const Tendered &tendered, int cashierId)
{
    // Without a print hook nothing is printed and wantsReceipt is not asked.
    if (!m_printHook)
        return;
    // The sale stays posted whatever goes wrong here.
    try {
        if (!m_skin.wantsReceipt())
            return;
        ReceiptRequest receipt;
        receipt.saleId = m_saleId;
        receipt.cashierId = cashierId;
        receipt.memberCard = m_terms.receiptCard;
        receipt.amountDueText = m_terms.due.toFixed2();
        receipt.cash = tendered.cash;
        receipt.change = tendered.change;
        receipt.wide = m_ctx.settings.wideReceipt();
        m_printHook(receipt);
    } catch (...) {
        // Any failure, including one from wantsReceipt, only tells the operator; nothing is
        // rethrown.
        m_ctx.messages.info(texts::PrintError);
    }
}

bool PaymentBehaviour::burstKey(const QKeyEvent *key)
{
    // Every key of the dialog, whichever control has it: a burst may move the
    // focus on its way (an amount that covers goes to confirm).
    if (m_burst.endsBurst(key)) {
        // A key that ends a burst is swallowed after the dialog has been restored.
        undoBurst();
        return true;
    }
    // The snapshot is taken at the first key of a run, before that key takes effect, so undoing
    // returns the dialog to how it was.
    if (m_burst.beganRun())
        m_beforeBurst = current();
    return false;
}

QList<QLineEdit *> PaymentBehaviour::keptEdits() const
{
    // current and undoBurst pair texts by position in this list, so both depend on its order
    // staying the same.
    return { m_cash, m_card, m_other, m_reference, m_received, m_change };
}

PaymentBehaviour::Before PaymentBehaviour::current() const
{
    Before before;
    for (const QLineEdit *edit : keptEdits())
        before.texts << edit->text();
    before.tender = m_tender->currentIndex();
    before.confirm = m_confirm->isEnabled();
    before.focus = m_dialog.focusWidget();
    if (const auto *edit = qobject_cast<const QLineEdit *>(before.focus)) {
        before.selectionStart = edit->selectionStart();
        // selectionStart is -1 when nothing is selected, which undoBurst uses to skip restoring a
        // selection.
        before.selectionLength = int(edit->selectedText().size());
        before.cursor = edit->cursorPosition();
    }
    return before;
}

void PaymentBehaviour::undoBurst()
{
    const Before &before = m_beforeBurst;
    // m_undoing keeps the focus-out rules from firing while the focus is moved back.
    m_undoing = true;
    const QList<QLineEdit *> edits = keptEdits();
    for (qsizetype i = 0; i < edits.size() && i < before.texts.size(); ++i) {
        // Signals are blocked so no change rule runs again on the restored text.
        const QSignalBlocker quiet(edits[i]);
        edits[i]->setText(before.texts[i]);
    }
    {
        const QSignalBlocker quiet(m_tender);
        m_tender->setCurrentIndex(before.tender);
    }
    m_confirm->setEnabled(before.confirm);
    if (before.focus)
        before.focus->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(before.focus)) {
        // The cursor is placed first and the selection after it, since moving the cursor would
        // clear a selection set earlier.
        edit->setCursorPosition(before.cursor);
        if (before.selectionStart >= 0)
            edit->setSelection(before.selectionStart, before.selectionLength);
    }
    m_undoing = false;
    m_ctx.messages.info(PaymentAmounts::scannedMessage());
}

void PaymentBehaviour::btnCancelClick()
{
    m_dialog.reject();
}

} // namespace vxr
