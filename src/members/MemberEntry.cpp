/*
 * Cleans and checks what a member window holds before it is stored. Both entry points share one
 * cleaning pass that cleans every text and refuses an empty card, name or sex in that order. After
 * that, the new-member check allows a missing birthday and the edit check requires one. Each
 * refusal carries its message and the field the operator is sent back to.
 */
#include "MemberEntry.h"

#include "data/InputChecks.h"
#include "data/Texts.h"

namespace vxr {

namespace {

const QString kNameEmpty = QStringLiteral("姓名不能为空！");
const QString kSexEmpty = QStringLiteral("请选择性别！");
const QString kDateWrong = QStringLiteral("出生日期的格式不对，请重试");
const QString kDateMissing = QStringLiteral("请选择出生日期！");

// An empty or non-numeric text is refused with the conversion message at the given field, not
// treated as zero.
int wholeNumber(const QString &text, MemberField field)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw MemberRefusal(texts::conversionError(text), field);
    return value;
}

struct Cleaned
{
    MemberFields fields;
    QString year, month, day;
};

// Every text cleaned; card, name and sex are checked first in both windows.
Cleaned cleaned(const MemberEntry &e)
{
    Cleaned c;
    MemberFields &f = c.fields;
    try {
        f.card = cleanCard(e.card);
    } catch (const Refusal &refusal) {
        throw MemberRefusal(refusal.message(), MemberField::Card);
    }
    f.name = cleanTyped(e.name);
    f.sex = cleanTyped(e.sex);
    f.tel = cleanTyped(e.tel);
    f.mobile = cleanTyped(e.mobile);
    f.address = cleanTyped(e.address);
    f.work = cleanTyped(e.work);
    f.likeColor = cleanTyped(e.likeColor);
    f.wenhua = cleanTyped(e.wenhua);
    f.size = cleanTyped(e.size);
    f.yaowei = cleanTyped(e.yaowei);
    f.other = cleanTypedMemo(e.other);
    // Every text is cleaned before any check, and the checks then run card, name, sex; a card
    // refused by cleanCard fails before all three.
    if (f.card.isEmpty())
        throw MemberRefusal(texts::CardEmpty, MemberField::Card);
    if (f.name.isEmpty())
        throw MemberRefusal(kNameEmpty, MemberField::Name);
    if (f.sex.isEmpty())
        throw MemberRefusal(kSexEmpty, MemberField::Sex);
    // The birthday texts are left as text; each caller decides whether they may be empty.
    c.year = cleanTyped(e.year);
    c.month = cleanTyped(e.month);
    c.day = cleanTyped(e.day);
    return c;
}

} // namespace

QDate birthdayOf(const QString &year, const QString &month, const QString &day)
{
    const int y = wholeNumber(year, MemberField::Year);
    const int m = wholeNumber(month, MemberField::Month);
    const int d = wholeNumber(day, MemberField::Day);
    // A year outside 1 to 9999 gives a null date rather than a refusal, so each caller's validity
    // check reports it with the date message.
    if (y < 1 || y > 9999)
        return {};
    return QDate(y, m, d); // null unless month and day exist
}

MemberFields checkNewMember(const MemberEntry &entry)
{
    Cleaned c = cleaned(entry);
    // Counts the birthday parts given: none is allowed, some but not all is refused at the year,
    // and all three must form a date, so month 4 with day 31 is refused at the day.
    const int given = int(!c.year.isEmpty()) + int(!c.month.isEmpty()) + int(!c.day.isEmpty());
    if (given == 0)
        return c.fields; // registered without a birthday
    if (given < 3)
        throw MemberRefusal(kDateWrong, MemberField::Year);
    c.fields.birthday = birthdayOf(c.year, c.month, c.day);
    if (!c.fields.birthday.isValid())
        throw MemberRefusal(kDateWrong, MemberField::Day);
    return c.fields;
}

MemberFields checkEditedMember(const MemberEntry &entry)
{
    Cleaned c = cleaned(entry);
    if (c.year.isEmpty())
        throw MemberRefusal(kDateMissing, MemberField::Year);
    if (c.month.isEmpty())
        throw MemberRefusal(kDateMissing, MemberField::Month);
    if (c.day.isEmpty())
        throw MemberRefusal(kDateMissing, MemberField::Day);
    c.fields.birthday = birthdayOf(c.year, c.month, c.day);
    // Unlike the new-member check, an impossible date here sends the operator back to the year.
    if (!c.fields.birthday.isValid())
        throw MemberRefusal(kDateWrong, MemberField::Year);
    return c.fields;
}

} // namespace vxr
