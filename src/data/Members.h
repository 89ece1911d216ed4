#pragma once

#include "Money.h"

#include <QString>

#include <optional>

namespace vxr {

class Database;

// A member as the windows show one: every field as display text, and the stored
// value and points as exact amounts.
struct MemberCard
{
    qint64 id = 0;
    QString card, name, sex, birthday, storedValueText, points, moneyAll, work, likeColor, yaowei,
            size, tel, mobile, address, other, wenhua, inputDate;
    Money storedValue;
    Money pointsValue;
};

// Reading members: the lookups every window that loads a member by card shares.
class Members
{
public:
    explicit Members(const Database &db) : m_db(db) { }

    // The member whose card is given (already cleaned), if any; the first by ID
    // should two rows carry the card.
    std::optional<MemberCard> byCard(const QString &card) const;
    std::optional<MemberCard> byId(qint64 id) const;
    // The newest member whose name contains the fragment (case-insensitive; "%"
    // and "_" in it are wildcards).
    std::optional<MemberCard> newestNamed(const QString &fragment) const;
    // The User_ID of the card, 0 when no member has it.
    qint64 idOfCard(const QString &card) const;

private:
    std::optional<MemberCard> first(const QString &where, const QString &name,
                                    const QVariant &value,
                                    const QString &order = QStringLiteral("User_ID")) const;

    const Database &m_db;
};

} // namespace vxr
