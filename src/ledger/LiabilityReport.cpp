/*
 * Builds the stored value and points liability from User_Ledger and finds members whose balances
 * disagree with it. liability sums every change before the range as the opening figures, then
 * reads the range's rows in LedgerID order, adding each by kind to the totals and to its day's and
 * operator's groups; top-ups by tender come from Tenders. mismatches and the held sums read
 * User_Info balances.
 */
#include "LiabilityReport.h"

#include "data/Database.h"
#include "data/MemberBalances.h"
#include "data/Query.h"

#include <QDateTime>

#include <map>

namespace vxr {

namespace {

QDateTime startOf(const QDate &day)
{
    // Ranges run from midnight to midnight, so a day is [that day 00:00, the next day 00:00).
    return QDateTime(day, QTime(0, 0));
}

// Rows are taken in groups kept in key order, each labelled as it first appears.
template<class Key>
LedgerGroup &groupOf(std::map<Key, LedgerGroup> &groups, const Key &key, const QString &label)
{
    // The label comes from the first row of a key; later rows of the same operator under another
    // name keep that first label.
    auto it = groups.find(key);
    if (it == groups.end())
        it = groups.emplace(key, LedgerGroup { label, {}, {} }).first;
    return it->second;
}

template<class Key>
QList<LedgerGroup> listOf(const std::map<Key, LedgerGroup> &groups)
{
    QList<LedgerGroup> list;
    // A std::map iterates in key order: days from oldest, operators by ascending AdminID.
    for (const auto &[key, group] : groups)
        list.append(group);
    return list;
}

} // namespace

void LedgerSums::add(const QString &kind, Money change)
{
    // Sale and RetailSale both count as sales; any other kind lands in other, so total() is the
    // sum of every change added.
    if (kind == ledger::TopUp)
        topUps += change;
    else if (kind == ledger::Sale || kind == ledger::RetailSale)
        sales += change;
    else if (kind == ledger::Redemption)
        redemptions += change;
    else if (kind == ledger::Return)
        returns += change;
    else if (kind == ledger::WriteOff)
        writeOffs += change;
    else
        other += change;
}

Money LedgerSums::total() const
{
    return topUps + sales + redemptions + returns + writeOffs + other;
}

Liability LiabilityReport::liability(const QDate &from, const QDate &to) const
{
    const QDateTime start = startOf(from);
    // The end is exclusive: 1 to 31 March gives an end of 1 April 00:00.
    const QDateTime end = startOf(to.addDays(1));
    Liability report;
    {
        Query before(m_db,
                     QStringLiteral("select SUM(ChuZhiChange) as v, SUM(JifenChange) as p from "
                                    "User_Ledger where LedgerDate < :from"));
        before.bindDateTime(QStringLiteral(":from"), start).exec();
        // If the query yields no row, the report keeps its default opening values.
        if (before.next()) {
            report.storedValueAtStart = before.money(QStringLiteral("v"));
            report.pointsAtStart = before.money(QStringLiteral("p"));
        }
    }

    // Each row is added up exactly here, so both engines give the same sums.
    Query rows(m_db,
               QStringLiteral("select LedgerDate, Kind, AdminID, AdminName, ChuZhiChange, "
                              "JifenChange from User_Ledger where LedgerDate >= :from and "
                              "LedgerDate < :to order by LedgerID"));
    rows.bindDateTime(QStringLiteral(":from"), start)
            .bindDateTime(QStringLiteral(":to"), end)
            .exec();
    std::map<QDate, LedgerGroup> days;
    std::map<qint64, LedgerGroup> operators;
    while (rows.next()) {
        const QString kind = rows.text(QStringLiteral("Kind"));
        const Money storedValue = rows.money(QStringLiteral("ChuZhiChange"));
        const Money points = rows.money(QStringLiteral("JifenChange"));
        const QDate day = rows.dateTime(QStringLiteral("LedgerDate")).date();
        const qint64 adminId = rows.integer(QStringLiteral("AdminID"));
        const QString name = rows.text(QStringLiteral("AdminName"));

        report.storedValue.add(kind, storedValue);
        report.points.add(kind, points);
        // Each row is added to both its day's group and its operator's; operators are keyed by
        // AdminID, and an empty name is labelled （无）.
        for (LedgerGroup *group :
             { &groupOf(days, day, day.toString(QStringLiteral("yyyy-MM-dd"))),
               &groupOf(operators, adminId, name.isEmpty() ? QStringLiteral("（无）") : name) }) {
            group->storedValue.add(kind, storedValue);
            group->points.add(kind, points);
        }
    }
    report.byDay = listOf(days);
    report.byOperator = listOf(operators);
    // Only tenders with nonzero top-ups are listed, with the third field left empty.
    for (const TenderTakings &t : Tenders(m_db).takings(start, end))
        if (!t.topUps.isZero())
            report.topUpsByTender.append({ t.tender, t.topUps, {} });
    return report;
}

QList<BalanceMismatch> LiabilityReport::mismatches() const
{
    // Differences below a ten-thousandth are the file engine's floating point.
    Query q(m_db,
            QStringLiteral("select u.User_ID, u.User_Card, u.User_Name, "
                           "COALESCE(u.User_ChuZhi, 0) as v, COALESCE(l.v, 0) as lv, "
                           "COALESCE(u.User_Num, 0) as p, COALESCE(l.p, 0) as lp "
                           "from User_Info u left join (select UserID, SUM(ChuZhiChange) as v, "
                           "SUM(JifenChange) as p from User_Ledger group by UserID) l "
                           "on l.UserID = u.User_ID "
                           "where ABS(COALESCE(u.User_ChuZhi, 0) - COALESCE(l.v, 0)) > 0.00005 "
                           "or ABS(COALESCE(u.User_Num, 0) - COALESCE(l.p, 0)) > 0.00005 "
                           "order by u.User_ID"));
    // Members without ledger rows compare against 0, so a nonzero balance with no ledger is
    // listed; a difference of 0.00004 is not, while 0.0001 is.
    q.exec();
    QList<BalanceMismatch> list;
    while (q.next()) {
        BalanceMismatch m;
        m.memberId = q.integer(QStringLiteral("User_ID"));
        m.card = q.text(QStringLiteral("User_Card"));
        m.name = q.text(QStringLiteral("User_Name"));
        m.storedValue = q.money(QStringLiteral("v"));
        m.storedValueInLedger = q.money(QStringLiteral("lv"));
        m.points = q.money(QStringLiteral("p"));
        m.pointsInLedger = q.money(QStringLiteral("lp"));
        list.append(m);
    }
    return list;
}

Money LiabilityReport::held(const char *column) const
{
    // The column is pasted into the SQL text; both callers here pass fixed column names.
    Query q(m_db, QStringLiteral("select SUM(%1) as v from User_Info").arg(QLatin1String(column)));
    q.exec();
    // With no row the result is a default Money.
    return q.next() ? q.money(QStringLiteral("v")) : Money();
}

Money LiabilityReport::storedValueHeld() const
{
    return held("User_ChuZhi");
}

Money LiabilityReport::pointsHeld() const
{
    return held("User_Num");
}

} // namespace vxr
