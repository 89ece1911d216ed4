#include "TFrmPayType.h"

#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Refusal.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/PaymentAmounts.h"
#include "ui_TFrmPayType.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QKeyEvent>
#include <QPushButton>

namespace vxr {

namespace {

const QString kZero = QStringLiteral("0");

} // namespace

TFrmPayType::TFrmPayType(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TFrmPayType>()),
      m_ctx(ctx),
      m_posting(ctx.db, ctx.clock)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TFrmPayType"));
    fixWindowSize(this, QSize(402, 302));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(Qt::gray));
    setPalette(grey);

    // Esc cancels, as the cancel button does: nothing is posted yet and the bill
    // stays in its window.
    applyKeyboardRules(this, true);
    // Enter is handled first, then the decimal filter decides whether a key
    // reaches the amount edit; filters installed later run first.
    DecimalKeyFilter::attach(ui->edt_Cash);
    DecimalKeyFilter::attach(ui->edt_Card);
    for (QWidget *edit :
         { ui->edt_PayMoney, ui->edt_Cash, ui->edt_Card, ui->edt_RealMoney, ui->edt_PayZero })
        edit->installEventFilter(this);

    connect(ui->edt_Cash, &QLineEdit::textChanged, this, &TFrmPayType::edt_CashChange);
    connect(ui->edt_Card, &QLineEdit::textChanged, this, &TFrmPayType::edt_CardChange);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TFrmPayType::BtnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TFrmPayType::btnCancelClick);
}

TFrmPayType::~TFrmPayType() = default;

void TFrmPayType::setRequest(const RetailPaymentRequest &request)
{
    m_request = request;
}

void TFrmPayType::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TFrmPayType::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->edt_PayMoney)
            return edt_PayMoneyKeyPress(key);
        if (watched == ui->edt_Cash)
            return edt_CashKeyPress(key);
        if (watched == ui->edt_Card)
            return edt_CardKeyPress(key);
        if (watched == ui->edt_RealMoney)
            return edt_RealMoneyKeyPress(key);
        if (watched == ui->edt_PayZero)
            return edt_PayZeroKeyPress(key);
    } else if (event->type() == QEvent::FocusOut && operatorMovedFocus(event)) {
        if (watched == ui->edt_Card)
            edt_CardExit();
        else if (watched == ui->edt_RealMoney)
            edt_RealMoneyExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPayType::FormShow()
{
    // The bill's total as its window shows it.
    ui->edt_PayMoney->setText(m_request.amountDue.toGeneralText());
    ui->edt_PayMoney->setReadOnly(true);
    for (QLineEdit *edit : { ui->edt_Cash, ui->edt_Card, ui->edt_RealMoney, ui->edt_PayZero }) {
        const QSignalBlocker quiet(edit);
        edit->setText(kZero);
    }
    ui->edt_RealMoney->setReadOnly(true);
    // The change is the dialog's own sum, as in the member's payment.
    ui->edt_PayZero->setReadOnly(true);
    for (QLineEdit *edit : { ui->edt_Cash, ui->edt_Card, ui->edt_RealMoney, ui->edt_PayZero })
        edit->selectAll();
    ui->edt_Cash->setFocus();

    const QColor base = QPalette().color(QPalette::Base);
    colour(ui->edt_PayMoney, Qt::red, base);
    colour(ui->edt_Cash, Qt::darkGreen, base);
    colour(ui->edt_Card, Qt::blue, base);
    colour(ui->edt_RealMoney, QColor(0x80, 0x00, 0x80), base);
    colour(ui->edt_PayZero, QColor(0xFF, 0x00, 0xFF), base);
    CheckCardMoney();
    ui->BtnOk->setEnabled(false);
}

void TFrmPayType::colour(QWidget *edit, const QColor &text, const QColor &base)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, base);
    edit->setPalette(p);
}

void TFrmPayType::CheckCardMoney()
{
    // Only a member with stored value can pay from the card; a walk-in never.
    const bool canPay = m_request.memberBill && m_request.storedValue > Money();
    ui->edt_Card->setEnabled(canPay);
    colour(ui->edt_Card, Qt::blue,
           canPay ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Mid));
}

std::optional<Money> TFrmPayType::amountIn(const QLineEdit *edit)
{
    std::optional<Money> value;
    guarded(m_ctx.messages, [&] { value = PaymentAmounts::parse(edit->text()); });
    return value;
}

std::optional<bool> TFrmPayType::receivedCoversDue()
{
    const auto received = amountIn(ui->edt_RealMoney);
    if (!received)
        return std::nullopt;
    return *received >= m_request.amountDue;
}

std::optional<Money> TFrmPayType::showReceived()
{
    const auto cash = amountIn(ui->edt_Cash);
    if (!cash)
        return std::nullopt;
    const auto card = amountIn(ui->edt_Card);
    if (!card)
        return std::nullopt;
    std::optional<Money> received;
    guarded(m_ctx.messages, [&] {
        received = *cash + *card;
        ui->edt_RealMoney->setText(received->toGeneralText());
        ui->edt_PayZero->setText((*received - m_request.amountDue).toGeneralText());
    });
    return received;
}

void TFrmPayType::edt_CashChange()
{
    if (ui->edt_Cash->text().trimmed().isEmpty()) {
        // "0" runs this rule once more; then received and change show "0"
        // whatever the card amount.
        ui->edt_Cash->setText(kZero);
        ui->edt_RealMoney->setText(kZero);
        ui->edt_PayZero->setText(kZero);
        ui->edt_Cash->selectAll();
        return;
    }
    if (const auto received = showReceived())
        ui->BtnOk->setEnabled(*received >= m_request.amountDue);
}

void TFrmPayType::edt_CardChange()
{
    if (ui->edt_Card->text().trimmed().isEmpty()) {
        ui->edt_Card->setText(kZero);
        ui->edt_RealMoney->setText(kZero);
        ui->edt_PayZero->setText(kZero);
        ui->edt_Cash->selectAll();
        return;
    }
    // Never enables confirm: paying by card alone is confirmed with Enter.
    if (const auto received = showReceived(); received && *received < m_request.amountDue)
        ui->BtnOk->setEnabled(false);
}

void TFrmPayType::enterAmount(const QString &tooLittle, bool disableConfirm)
{
    const auto covers = receivedCoversDue();
    if (!covers)
        return;
    if (*covers) {
        ui->BtnOk->setEnabled(true);
        ui->BtnOk->setFocus();
        return;
    }
    m_ctx.messages.info(tooLittle);
    if (disableConfirm)
        ui->BtnOk->setEnabled(false);
    ui->edt_Cash->selectAll();
    ui->edt_Cash->setFocus();
}

bool TFrmPayType::edt_PayMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    ui->edt_Cash->setFocus();
    return true;
}

bool TFrmPayType::edt_CashKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    enterAmount(PaymentAmounts::notEnoughCashMessage(), false);
    return true;
}

bool TFrmPayType::edt_CardKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    enterAmount(PaymentAmounts::notEnoughMessage(), false);
    return true;
}

bool TFrmPayType::edt_RealMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    enterAmount(PaymentAmounts::notEnoughMessage(), true);
    return true;
}

bool TFrmPayType::edt_PayZeroKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    if (ui->BtnOk->isEnabled())
        BtnOkClick();
    return true;
}

void TFrmPayType::edt_CardExit()
{
    const auto cash = amountIn(ui->edt_Cash);
    if (!cash)
        return;
    const auto card = amountIn(ui->edt_Card);
    if (!card)
        return;
    if (!guarded(m_ctx.messages,
                 [&] { ui->edt_RealMoney->setText((*cash + *card).toGeneralText()); }))
        return;
    if (!m_request.memberBill)
        return;
    const PaymentAmounts amounts { m_request.amountDue, *cash, *card, m_request.storedValue };
    if (!amounts.cardWithinLimits()) {
        m_ctx.messages.info(amounts.storedValueMessage(ui->edt_Card->text().trimmed(),
                                                       ui->edt_PayMoney->text().trimmed()));
        ui->edt_Card->selectAll();
        ui->edt_Card->setFocus();
    }
}

void TFrmPayType::edt_RealMoneyExit()
{
    if (ui->edt_RealMoney->text().isEmpty())
        return;
    const auto received = amountIn(ui->edt_RealMoney);
    if (!received)
        return;
    guarded(m_ctx.messages,
            [&] { ui->edt_PayZero->setText((*received - m_request.amountDue).toGeneralText()); });
}

void TFrmPayType::BtnOkClick()
{
    const QString cashText = ui->edt_Cash->text().trimmed();
    const QString cardText = ui->edt_Card->text().trimmed();
    RetailPaymentRequest payment = m_request;
    const int adminId = m_ctx.login.adminId();
    const bool posted = guarded(m_ctx.messages, [&] {
        PaymentAmounts amounts;
        amounts.due = m_request.amountDue;
        amounts.storedValue = m_request.memberBill ? m_request.storedValue : Money();
        amounts.cash = PaymentAmounts::parse(cashText);
        amounts.card = PaymentAmounts::parse(cardText);
        try {
            amounts.checkConfirm(cashText, cardText);
        } catch (const Refusal &) {
            // The stored-value limits hold at confirm as they do on leaving the edit.
            if (!amounts.cardWithinLimits()) {
                ui->edt_Card->selectAll();
                ui->edt_Card->setFocus();
            }
            throw;
        }
        payment.cash = amounts.cash;
        payment.cardAmount = amounts.card;
        payment.change = amounts.change();
        // Nothing is written on a failure; the operator keeps what was typed.
        m_saleId = m_posting.post(payment, adminId);
    });
    if (!posted)
        return;

    printReceipt(payment, adminId);
    Q_EMIT billPosted();
    m_ctx.messages.info(QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!"));
    accept();
}

void TFrmPayType::printReceipt(const RetailPaymentRequest &payment, int adminId)
{
    if (!m_printHook)
        return;
    // The sale stays posted whatever goes wrong here.
    try {
        if (!m_posting.printsReceipts())
            return;
        ReceiptRequest receipt;
        receipt.saleId = m_saleId;
        receipt.cashierId = adminId;
        receipt.memberCard = payment.cardShown;
        receipt.amountDueText = payment.amountDue.toFixed2();
        receipt.cash = payment.cash;
        receipt.change = payment.change;
        receipt.wide = m_ctx.settings.PrintBig == 2;
        m_printHook(receipt);
    } catch (...) {
        m_ctx.messages.info(texts::PrintError);
    }
}

void TFrmPayType::btnCancelClick()
{
    reject();
}

} // namespace vxr
