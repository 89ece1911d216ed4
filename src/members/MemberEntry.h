#pragma once

#include "data/FieldRefusal.h"

#include <QDate>
#include <QString>

namespace vxr {

// A member's descriptive fields as they are stored: cleaned, apostrophes
// replaced, the birthday a date (null when the member has none).
struct MemberFields
{
    QString card, name, sex;
    QDate birthday;
    QString tel, mobile, address, work, likeColor, wenhua, size, yaowei, other;
};

// The member fields as a card creation or member edit window shows them, texts
// as they stand (a list's text is its selected item, empty when none).
struct MemberEntry
{
    QString card, name, sex, year, month, day;
    QString tel, mobile, address, work, likeColor, wenhua, size, yaowei, other;
};

// Where a refused member entry sends the operator.
enum class MemberField { Card, Name, Sex, Year, Month, Day, Mobile };
using MemberRefusal = FieldRefusal<MemberField>;

// The checks of card creation, in their order, on the cleaned texts: card, name,
// sex, then a birthday given in full or not at all, and a real calendar date.
// Raises MemberRefusal at the first that fails.
MemberFields checkNewMember(const MemberEntry &entry);
// The checks of the member edit window, in their order: card, name, sex, then
// year, month and day each required, and a real calendar date.
MemberFields checkEditedMember(const MemberEntry &entry);

// The date of year, month and day texts, or a null date when they form none
// (year 1 to 9999, month 1 to 12, the day within the month). A text that is no
// whole number raises MemberRefusal with the conversion message at its field.
QDate birthdayOf(const QString &year, const QString &month, const QString &day);

} // namespace vxr
