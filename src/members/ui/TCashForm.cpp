/*
 * Runs the points-redemption window: a member is admitted by card, the goods, value, points, cash
 * and memo are typed, and the redemption is posted through Redemption. A show empties the member
 * labels and closes the entry fields; BtnMemberClick opens them only for a member whose points
 * pass mayRedeem against the shop's setting. Reaching the cash field fills it from cashToAdd, and
 * BtnOkClick checks the entry, posts it under a posting mark kept in m_attempt across retries of
 * the same entry, then shows the points balance returned and reloads the history.
 */
#include "TCashForm.h"

#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/CashDrawer.h"
#include "ui_TCashForm.h"
#include "widgets/CardEntry.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>
#include <QTimer>

namespace vxr {

namespace {

// One width per history column, in grid order.
const int kHistoryWidths[] = { 60, 80, 70, 120, 60, 60, 60, 60, 60, 60, 108, 100 };

} // namespace

TCashForm::TCashForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TCashForm>()),
      m_ctx(ctx),
      m_redemption(ctx.db),
      m_history(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TCashForm"));
    fixWindowSize(this, QSize(980, 650));
    // Showing the window empties the entry fields: Esc would throw them away.
    applyKeyboardRules(this, false);
    ui->DBGrid1->setModel(m_history);

    for (QLineEdit *edit : { ui->Edit1, ui->Edit2, ui->Edit5 })
        edit->installEventFilter(this);
    connect(ui->BtnMember, &QPushButton::clicked, this, &TCashForm::BtnMemberClick);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TCashForm::BtnOkClick);
}

TCashForm::~TCashForm() = default;

void TCashForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only program-requested shows clear the entry; a spontaneous show keeps it.
    if (!event->spontaneous())
        SashFormOnshow();
}

bool TCashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Focus entering Edit1 makes Enter look up the member; entering Edit2 makes Enter confirm
        // the redemption, through the dialog's default button.
        if (watched == ui->Edit1)
            Edit1OnEnter();
        else if (watched == ui->Edit2)
            Edit2OnEnter();
        else if (watched == ui->Edit5 && operatorMovedFocus(event))
            // After the focus has settled: the checks may send it elsewhere.
            QTimer::singleShot(0, this, &TCashForm::Edit5Enter);
    }
    return QDialog::eventFilter(watched, event);
}

void TCashForm::setEntryEnabled(bool enabled)
{
    for (QLineEdit *edit : { ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6 })
        edit->setEnabled(enabled);
}

void TCashForm::SashFormOnshow()
{
    ClearUserLabels();
    setEntryEnabled(false);
    for (QLineEdit *edit : { ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6 })
        edit->clear();
    ui->Label14->setText(texts::LikeColorCaption + QStringLiteral("："));
    ui->Label12->setText(texts::SizeCaption + QStringLiteral("："));
    ui->Label13->setText(texts::YaoweiCaption + QStringLiteral("："));
    // Before any member is admitted, the history is asked for member id 0.
    guarded(m_ctx.messages, [this] { ShowCashGrid(0); });
}

void TCashForm::Edit1OnEnter()
{
    ui->BtnOk->setDefault(false);
    ui->BtnMember->setDefault(true);
}

void TCashForm::Edit2OnEnter()
{
    ui->BtnMember->setDefault(false);
    ui->BtnOk->setDefault(true);
}

void TCashForm::ClearUserLabels()
{
    for (QLabel *label :
         { ui->UserCard, ui->UserName, ui->UserSex, ui->UserNum, ui->UserMoneyAll, ui->UserBrithday,
           ui->UserLikeColor, ui->UserSize, ui->UserYaowei, ui->UserWork, ui->UserWenhua,
           ui->UserTel, ui->UserMobi, ui->UserAddress })
        label->clear();
}

void TCashForm::ShowCashGrid(qint64 memberId)
{
    m_redemption.showHistory(*m_history, memberId);
    for (int c = 0; c < int(std::size(kHistoryWidths)); ++c)
        ui->DBGrid1->setColumnWidth(c, kHistoryWidths[c]);
}

void TCashForm::BtnMemberClick()
{
    CardEntry cards(*ui->Edit1, m_ctx.db, m_ctx.messages,
                    { QStringLiteral("请输入卡号！"), QStringLiteral("没有查到此用户！") });
    guarded(m_ctx.messages, [&] {
        // A lookup that finds no member leaves the form as it was; CardEntry is given the messages
        // and the texts for those cases.
        if (cards.lookUp() != CardEntry::Outcome::Found)
            return;
        const MemberCard &member = cards.member();
        // A member found by the mobile number shows as if the card had been typed.
        ui->Edit1->setText(member.card);
        // Below the shop's threshold in CashSeting the entry stays closed and the labels empty, so
        // no redemption can be filled in.
        if (!mayRedeem(member.pointsValue, m_ctx.settings.CashSeting)) {
            m_ctx.messages.info(notEnoughPointsMessage(m_ctx.settings.CashSeting));
            setEntryEnabled(false);
            ClearUserLabels();
            return;
        }
        setEntryEnabled(true);
        ui->Edit2->setFocus();
        m_memberId = member.id;
        ui->UserCard->setText(member.card);
        ui->UserName->setText(member.name);
        ui->UserSex->setText(member.sex);
        // UserNum keeps the points text; entry() later reads it back as the current points.
        ui->UserNum->setText(member.points);
        ui->UserMoneyAll->setText(member.moneyAll);
        ui->UserBrithday->setText(member.birthday);
        ui->UserLikeColor->setText(member.likeColor);
        ui->UserSize->setText(member.size);
        ui->UserYaowei->setText(member.yaowei);
        ui->UserWork->setText(member.work);
        ui->UserWenhua->setText(member.wenhua);
        ui->UserTel->setText(member.tel);
        ui->UserMobi->setText(member.mobile);
        ui->UserAddress->setText(member.address);
        // Edit1 is emptied so the next card can be entered straight away.
        ui->Edit1->clear();
        ShowCashGrid(m_memberId);
    });
}

// Gathers the raw texts; the current points come from the UserNum label, which after a redemption
// holds the balance the database returned.
RedemptionEntry TCashForm::entry() const
{
    RedemptionEntry e;
    e.memberCard = ui->UserCard->text();
    e.currentPoints = ui->UserNum->text();
    e.goods = ui->Edit2->text();
    e.value = ui->Edit3->text();
    e.points = ui->Edit4->text();
    e.cash = ui->Edit5->text();
    e.memo = ui->Edit6->text();
    return e;
}

void TCashForm::focusOn(RedemptionField field)
{
    // None moves nothing: the refusal names no field.
    switch (field) {
    case RedemptionField::None:
        return;
    case RedemptionField::Goods:
        ui->Edit2->setFocus();
        return;
    case RedemptionField::Value:
        ui->Edit3->setFocus();
        return;
    case RedemptionField::Points:
        ui->Edit4->setFocus();
        return;
    case RedemptionField::Cash:
        ui->Edit5->setFocus();
        return;
    }
}

void TCashForm::Edit5Enter()
{
    // Fills the cash field from the other fields when the operator reaches it; a refusal tied to a
    // field moves focus there instead.
    guardedAt<RedemptionField>(
            m_ctx.messages, [this] { ui->Edit5->setText(cashToAdd(entry()).toGeneralText()); },
            [this](RedemptionField field) { focusOn(field); });
}

void TCashForm::BtnOkClick()
{
    RedemptionResult result;
    Money cash;
    const bool redeemed = guardedAt<RedemptionField>(
            m_ctx.messages,
            [&] {
                RedemptionRequest request = checkRedemption(entry());
                cash = request.cash;
                request.memberId = m_memberId;
                request.card = ui->UserCard->text();
                request.name = ui->UserName->text();
                request.admin = m_ctx.login.MyAdminName;
                // The attempt is compared on the values checkRedemption produced, rendered back as
                // text, together with goods and memo, so any change in these starts a new mark.
                const QStringList typed { request.goods, request.value.toGeneralText(),
                                          request.points.toGeneralText(),
                                          request.cash.toGeneralText(), request.memo };
                if (!m_attempt || m_attempt->memberId != m_memberId || m_attempt->entry != typed)
                    m_attempt = Attempt { m_memberId, typed, PostingMark() };
                request.mark = m_attempt->mark;
                // The same mark goes with every retry of an unchanged entry, which is how a
                // redemption whose answer was lost is not made twice.
                result = m_redemption.redeem(request, Cashier::signedIn(m_ctx.login, m_ctx.clock));
            },
            [this](RedemptionField field) { focusOn(field); });
    if (!redeemed)
        return;
    // Done: this redemption is not tried again.
    m_attempt.reset();
    // The cash the member added goes into the drawer, as every posting's cash does.
    if (m_drawer)
        m_drawer->afterPosting(cash);
    // The balance the database now holds, which another till may have moved.
    ui->UserNum->setText(result.pointsAfter.toGeneralText());
    // With no points left the entry closes and Edit2 is not focused, since it is disabled.
    const bool pointsLeft = result.pointsAfter > Money();
    if (!pointsLeft)
        setEntryEnabled(false);
    m_ctx.messages.info(QStringLiteral("兑分成功！"));
    for (QLineEdit *edit : { ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6 })
        edit->clear();
    if (pointsLeft)
        ui->Edit2->setFocus();
    // The history is shown again for the same member.
    guarded(m_ctx.messages, [this] { ShowCashGrid(m_memberId); });
}

} // namespace vxr
