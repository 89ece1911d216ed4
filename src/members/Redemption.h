#pragma once

#include "data/FieldRefusal.h"
#include "data/MemberBalances.h"
#include "data/Money.h"
#include "data/PostingMark.h"

#include <QString>

namespace vxr {

class Database;
class PagedQueryModel;

// A redemption as the window holds it, texts as they stand.
struct RedemptionEntry
{
    QString memberCard; // the admitted member's card label; empty when none
    QString currentPoints; // the member's points label
    QString goods, value, points, cash, memo;
};

// Where a refused redemption sends the operator; None leaves the focus.
enum class RedemptionField { None, Goods, Value, Points, Cash };
using RedemptionRefusal = FieldRefusal<RedemptionField>;

// One redemption to write.
struct RedemptionRequest
{
    qint64 memberId = 0;
    QString card, name; // the member's card and name at the time
    QString goods;
    Money value, points, cash;
    QString memo;
    QString admin; // the signed-in operator's name
    // The same redemption tried again (its answer was lost) carries the same mark.
    PostingMark mark;
};

struct RedemptionResult
{
    qint64 cashId = 0;
    Money pointsBefore, pointsAfter;
};

// A member may redeem only with more points than the shop's threshold; the
// points count as a whole number, halves to the even neighbour.
bool mayRedeem(Money points, int threshold);
QString notEnoughPointsMessage(int threshold);

// The cash the member adds: the value less the points, after the checks of the
// goods, value and points in their order. Raises RedemptionRefusal at the first
// that fails, also for a value that passes the numeric check but is no amount.
Money cashToAdd(const RedemptionEntry &entry);
// Every check of confirming, in order: a member admitted, the checks above, then
// the cash given and equal to value less points. Returns what to write (the
// member, card, name and operator are left to the caller).
RedemptionRequest checkRedemption(const RedemptionEntry &entry);

// Points redemption: the record and the deduction, together or not at all.
class Redemption
{
public:
    explicit Redemption(const Database &db) : m_db(db) { }

    // In one transaction: the User_Cash record with the member's points before
    // and after, then the points deducted with their ledger row. Refuses
    // (writing nothing) a member that is gone, amounts that do not add up,
    // over-long texts, and more points than the member has now — another till
    // may have used some since the member was looked up. A redemption whose mark
    // is in already is not made again: its record's points are returned.
    RedemptionResult redeem(const RedemptionRequest &request, const Cashier &by = {}) const;

    // The redemption history, newest first: every member's (0) or one member's.
    void showHistory(PagedQueryModel &model, qint64 memberId) const;

private:
    RedemptionResult alreadyMade(qint64 cashId) const;
    // Finished before the commit: SQLite will not commit past a statement still open.
    qint64 insertRecord(const RedemptionRequest &request, const RedemptionResult &points) const;

    const Database &m_db;
};

} // namespace vxr
