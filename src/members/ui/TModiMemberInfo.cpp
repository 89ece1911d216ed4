/*
 * Edits one existing member. Each opening the program triggers reads the member whose number is in
 * the login's MyUserID and fills the edits, the memo and the four drop-down lists. 确定 collects the
 * widgets into a MemberEntry, passes it through checkEditedMember and then to the register's
 * update. A failure that names a MemberField is turned by widgetOf into the widget to focus. On
 * success the window reports it, emits memberSaved and closes.
 */
#include "TModiMemberInfo.h"

#include "data/AppContext.h"
#include "data/Dialect.h"
#include "data/LoginContext.h"
#include "data/Members.h"
#include "data/Messages.h"
#include "data/Refusal.h"
#include "data/Texts.h"
#include "ui_TModiMemberInfo.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/MemoLimit.h"
#include "widgets/WindowFrames.h"

#include <QLineEdit>
#include <QShowEvent>

namespace vxr {

namespace {

// Choice lists are trimmed, so padded database values show and compare without trailing spaces.
QStringList trimmed(const QStringList &items)
{
    QStringList result;
    for (const QString &item : items)
        result << item.trimmed();
    return result;
}

void fill(QComboBox *list, const QStringList &items, const QString &text)
{
    list->clear();
    list->addItems(items);
    // Clearing the index before setting the edit text shows the member's value even when it is not
    // one of the items, and an empty text leaves the box blank.
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

} // namespace

TModiMemberInfo::TModiMemberInfo(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TModiMemberInfo>()), m_ctx(ctx), m_register(ctx.db)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TModiMemberInfo"));
    fixWindowSize(this, QSize(600, 440));
    // Year takes at most four characters, and month and day two each.
    ui->ComboBox2->lineEdit()->setMaxLength(4);
    ui->ComboBox3->lineEdit()->setMaxLength(2);
    ui->ComboBox4->lineEdit()->setMaxLength(2);
    // Every opening reloads the member: Esc would throw the changes away.
    applyKeyboardRules(this, false);
    limitMemoTyping(ui->Memo1, 150);

    connect(ui->BtnOk, &QPushButton::clicked, this, &TModiMemberInfo::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TModiMemberInfo::BtnCancelClick);
}

TModiMemberInfo::~TModiMemberInfo() = default;

void TModiMemberInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only program-initiated shows reload the member; a restore from minimised keeps any edits in
    // progress.
    if (!event->spontaneous())
        ModiMemberInfoOnShow();
}

qint64 TModiMemberInfo::memberId() const
{
    // A blank or non-numeric MyUserID converts to 0.
    return m_ctx.login.MyUserID.trimmed().toLongLong();
}

void TModiMemberInfo::ModiMemberInfoOnShow()
{
    ui->Label5->setText(texts::LikeColorCaption + QStringLiteral("："));
    ui->Label2->setText(texts::SizeCaption + QStringLiteral("："));
    ui->Label6->setText(texts::YaoweiCaption + QStringLiteral("："));
    guarded(m_ctx.messages, [this] {
        const std::optional<MemberCard> member = Members(m_ctx.db).byId(memberId());
        // An unknown member still goes through the filling below with an empty MemberCard, so no
        // field from the member shown before stays on screen.
        const MemberCard m = member.value_or(MemberCard());
        ui->Edit1->setText(m.card);
        ui->Edit2->setText(m.name);
        ui->Edit3->setText(m.work);
        ui->Edit4->setText(m.wenhua);
        ui->Edit5->setText(m.likeColor);
        ui->Edit6->setText(m.size);
        ui->Edit7->setText(m.yaowei);
        ui->Edit8->setText(m.tel);
        ui->Edit9->setText(m.mobile);
        ui->Edit10->setText(m.address);
        setMemoText(ui->Memo1, m.other);
        // An empty birthday string becomes a null QVariant before conversion, and fillLists tells
        // a missing date by its validity.
        fillLists(m.sex, Dialect::toDate(m.birthday.isEmpty() ? QVariant() : m.birthday));
        // The refusal is thrown last, after every field has been emptied.
        if (!member)
            throw Refusal(texts::MemberNotFound);
    });
}

void TModiMemberInfo::fillLists(const QString &sex, const QDate &birthday)
{
    const MemberChoices choices = m_register.choices();
    const QStringList sexes = trimmed(choices.sexes);
    ui->ComboBox1->clear();
    ui->ComboBox1->addItems(sexes);
    // indexOf compares the stored sex as it is with the trimmed items. When nothing matches, the
    // first item is chosen: with items 男 and 女, a sex of 未知 selects 男. Only an empty list leaves
    // nothing chosen.
    const int position = int(sexes.indexOf(sex));
    ui->ComboBox1->setCurrentIndex(sexes.isEmpty() ? -1 : qMax(0, position));
    // A member without a birthday shows the lists with nothing chosen.
    const bool dated = birthday.isValid();
    fill(ui->ComboBox2, trimmed(choices.years),
         dated ? QString::number(birthday.year()) : QString());
    fill(ui->ComboBox3, trimmed(choices.months),
         dated ? QString::number(birthday.month()) : QString());
    // Numbers are written without leading zeros: month 3 shows as 3, not 03.
    fill(ui->ComboBox4, trimmed(choices.days), dated ? QString::number(birthday.day()) : QString());
}

MemberEntry TModiMemberInfo::entry() const
{
    MemberEntry e;
    e.card = ui->Edit1->text();
    e.name = ui->Edit2->text();
    // Sex, year, month and day take each combo box's current text, so a value typed in that is not
    // in a list is sent as typed.
    e.sex = ui->ComboBox1->currentText();
    e.work = ui->Edit3->text();
    e.wenhua = ui->Edit4->text();
    e.likeColor = ui->Edit5->text();
    e.size = ui->Edit6->text();
    e.yaowei = ui->Edit7->text();
    e.tel = ui->Edit8->text();
    e.mobile = ui->Edit9->text();
    e.year = ui->ComboBox2->currentText();
    e.month = ui->ComboBox3->currentText();
    e.day = ui->ComboBox4->currentText();
    e.address = ui->Edit10->text();
    e.other = ui->Memo1->toPlainText();
    return e;
}

QWidget *TModiMemberInfo::widgetOf(MemberField field) const
{
    switch (field) {
    case MemberField::Card:
        return ui->Edit1;
    case MemberField::Name:
        return ui->Edit2;
    case MemberField::Sex:
        return ui->ComboBox1;
    case MemberField::Year:
        return ui->ComboBox2;
    case MemberField::Month:
        return ui->ComboBox3;
    case MemberField::Day:
        return ui->ComboBox4;
    case MemberField::Mobile:
        return ui->Edit9;
    }
    // Any field without a widget of its own falls back to the card edit.
    return ui->Edit1;
}

void TModiMemberInfo::BtnOkClick()
{
    // guardedAt runs the update and, when a failure names a field, passes it to the second lambda.
    // The window reports, signals and closes only when guardedAt returns true; otherwise it stays
    // open with focus on the named widget.
    const bool saved = guardedAt<MemberField>(
            m_ctx.messages, [this] { m_register.update(memberId(), checkEditedMember(entry())); },
            [this](MemberField field) {
                // A card another member holds is emptied for a new one.
                if (field == MemberField::Card)
                    ui->Edit1->clear();
                widgetOf(field)->setFocus();
            });
    if (!saved)
        return;
    m_ctx.messages.info(QStringLiteral("修改成功！"));
    // memberSaved is emitted before close, so the member list reloads as the window goes.
    Q_EMIT memberSaved();
    close();
}

void TModiMemberInfo::BtnCancelClick()
{
    close();
}

} // namespace vxr
