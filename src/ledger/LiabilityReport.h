#pragma once

#include "data/Money.h"
#include "till/Tenders.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vxr {

class Database;

// The ledger's changes of one balance over a range, summed by what caused them.
// Each sum keeps its sign: a card payment lowers the stored value, a top-up
// raises it.
struct LedgerSums
{
    Money topUps; // 充值
    Money sales; // 消费 and 零售: paid from the card, or points earned
    Money redemptions; // 兑分
    Money returns; // 退货: refunds to the card, or points taken back
    Money writeOffs; // 销户: what a deleted member's card still held
    Money other; // opening rows and anything else

    void add(const QString &kind, Money change);
    Money total() const;
};

// The sums of one day or of one operator.
struct LedgerGroup
{
    QString label;
    LedgerSums storedValue, points;
};

// What the shop owes its members over a range of days: the stored value and
// the points owed at its start, what changed them, and what is owed at its end.
struct Liability
{
    Money storedValueAtStart, pointsAtStart;
    LedgerSums storedValue, points;
    QList<LedgerGroup> byDay; // oldest first
    QList<LedgerGroup> byOperator; // by operator ID
    // The range's top-ups by the tender they were paid with, in list order.
    QList<TenderAmount> topUpsByTender;

    Money storedValueAtEnd() const { return storedValueAtStart + storedValue.total(); }
    Money pointsAtEnd() const { return pointsAtStart + points.total(); }
};

// A member whose balances differ from the sum of the member's ledger rows: a
// balance changed by another program, or by hand in the database.
struct BalanceMismatch
{
    qint64 memberId = 0;
    QString card, name;
    Money storedValue, storedValueInLedger;
    Money points, pointsInLedger;
};

// The liability report over the ledger: from 00:00 of the first day to 00:00 of
// the day after the last; a first day after the last gives an empty range.
class LiabilityReport
{
public:
    explicit LiabilityReport(const Database &db) : m_db(db) { }

    // Throws DbError.
    Liability liability(const QDate &from, const QDate &to) const;
    // Every member whose balances disagree with the ledger, by member ID.
    QList<BalanceMismatch> mismatches() const;
    // What the members' rows hold now, summed over every member.
    Money storedValueHeld() const;
    Money pointsHeld() const;

private:
    Money held(const char *column) const;

    const Database &m_db;
};

} // namespace vxr
