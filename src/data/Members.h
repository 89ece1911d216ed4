#pragma once

#include "Money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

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

// "The member's name contains this fragment" as a condition on User_Info with its
// bound values. On a large register a plain contains-comparison reads every row;
// a fragment with three characters in a row between its wildcards is first looked
// up in the names' trigram index (SQLite FTS5; pg_trgm serves ILIKE by itself),
// a fragment of two characters in the names' pairs (VxrNameBigram), and the
// comparison itself still decides, so the rows are the same either way.
struct NameCondition
{
    QString sql;
    QList<std::pair<QString, QVariant>> bindings;
};

// One mobile number that several members have, in its cleaned form, with the
// card and name of each, oldest first.
struct SharedMobile
{
    QString mobile;
    QList<std::pair<QString, QString>> members; // card, name
};

// Reading members: the lookups every window that loads a member by card shares.
class Members
{
public:
    explicit Members(const Database &db) : m_db(db) { }

    // The member whose card is given (already cleaned), if any; the first by ID
    // should two rows carry the card.
    std::optional<MemberCard> byCard(const QString &card) const;
    // Every member whose mobile is the given one, oldest first; both compared
    // cleaned (mobiles::cleaned), so blanks, dashes and +86 make no difference.
    QList<MemberCard> byMobile(const QString &mobile) const;
    // What a text typed where a card is asked for names: the member of that card
    // when there is one, so a card that looks like a mobile number still wins;
    // otherwise, when the text cleaned is a mobile number, every member with that
    // mobile (several where the register holds duplicates from before mobiles
    // were kept unique); otherwise nobody.
    QList<MemberCard> byCardOrMobile(const QString &text) const;
    // Whether a cleaned text is a mobile number: eleven digits, the first a 1.
    static bool isMobileNumber(const QString &text);
    // Every mobile number several members have once cleaned, in number order.
    QList<SharedMobile> sharedMobiles() const;
    std::optional<MemberCard> byId(qint64 id) const;
    // The newest member whose name contains the fragment (case-insensitive; "%"
    // and "_" in it are wildcards).
    std::optional<MemberCard> newestNamed(const QString &fragment) const;
    // The User_ID of the card, 0 when no member has it.
    qint64 idOfCard(const QString &card) const;

    static NameCondition nameContains(const Database &db, const QString &fragment);

private:
    std::optional<MemberCard> first(const QString &where,
                                    const QList<std::pair<QString, QVariant>> &bindings,
                                    const QString &order = QStringLiteral("User_ID")) const;
    // At most `rows` members (all when 0) of the condition, in the order given.
    QList<MemberCard> read(const QString &where,
                           const QList<std::pair<QString, QVariant>> &bindings,
                           const QString &order, int rows) const;

    const Database &m_db;
};

} // namespace vxr
