/*
 * Reads member rows from User_Info into MemberCard values. Each lookup builds a where condition
 * with named bindings and passes it to first or read, which put together one select with the
 * dialect's row limit, bind the values and copy every column as display text. Mobile lookups
 * compare the cleanedSql expression with a number cleaned in C++. Name searches add a subquery on
 * the trigram or pair tables when the fragment allows one, while the contains comparison still
 * decides which rows come back.
 */
#include "Members.h"

#include "Database.h"
#include "Lookups.h"
#include "MobileNumbers.h"
#include "Query.h"

namespace vxr {

std::optional<MemberCard> Members::first(const QString &where,
                                         const QList<std::pair<QString, QVariant>> &bindings,
                                         const QString &order) const
{
    // Asks for a single row. With the default User_ID order, the lowest ID wins when several rows
    // match.
    const QList<MemberCard> found = read(where, bindings, order, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<MemberCard> Members::read(const QString &where,
                                const QList<std::pair<QString, QVariant>> &bindings,
                                const QString &order, int rows) const
{
    // The where and order texts are pasted into the statement as they are, and only the values go
    // through the bindings. Callers therefore pass column expressions with :names in them. A rows
    // value of 0 adds no limit.
    Query q(m_db,
            QStringLiteral("select User_ID, User_Card, User_Name, User_Sex, User_Brithday, "
                           "User_ChuZhi, User_Num, User_MoneyAll, User_Work, User_LikeColor, "
                           "User_Yaowei, User_Size, User_Tel, User_Mobi, User_Address, User_Other, "
                           "User_Wenhua, User_InputDate from User_Info where ")
                    + where + QStringLiteral(" order by ") + order
                    + (rows > 0 ? m_db.dialect().limit(rows) : QString()));
    for (const auto &[name, value] : bindings)
        q.bind(name, value);
    q.exec();
    QList<MemberCard> found;
    while (q.next()) {
        MemberCard m;
        m.id = q.integer(QStringLiteral("User_ID"));
        m.card = q.text(QStringLiteral("User_Card"));
        m.name = q.text(QStringLiteral("User_Name"));
        m.sex = q.text(QStringLiteral("User_Sex"));
        m.birthday = q.text(QStringLiteral("User_Brithday"));
        m.storedValueText = q.text(QStringLiteral("User_ChuZhi"));
        m.points = q.text(QStringLiteral("User_Num"));
        m.moneyAll = q.text(QStringLiteral("User_MoneyAll"));
        m.work = q.text(QStringLiteral("User_Work"));
        m.likeColor = q.text(QStringLiteral("User_LikeColor"));
        m.yaowei = q.text(QStringLiteral("User_Yaowei"));
        m.size = q.text(QStringLiteral("User_Size"));
        m.tel = q.text(QStringLiteral("User_Tel"));
        m.mobile = q.text(QStringLiteral("User_Mobi"));
        m.address = q.text(QStringLiteral("User_Address"));
        m.other = q.text(QStringLiteral("User_Other"));
        m.wenhua = q.text(QStringLiteral("User_Wenhua"));
        m.inputDate = q.text(QStringLiteral("User_InputDate"));
        // The two balance columns are read a second time, this time as exact amounts, so a
        // MemberCard carries both the display text and the Money of each.
        m.storedValue = q.money(QStringLiteral("User_ChuZhi"));
        m.pointsValue = q.money(QStringLiteral("User_Num"));
        found.append(m);
    }
    return found;
}

std::optional<MemberCard> Members::byCard(const QString &card) const
{
    return first(QStringLiteral("User_Card = :card"), { { QStringLiteral(":card"), card } });
}

QList<MemberCard> Members::byMobile(const QString &mobile) const
{
    // Compared in the cleaned form on both sides, so a number kept as it was
    // typed before mobiles were cleaned ("138 0000 0004") is found as well.
    return read(mobiles::cleanedSql(QStringLiteral("User_Mobi")) + QStringLiteral(" = :mobile"),
                { { QStringLiteral(":mobile"), mobiles::cleaned(mobile) } },
                QStringLiteral("User_ID"), 0);
}

QList<MemberCard> Members::byCardOrMobile(const QString &text) const
{
    // The card is tried first, so a card that looks like a mobile number still finds its own
    // member. The mobile route is taken only when the cleaned text passes isMobile.
    if (std::optional<MemberCard> member = byCard(text))
        return { *member };
    const QString mobile = mobiles::cleaned(text);
    if (!mobiles::isMobile(mobile))
        return {};
    return byMobile(mobile);
}

bool Members::isMobileNumber(const QString &text)
{
    return mobiles::isMobile(text);
}

QList<SharedMobile> Members::sharedMobiles() const
{
    // The same cleaned expression is used in the select list, the outer filter, the grouping and
    // the subquery. The subquery keeps cleaned numbers that occur more than once, leaving out the
    // empty one. Ordering by Mobile and then User_ID puts the rows of one number next to each
    // other.
    const QString key = mobiles::cleanedSql(QStringLiteral("User_Mobi"));
    Query q(m_db,
            QStringLiteral("select ") + key
                    + QStringLiteral(" as Mobile, User_Card, User_Name from User_Info where ") + key
                    + QStringLiteral(" in (select ") + key
                    + QStringLiteral(" from User_Info where ") + key
                    + QStringLiteral(" <> '' group by ") + key
                    + QStringLiteral(" having count(*) > 1) order by Mobile, User_ID"));
    q.exec();
    QList<SharedMobile> shared;
    while (q.next()) {
        const QString mobile = q.text(QStringLiteral("Mobile"));
        // A new group starts whenever the number differs from the previous row's. For example,
        // rows with numbers A, A, B give two groups, A with two members and B with one. This
        // relies on the query's ordering.
        if (shared.isEmpty() || shared.last().mobile != mobile)
            shared.append({ mobile, {} });
        shared.last().members.append(
                { q.text(QStringLiteral("User_Card")), q.text(QStringLiteral("User_Name")) });
    }
    return shared;
}

std::optional<MemberCard> Members::byId(qint64 id) const
{
    return first(QStringLiteral("User_ID = :id"), { { QStringLiteral(":id"), id } });
}

std::optional<MemberCard> Members::newestNamed(const QString &fragment) const
{
    const NameCondition condition = nameContains(m_db, fragment);
    // Ordering by descending User_ID makes the highest ID, the newest member, come first.
    return first(condition.sql, condition.bindings, QStringLiteral("User_ID DESC"));
}

qint64 Members::idOfCard(const QString &card) const
{
    return Lookups(m_db).id(LookupKey::MemberByCard, card);
}

namespace {

// Whether the trigram index can narrow a contains-search: it needs a run of three
// characters that are not wildcards.
bool hasTrigram(const QString &fragment)
{
    // run counts the characters since the last wildcard. Low surrogates are skipped, so a
    // character outside the BMP counts once. "ab%c" resets at % and gives false, while "abc" gives
    // true.
    int run = 0;
    for (const QChar c : fragment) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            run = 0;
        } else if (!c.isLowSurrogate() && ++run >= 3) {
            return true;
        }
    }
    return false;
}

// A fragment of exactly two characters without wildcards: the one a trigram
// cannot narrow and a pair of characters can.
bool isBigram(const QString &fragment)
{
    // toUcs4 joins surrogate pairs, so two characters outside the BMP still count as two. A
    // backslash also disqualifies the fragment, as do the wildcards.
    const QList<uint> characters = fragment.toUcs4();
    if (characters.size() != 2)
        return false;
    for (const uint c : characters)
        if (c == '%' || c == '_' || c == '\\')
            return false;
    return true;
}

} // namespace

NameCondition Members::nameContains(const Database &db, const QString &fragment)
{
    const Dialect &d = db.dialect();
    NameCondition condition;
    // This comparison is always part of the condition. The index subqueries that follow only
    // narrow which rows it has to test, so they never change the result.
    condition.sql = QStringLiteral("User_Name ") + d.containsOperator() + QStringLiteral(" :name");
    condition.bindings.append({ QStringLiteral(":name"), d.containsPattern(fragment) });
    // The trigram route is used only on SQLite, and both names are bound to the same pattern. On
    // other engines a fragment of three or more characters gets no extra subquery here.
    if (d.isSqlite() && hasTrigram(fragment)) {
        condition.sql += QStringLiteral(" AND User_ID IN (SELECT rowid FROM VxrMemberName "
                                        "WHERE User_Name LIKE :nameIndexed)");
        condition.bindings.append({ QStringLiteral(":nameIndexed"), d.containsPattern(fragment) });
    } else if (isBigram(fragment)) {
        // SQLite also reads the members whose names are too long for their
        // pairs to be kept (the empty pair).
        condition.sql += d.isSqlite()
                ? QStringLiteral(" AND User_ID IN (SELECT b.User_ID FROM VxrNameBigram b "
                                 "WHERE b.Bigram IN (lower(:pair), ''))")
                : QStringLiteral(" AND User_ID IN (SELECT b.User_ID FROM VxrNameBigram b "
                                 "WHERE b.Bigram = lower(:pair))");
        // The pair is bound as typed and lowered in SQL, so it matches the lowered pairs whatever
        // case was typed.
        condition.bindings.append({ QStringLiteral(":pair"), fragment });
    }
    return condition;
}

} // namespace vxr
