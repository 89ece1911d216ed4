/*
 * Runs the top-up window: a card is looked up, an amount and tender entered, and the top-up posted
 * through TopUp. ClearStatus returns the form to waiting for a card, with the grid on every member
 * and the tender list reloaded; a found card fills the member fields, narrows the grid and opens
 * the amount and payment fields. Enter in the watched fields is caught by eventFilter and moves on
 * to the next field, BtnCardClick or BtnOkClick. m_memberId and m_payTypes carry the loaded member
 * and tenders into BtnOkClick, and m_attempt keeps one posting mark across retries of the same
 * member and amount.
 */
#include "TAddMoney_Frm.h"

#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "data/ProgramSettings.h"
#include "till/CashDrawer.h"
#include "ui_TAddMoney_Frm.h"
#include "widgets/CardEntry.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace vxr {

namespace {

// One width per grid column, matching the thirteen columns the member query selects, in the same
// order.
const int kGridWidths[] = { 40, 40, 30, 40, 40, 60, 60, 60, 80, 80, 100, 100, 150 };
// Most characters the typed amount may have, counted after trimming and including any decimal
// point: "1234567.89" has ten and is refused.
const int kAmountDigits = 9;

} // namespace

TAddMoney_Frm::TAddMoney_Frm(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TAddMoney_Frm>()),
      m_ctx(ctx),
      m_topUp(ctx.db),
      m_grid(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TAddMoney_Frm"));
    fixWindowSize(this, QSize(960, 640));
    // Every showing starts afresh: Esc would throw a loaded member and amount away.
    applyKeyboardRules(this, false);
    ui->DBGrid1->setModel(m_grid);

    // The window sees each amount key first (Enter confirms), then the decimal
    // filter decides whether it reaches the edit; filters installed later run first.
    DecimalKeyFilter::attachMoney(ui->edt_AddMoney, ctx.messages);
    ui->edt_AddMoney->installEventFilter(this);
    ui->edt_CardNo->installEventFilter(this);
    ui->cb_PayType->installEventFilter(this);
    ui->edt_PayRef->installEventFilter(this);

    connect(ui->BtnCard, &QPushButton::clicked, this, &TAddMoney_Frm::BtnCardClick);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TAddMoney_Frm::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TAddMoney_Frm::BtnCancelClick);
}

TAddMoney_Frm::~TAddMoney_Frm() = default;

void TAddMoney_Frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reset the form; a spontaneous show, such as the window
    // system restoring the window, keeps the loaded member and amount.
    if (!event->spontaneous())
        FormShow();
}

bool TAddMoney_Frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->edt_CardNo)
            return edt_CardNoKeyPress(key);
        if (watched == ui->edt_AddMoney)
            return edt_AddMoneyKeyPress(key);
        if (watched == ui->cb_PayType)
            return cb_PayTypeKeyPress(key);
        if (watched == ui->edt_PayRef)
            return edt_PayRefKeyPress(key);
    } else if (event->type() == QEvent::FocusOut && watched == ui->edt_AddMoney
               && operatorMovedFocus(event)) {
        // Only a focus change the operator made triggers the length check; focus moved by the
        // program does not.
        edt_AddMoneyExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TAddMoney_Frm::setCardFieldGrey(bool grey)
{
    ui->edt_CardNo->setStyleSheet(grey ? QStringLiteral("background-color: silver;") : QString());
}

void TAddMoney_Frm::LoadPayTypes()
{
    // Both lists are emptied first: if reading the tenders fails, the combo stays empty, its index
    // is -1 and BtnOkClick falls back to a default Tender, which add posts as cash.
    m_payTypes.clear();
    ui->cb_PayType->clear();
    guarded(m_ctx.messages, [this] { m_payTypes = m_topUp.tenders(); });
    for (const Tender &tender : m_payTypes)
        ui->cb_PayType->addItem(tender.name, tender.id);
    ui->cb_PayType->setCurrentIndex(0);
}

void TAddMoney_Frm::setPaymentEnabled(bool enabled)
{
    ui->cb_PayType->setEnabled(enabled);
    ui->edt_PayRef->setEnabled(enabled);
}

void TAddMoney_Frm::FormShow()
{
    ClearStatus();
    ui->edt_AddMoney->setEnabled(false);
}

void TAddMoney_Frm::ShowGrid()
{
    for (int c = 0; c < int(std::size(kGridWidths)); ++c)
        ui->DBGrid1->setColumnWidth(c, kGridWidths[c]);
}

void TAddMoney_Frm::ClearStatus()
{
    for (QLineEdit *edit : { ui->edt_Card, ui->edt_UserName, ui->edt_Gender, ui->edt_Birthday,
                             ui->edt_Score, ui->edt_CardMoney, ui->edt_ConsumeMoney, ui->edt_xueli,
                             ui->edt_tel, ui->edt_mobi, ui->edt_address, ui->edt_memo })
        edit->clear();
    guarded(m_ctx.messages, [this] {
        m_topUp.showMembers(*m_grid);
        ShowGrid();
    });
    ui->edt_CardNo->clear();
    ui->edt_AddMoney->clear();
    ui->edt_PayRef->clear();
    LoadPayTypes();
    ui->edt_CardNo->setEnabled(true);
    ui->BtnCard->setEnabled(true);
    ui->edt_AddMoney->setEnabled(false);
    setPaymentEnabled(false);
    ui->edt_CardNo->setFocus();
}

bool TAddMoney_Frm::edt_CardNoKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    BtnCardClick();
    return true;
}

void TAddMoney_Frm::BtnCardClick()
{
    CardEntry cards(*ui->edt_CardNo, m_ctx.db, m_ctx.messages,
                    { QStringLiteral("卡号不能为空,请输入卡号!"),
                      QStringLiteral("录入的卡号不正确或不存在，请重新录入!"), false, true });
    // Found fills the form and narrows the grid to that card; Unknown closes the amount, payment
    // and buttons; any other outcome leaves the form as it was and skips ShowGrid.
    guarded(m_ctx.messages, [&] {
        const CardEntry::Outcome outcome = cards.lookUp();
        if (outcome == CardEntry::Outcome::Found) {
            const MemberCard &member = cards.member();
            // A member found by the mobile number shows as if the card had been typed.
            ui->edt_CardNo->setText(member.card);
            ui->edt_CardNo->setEnabled(false);
            setCardFieldGrey(true);
            ui->edt_AddMoney->setEnabled(true);
            setPaymentEnabled(true);
            ui->BtnOk->setEnabled(true);
            ui->BtnCancel->setEnabled(true);
            // m_memberId is what add posts against; edt_Card, set just below, is what BtnOkClick
            // checks for a loaded member.
            m_memberId = member.id;
            ui->edt_Card->setText(member.card);
            ui->edt_UserName->setText(member.name);
            ui->edt_Gender->setText(member.sex);
            ui->edt_Birthday->setText(member.inputDate);
            // Points show as a whole number rounded half to even: 12.5 shows 12, 13.5 shows 14.
            ui->edt_Score->setText(QString::number(member.pointsValue.roundedHalfEven()));
            ui->edt_CardMoney->setText(member.storedValue.toGeneralText());
            ui->edt_ConsumeMoney->setText(member.moneyAll);
            ui->edt_xueli->setText(member.wenhua);
            ui->edt_tel->setText(member.tel);
            ui->edt_mobi->setText(member.mobile);
            ui->edt_address->setText(member.address);
            ui->edt_memo->setText(member.other);
            m_topUp.showMember(*m_grid, member.card);
            ui->edt_AddMoney->clear();
            ui->edt_AddMoney->setFocus();
        } else if (outcome == CardEntry::Outcome::Unknown) {
            ui->edt_AddMoney->setEnabled(false);
            setPaymentEnabled(false);
            ui->BtnOk->setEnabled(false);
            ui->BtnCancel->setEnabled(false);
        } else {
            return;
        }
        ShowGrid();
    });
}

bool TAddMoney_Frm::edt_AddMoneyKeyPress(QKeyEvent *event)
{
    if (event->text().isEmpty() && !isEnterKey(event))
        return false; // navigation keys are not typing
    // The window's filter runs before the key reaches the edit, so this checks the text as it
    // stood before the key: a non-numeric leftover is cleared and the key then lands in an empty
    // edit.
    if (isNumericText(ui->edt_AddMoney->text().trimmed())) {
        ui->BtnOk->setEnabled(true);
        ui->BtnCancel->setEnabled(true);
    } else {
        ui->edt_AddMoney->clear();
        ui->edt_AddMoney->setFocus();
    }
    if (!isEnterKey(event))
        return false;
    BtnOkClick();
    return true;
}

bool TAddMoney_Frm::cb_PayTypeKeyPress(QKeyEvent *event)
{
    // The tender is chosen with the arrow keys; Enter goes on to its reference.
    if (!isEnterKey(event))
        return false;
    ui->edt_PayRef->setFocus();
    return true;
}

bool TAddMoney_Frm::edt_PayRefKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    BtnOkClick();
    return true;
}

void TAddMoney_Frm::edt_AddMoneyExit()
{
    if (characterCount(ui->edt_AddMoney->text().trimmed()) <= kAmountDigits)
        return;
    m_ctx.messages.info(QStringLiteral("充值金额长度不能超过9位!"));
    ui->edt_AddMoney->selectAll();
    ui->edt_AddMoney->setFocus();
}

void TAddMoney_Frm::BtnOkClick()
{
    // edt_Card, not edt_CardNo, tells whether a member is loaded, since only a found card fills
    // it.
    if (ui->edt_Card->text().trimmed().isEmpty()) {
        m_ctx.messages.info(QStringLiteral("请先刷卡!"));
        ui->edt_CardNo->setFocus();
        return;
    }
    const QString amountText = ui->edt_AddMoney->text().trimmed();
    if (amountText.isEmpty()) {
        m_ctx.messages.info(QStringLiteral("请输入充值金额!"));
        ui->edt_AddMoney->setFocus();
        return;
    }
    const int chosen = ui->cb_PayType->currentIndex();
    // An index outside m_payTypes, such as -1 for an empty combo, gives a default Tender with id
    // 0, which add posts as cash.
    const Tender paidWith =
            chosen >= 0 && chosen < m_payTypes.size() ? m_payTypes[chosen] : Tender();
    // A large amount is read back before it is added: one Enter too many, or
    // a card number typed into the amount, must not top a card up unseen.
    bool confirmed = true;
    // The mark is kept while member and typed text are unchanged: a retry of "100" reuses it and
    // add returns the balance without posting again, but retyping it as "100.00" is different text
    // and gets a new mark.
    if (!m_attempt || m_attempt->memberId != m_memberId || m_attempt->amount != amountText)
        m_attempt = Attempt { m_memberId, amountText, PostingMark() };
    Money balance, amount;
    const bool added = guarded(m_ctx.messages, [&] {
        amount = Money::parseTypedOrRefuse(amountText);
        // The balance in the question is read fresh from the database plus the amount, so a top-up
        // made meanwhile at another till is included.
        if (amount >= ProgramSettings(m_ctx.db).topUpConfirmLimit()) {
            confirmed = m_ctx.messages.ask(TopUp::confirmQuestion(
                    ui->edt_Card->text(), amount, m_topUp.storedValue(m_memberId) + amount));
            if (!confirmed)
                return;
        }
        balance = m_topUp.add(m_memberId, amount, Cashier::signedIn(m_ctx.login, m_ctx.clock),
                              paidWith, cleanTyped(ui->edt_PayRef->text()), m_attempt->mark);
    });
    // A declined question returns from the lambda normally, so it is handled here before added is
    // looked at; the amount stays selected for correction.
    if (!confirmed) {
        ui->edt_AddMoney->selectAll();
        ui->edt_AddMoney->setFocus();
        return;
    }
    if (!added)
        return;
    // Done: whatever happens to the grid, this top-up is not tried again.
    m_attempt.reset();
    // Money paid in cash goes into the drawer (no tender named is cash too).
    if (m_drawer && (paidWith.id == 0 || paidWith.kind == TenderKind::Cash))
        m_drawer->afterPosting(amount);
    guarded(m_ctx.messages, [&] { m_grid->refresh(); });
    m_ctx.messages.info(TopUp::doneMessage(balance));
    ClearStatus();
}

void TAddMoney_Frm::BtnCancelClick()
{
    ui->edt_CardNo->clear();
    ui->edt_CardNo->setEnabled(true);
    // ClearStatus leaves the card field's shade alone, so it is reset here before closing.
    setCardFieldGrey(false);
    ui->edt_CardNo->setFocus();
    ui->edt_AddMoney->clear();
    ClearStatus();
    close();
}

} // namespace vxr
