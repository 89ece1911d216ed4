#include "TPayType_Frm.h"

#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "ui_TPayType_Frm.h"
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

TPayType_Frm::TPayType_Frm(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TPayType_Frm>()),
      m_ctx(ctx),
      m_posting(ctx.db, ctx.clock)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TPayType_Frm"));
    fixWindowSize(this, QSize(402, 302));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(Qt::gray));
    setPalette(grey);

    // Esc cancels, as the cancel button does: nothing has been written yet.
    applyKeyboardRules(this, true);
    // Enter is handled first, then the decimal filter decides whether a key
    // reaches the amount edit; filters installed later run first.
    DecimalKeyFilter::attach(ui->edt_Cash);
    DecimalKeyFilter::attach(ui->edt_Card);
    for (QWidget *edit :
         { ui->edt_PayMoney, ui->edt_Cash, ui->edt_Card, ui->edt_RealMoney, ui->edt_PayZero })
        edit->installEventFilter(this);

    connect(ui->edt_Cash, &QLineEdit::textChanged, this, &TPayType_Frm::edt_CashChange);
    connect(ui->edt_Card, &QLineEdit::textChanged, this, &TPayType_Frm::edt_CardChange);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TPayType_Frm::BtnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TPayType_Frm::btnCancelClick);
}

TPayType_Frm::~TPayType_Frm() = default;

void TPayType_Frm::setRequest(const PaymentRequest &request)
{
    m_request = request;
}

void TPayType_Frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TPayType_Frm::eventFilter(QObject *watched, QEvent *event)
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

void TPayType_Frm::FormShow()
{
    ui->edt_PayMoney->setText(m_request.amountDue.toFixed2());
    ui->edt_PayMoney->setReadOnly(true);
    // Start from "0" everywhere; the change rules then run on those values only.
    for (QLineEdit *edit : { ui->edt_Cash, ui->edt_Card, ui->edt_RealMoney, ui->edt_PayZero }) {
        const QSignalBlocker quiet(edit);
        edit->setText(kZero);
    }
    edt_CashChange();
    edt_CardChange();
    ui->edt_RealMoney->setText(kZero);
    ui->edt_PayZero->setText(kZero);
    ui->edt_RealMoney->setReadOnly(true);
    // The change is the dialog's own sum; nothing typed there counts.
    ui->edt_PayZero->setReadOnly(true);
    for (QLineEdit *edit : { ui->edt_Cash, ui->edt_Card, ui->edt_RealMoney, ui->edt_PayZero })
        edit->selectAll();
    ui->edt_Cash->setFocus();

    const QColor base = QPalette().color(QPalette::Base);
    setAmountColour(ui->edt_PayMoney, Qt::red, base);
    setAmountColour(ui->edt_Cash, Qt::darkGreen, base);
    setAmountColour(ui->edt_Card, Qt::blue, base);
    setAmountColour(ui->edt_RealMoney, QColor(0x80, 0x00, 0x80), base);
    setAmountColour(ui->edt_PayZero, QColor(0xFF, 0x00, 0xFF), base);
    CheckCardMoney();
    ui->BtnOk->setEnabled(false);
}

void TPayType_Frm::setAmountColour(QWidget *edit, const QColor &text, const QColor &base)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, base);
    edit->setPalette(p);
}

void TPayType_Frm::CheckCardMoney()
{
    const bool hasStoredValue = m_request.storedValue > Money();
    ui->edt_Card->setEnabled(hasStoredValue);
    setAmountColour(ui->edt_Card, Qt::blue,
                    hasStoredValue ? QPalette().color(QPalette::Base) : QColor(Qt::lightGray));
}

std::optional<Money> TPayType_Frm::amountOf(const QString &text)
{
    std::optional<Money> value;
    guarded(m_ctx.messages, [&] { value = PaymentAmounts::parse(text); });
    return value;
}

std::optional<bool> TPayType_Frm::receivedCoversDue()
{
    const auto received = amountOf(ui->edt_RealMoney->text());
    if (!received)
        return std::nullopt;
    const auto due = amountOf(ui->edt_PayMoney->text());
    if (!due)
        return std::nullopt;
    return *received >= *due;
}

void TPayType_Frm::confirmReady()
{
    ui->BtnOk->setEnabled(true);
    ui->BtnOk->setFocus();
}

void TPayType_Frm::edt_CashChange()
{
    if (ui->edt_Cash->text().trimmed().isEmpty()) {
        ui->edt_Cash->setText(kZero);
        ui->edt_RealMoney->setText(kZero);
        ui->edt_PayZero->setText(kZero);
        ui->edt_Cash->selectAll();
        return;
    }
    const auto card = amountOf(ui->edt_Card->text());
    if (!card)
        return;
    const auto cash = amountOf(ui->edt_Cash->text());
    if (!cash)
        return;
    const auto due = amountOf(ui->edt_PayMoney->text());
    if (!due)
        return;
    const Money received = *card + *cash;
    ui->edt_RealMoney->setText(received.toGeneralText());
    ui->edt_PayZero->setText((received - *due).toGeneralText());
    ui->BtnOk->setEnabled(received >= *due);
}

void TPayType_Frm::edt_CardChange()
{
    if (ui->edt_Card->text().trimmed().isEmpty()) {
        ui->edt_Card->setText(kZero);
        ui->edt_RealMoney->setText(kZero);
        ui->edt_PayZero->setText(kZero);
    } else {
        const auto cash = amountOf(ui->edt_Cash->text());
        if (!cash)
            return;
        const auto card = amountOf(ui->edt_Card->text());
        if (!card)
            return;
        const auto due = amountOf(ui->edt_PayMoney->text());
        if (!due)
            return;
        const Money received = *cash + *card;
        ui->edt_RealMoney->setText(received.toGeneralText());
        ui->edt_PayZero->setText((received - *due).toGeneralText());
        if (received < *due)
            ui->BtnOk->setEnabled(false);
    }
    // An amount that covers what is due takes the operator straight to confirm.
    if (receivedCoversDue().value_or(false))
        confirmReady();
}

bool TPayType_Frm::edt_PayMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    ui->edt_Cash->setFocus();
    return true;
}

bool TPayType_Frm::edt_CashKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    const auto covers = receivedCoversDue();
    if (!covers)
        return true;
    if (*covers) {
        confirmReady();
        return true;
    }
    m_ctx.messages.info(PaymentAmounts::notEnoughCashMessage());
    if (m_request.storedValue > Money()) {
        ui->edt_Cash->selectAll();
        ui->edt_Cash->setFocus();
    }
    return true;
}

bool TPayType_Frm::edt_CardKeyPress(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        const auto covers = receivedCoversDue();
        if (!covers)
            return true;
        if (!*covers) {
            m_ctx.messages.info(PaymentAmounts::notEnoughMessage());
            ui->edt_Cash->selectAll();
            ui->edt_Cash->setFocus();
            return true;
        }
    }
    // On every key, Enter included, once the amounts cover what is due.
    if (receivedCoversDue().value_or(false))
        confirmReady();
    return isEnterKey(event);
}

void TPayType_Frm::edt_CardExit()
{
    const auto cash = amountOf(ui->edt_Cash->text());
    if (!cash)
        return;
    const auto card = amountOf(ui->edt_Card->text());
    if (!card)
        return;
    ui->edt_RealMoney->setText((*cash + *card).toGeneralText());
    PaymentAmounts amounts { m_request.amountDue, *cash, *card, m_request.storedValue };
    if (!amounts.cardWithinLimits()) {
        m_ctx.messages.info(amounts.storedValueMessage(ui->edt_Card->text().trimmed(),
                                                       ui->edt_PayMoney->text().trimmed()));
        ui->edt_Card->selectAll();
        ui->edt_Card->setFocus();
    }
}

bool TPayType_Frm::edt_RealMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    const auto covers = receivedCoversDue();
    if (!covers)
        return true;
    if (*covers) {
        confirmReady();
        return true;
    }
    m_ctx.messages.info(PaymentAmounts::notEnoughMessage());
    ui->BtnOk->setEnabled(false);
    ui->edt_Cash->selectAll();
    ui->edt_Cash->setFocus();
    return true;
}

void TPayType_Frm::edt_RealMoneyExit()
{
    if (ui->edt_RealMoney->text().isEmpty())
        return;
    const auto received = amountOf(ui->edt_RealMoney->text());
    if (!received)
        return;
    const auto due = amountOf(ui->edt_PayMoney->text());
    if (!due)
        return;
    ui->edt_PayZero->setText((*received - *due).toGeneralText());
}

bool TPayType_Frm::edt_PayZeroKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    if (ui->BtnOk->isEnabled())
        BtnOkClick();
    return true;
}

void TPayType_Frm::BtnOkClick()
{
    const QString cashText = ui->edt_Cash->text().trimmed();
    const QString cardText = ui->edt_Card->text().trimmed();
    PaymentRequest payment = m_request;
    const int adminId = m_ctx.login.adminId();
    const bool posted = guarded(m_ctx.messages, [&] {
        PaymentAmounts amounts;
        amounts.due = m_request.amountDue;
        amounts.storedValue = m_request.storedValue;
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

    if (m_ctx.settings.PrintYesOrNo == 1 && m_printHook) {
        ReceiptRequest receipt;
        receipt.saleId = m_saleId;
        receipt.cashierId = adminId;
        receipt.memberCard = payment.enteredCard;
        receipt.amountDueText = ui->edt_PayMoney->text().trimmed();
        receipt.cash = payment.cash;
        receipt.change = payment.change;
        receipt.wide = m_ctx.settings.PrintBig == 2;
        try {
            m_printHook(receipt);
        } catch (...) {
            m_ctx.messages.info(texts::PrintError);
        }
    }
    ClearStatus();
    m_ctx.messages.info(QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！"));
    accept();
}

void TPayType_Frm::btnCancelClick()
{
    reject();
}

void TPayType_Frm::ClearStatus()
{
    Q_EMIT clearStatusRequested();
}

} // namespace vxr
