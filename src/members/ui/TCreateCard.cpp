/*
 * Runs the new-member window: the typed fields and chosen lists are gathered by entry(), checked
 * by checkNewMember and created through m_register. The sex and birth-date lists are filled from
 * the register's choices on the first successful showing, and each showing resets their choice and
 * empties the memo. A refusal focuses the field it names through widgetOf; a success clears the
 * typed fields for the next member.
 */
#include "TCreateCard.h"

#include "data/AppContext.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "ui_TCreateCard.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/MemoLimit.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>

namespace vxr {

namespace {

// Selects index when the list has that many items, otherwise clears the selection (-1): a year
// list of 15 entries given 20 shows no year.
void select(QComboBox *list, int index)
{
    list->setCurrentIndex(index < list->count() ? index : -1);
}

} // namespace

TCreateCard::TCreateCard(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TCreateCard>()), m_ctx(ctx), m_register(ctx.db)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TCreateCard"));
    fixWindowSize(this, QSize(600, 480));
    // Esc closes as the title bar does: every field keeps its text.
    applyKeyboardRules(this, true);
    limitMemoTyping(ui->UserOther, 150);

    connect(ui->BtnOk, &QPushButton::clicked, this, &TCreateCard::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TCreateCard::BtnCancelClick);
}

TCreateCard::~TCreateCard() = default;

void TCreateCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TCreateCard::FormShow()
{
    // The memo is emptied on every showing, while the other fields keep what the last close or
    // Cancel left.
    setMemoText(ui->UserOther, QString());
    // The lists are read once a run; later showings only reset their choice.
    if (!m_listsLoaded) {
        guarded(m_ctx.messages, [this] {
            const MemberChoices choices = m_register.choices();
            ui->UserSex->addItems(choices.sexes);
            ui->UserYear->addItems(choices.years);
            ui->UserMonth->addItems(choices.months);
            ui->UserDay->addItems(choices.days);
            m_listsLoaded = true;
        });
    }
    select(ui->UserSex, 0);
    select(ui->UserYear, 20);
    select(ui->UserMonth, 0);
    select(ui->UserDay, 0);
    ui->Label5->setText(texts::LikeColorCaption + QStringLiteral("："));
    ui->Label14->setText(texts::SizeCaption + QStringLiteral("："));
    ui->Label16->setText(texts::YaoweiCaption + QStringLiteral("："));
    ui->UserCard->setFocus();
}

MemberEntry TCreateCard::entry() const
{
    MemberEntry e;
    e.card = ui->UserCard->text();
    e.name = ui->UserName->text();
    e.sex = ui->UserSex->currentText();
    e.wenhua = ui->UserWenhua->text();
    e.work = ui->UserWork->text();
    e.year = ui->UserYear->currentText();
    e.month = ui->UserMonth->currentText();
    e.day = ui->UserDay->currentText();
    e.likeColor = ui->UserLikeColor->text();
    e.size = ui->UserSize->text();
    e.yaowei = ui->UserYaowei->text();
    e.tel = ui->UserTel->text();
    e.mobile = ui->UserMobi->text();
    e.address = ui->UserAddress->text();
    e.other = ui->UserOther->toPlainText();
    return e;
}

QWidget *TCreateCard::widgetOf(MemberField field) const
{
    switch (field) {
    case MemberField::Card:
        return ui->UserCard;
    case MemberField::Name:
        return ui->UserName;
    case MemberField::Sex:
        return ui->UserSex;
    case MemberField::Year:
        return ui->UserYear;
    case MemberField::Month:
        return ui->UserMonth;
    case MemberField::Day:
        return ui->UserDay;
    case MemberField::Mobile:
        return ui->UserMobi;
    }
    // Any field value not listed above lands on the card field.
    return ui->UserCard;
}

void TCreateCard::BtnOkClick()
{
    // checkNewMember refusals name a field; guardedAt passes it to the focus handler so the
    // operator lands on the field to correct.
    const bool created = guardedAt<MemberField>(
            m_ctx.messages, [this] { m_register.create(checkNewMember(entry())); },
            [this](MemberField field) { widgetOf(field)->setFocus(); });
    // On a refusal every field keeps its text for correction.
    if (!created)
        return;
    // The lists keep their choice, so the next member starts from the same.
    for (QLineEdit *edit :
         { ui->UserCard, ui->UserName, ui->UserTel, ui->UserMobi, ui->UserAddress, ui->UserWork,
           ui->UserLikeColor, ui->UserWenhua, ui->UserSize, ui->UserYaowei })
        edit->clear();
    setMemoText(ui->UserOther, QString());
    m_ctx.messages.info(QStringLiteral("建卡成功！"));
    ui->UserCard->setFocus();
}

void TCreateCard::BtnCancelClick()
{
    // Occupation and size stay for the next opening.
    for (QLineEdit *edit : { ui->UserCard, ui->UserName, ui->UserWenhua, ui->UserLikeColor,
                             ui->UserYaowei, ui->UserTel, ui->UserMobi, ui->UserAddress })
        edit->clear();
    setMemoText(ui->UserOther, QString());
    close();
}

} // namespace vxr
