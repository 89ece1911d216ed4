#include "TPayType_Frm.h"

#include "app/ui/DecimalKeyFilter.h"
#include "data/AppContext.h"
#include "data/DbError.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/NumberText.h"
#include "data/ShopSettings.h"
#include "ui_TPayType_Frm.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace vxr {

namespace {

const QString kZero = QStringLiteral("0");

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Focus that leaves because a message box or another window came up is not the
// operator leaving the field.
bool operatorMovedFocus(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TPayType_Frm::TPayType_Frm(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TPayType_Frm>())
    , m_ctx(ctx)
    , m_posting(ctx.db, ctx.clock)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TPayType_Frm"));
    setFixedSize(402, 302);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(Qt::gray));
    setPalette(grey);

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

void TPayType_Frm::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button only; there is no default button.
    if (isEnter(event)) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget());
            button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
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
    const QString trimmed = text.trimmed();
    if (auto value = Money::parse(trimmed))
        return value;
    m_ctx.messages.info(conversionErrorMessage(trimmed));
    return std::nullopt;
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
    if (!isEnter(event))
        return false;
    ui->edt_Cash->setFocus();
    return true;
}

bool TPayType_Frm::edt_CashKeyPress(QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    const auto covers = receivedCoversDue();
    if (!covers)
        return true;
    if (*covers) {
        confirmReady();
        return true;
    }
    m_ctx.messages.info(QStringLiteral("收款方式中实收金额必须要大于等于应收金额!"));
    if (m_request.storedValue > Money()) {
        ui->edt_Cash->selectAll();
        ui->edt_Cash->setFocus();
    }
    return true;
}

bool TPayType_Frm::edt_CardKeyPress(QKeyEvent *event)
{
    if (isEnter(event)) {
        const auto covers = receivedCoversDue();
        if (!covers)
            return true;
        if (!*covers) {
            m_ctx.messages.info(SalePosting::notEnoughMessage());
            ui->edt_Cash->selectAll();
            ui->edt_Cash->setFocus();
            return true;
        }
    }
    // On every key, Enter included, once the amounts cover what is due.
    if (receivedCoversDue().value_or(false))
        confirmReady();
    return isEnter(event);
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
    if (*card > m_request.storedValue || *card > m_request.amountDue) {
        m_ctx.messages.info(SalePosting::storedValueMessage(ui->edt_Card->text().trimmed(),
            m_request.storedValue.toGeneralText(), ui->edt_PayMoney->text().trimmed()));
        ui->edt_Card->selectAll();
        ui->edt_Card->setFocus();
    }
}

bool TPayType_Frm::edt_RealMoneyKeyPress(QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    const auto covers = receivedCoversDue();
    if (!covers)
        return true;
    if (*covers) {
        confirmReady();
        return true;
    }
    m_ctx.messages.info(SalePosting::notEnoughMessage());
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
    if (!isEnter(event))
        return false;
    if (ui->BtnOk->isEnabled())
        BtnOkClick();
    return true;
}

void TPayType_Frm::BtnOkClick()
{
    const QString cashText = ui->edt_Cash->text().trimmed();
    const QString cardText = ui->edt_Card->text().trimmed();
    if (cashText == kZero && cardText == kZero) {
        m_ctx.messages.info(SalePosting::emptyPaymentMessage());
        return;
    }
    const auto due = amountOf(ui->edt_PayMoney->text());
    if (!due)
        return;
    const auto cash = amountOf(cashText);
    if (!cash)
        return;
    const auto card = amountOf(cardText);
    if (!card)
        return;
    if (!amountOf(ui->edt_RealMoney->text()) || !amountOf(ui->edt_PayZero->text()))
        return;
    // The leave check of the stored-value edit holds at confirm as well.
    if (*card > m_request.storedValue || *card > *due) {
        m_ctx.messages.info(SalePosting::storedValueMessage(
            cardText, m_request.storedValue.toGeneralText(), ui->edt_PayMoney->text().trimmed()));
        ui->edt_Card->selectAll();
        ui->edt_Card->setFocus();
        return;
    }

    PaymentRequest payment = m_request;
    payment.cash = *cash;
    payment.cardAmount = *card;
    payment.change = *cash + *card - *due;
    const int adminId = m_ctx.login.adminId();
    try {
        m_saleId = m_posting.post(payment, adminId);
    } catch (const DbError &e) {
        // Nothing was written; the operator keeps what was typed and may try again.
        m_ctx.messages.info(e.message());
        return;
    }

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
            m_ctx.messages.info(QStringLiteral("打印小票错误，请查看小票打印机设置！"));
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
