#pragma once

#include "Money.h"
#include "StatementBatch.h"

#include <QDateTime>
#include <QString>

namespace vxr {

class Clock;
class Database;
struct LoginContext;

// The kinds of change as the ledger's Kind column holds them.
namespace ledger {
inline const QString Opening = QStringLiteral("期初");
inline const QString TopUp = QStringLiteral("充值");
inline const QString Sale = QStringLiteral("消费");
inline const QString RetailSale = QStringLiteral("零售");
inline const QString Redemption = QStringLiteral("兑分");
inline const QString Return = QStringLiteral("退货");
inline const QString WriteOff = QStringLiteral("销户");
} // namespace ledger

// Who changes a balance, at which store and when; every ledger row records it.
struct Cashier
{
    int adminId = 0;
    QString adminName; // looked up by adminId when empty
    qint64 storeId = 0;
    QDateTime at; // the database's own "now" when not set

    // The operator signed in at this till, its store, and the clock's now.
    static Cashier signedIn(const LoginContext &login, const Clock &clock);
};

// A member's balances as they stand in the member's row.
struct Balances
{
    QString card;
    Money storedValue, points, spending;
};

// One change of a member's balances; amounts are added (negative lowers).
struct BalanceChange
{
    qint64 memberId = 0;
    QString kind; // one of ledger::
    Money storedValue, points, spending;
    // Points are lowered at most to zero; what could not be taken is recorded
    // as the shortfall instead of being refused.
    bool pointsFloorAtZero = false;
    // What the change belongs to.
    qint64 saleId = 0, cashId = 0, returnId = 0;
    QString memo;
};

// The ledger row written for a change.
struct LedgerEntry
{
    qint64 ledgerId = 0;
    Balances before, after;
    Money pointsShortfall;
};

// The one place where a member's stored value, points and spending change.
// Each change writes its ledger row (User_Ledger) in the same transaction, so
// the ledger and the balances never disagree; ledger rows are never changed.
class MemberBalances
{
public:
    explicit MemberBalances(const Database &db) : m_db(db) { }

    // Takes the member's row until the surrounding transaction ends (no other
    // till changes it meanwhile) and reads it. Refuses a member that is gone.
    Balances hold(qint64 memberId) const;

    // Changes the balances and writes the ledger row, in one transaction (a
    // savepoint inside the caller's). Refuses, writing nothing, a member that
    // is gone, a stored value or points that would go below zero, and a balance
    // beyond what money can hold.
    LedgerEntry apply(const BalanceChange &change, const Cashier &by = {}) const;

    // A change of a member whose row the caller holds already (hold() in the
    // surrounding transaction), from the balances that read: refuses as apply()
    // does before anything is added, then adds the balances' update and the
    // ledger row to the caller's batch, to go to the database with the
    // posting's other writes. Once the batch ran, done() gives the ledger row.
    class Pending
    {
    public:
        // Raises Refusal when the member's row was not there to change.
        LedgerEntry done() const;

    private:
        friend class MemberBalances;
        LedgerEntry m_entry;
        const StatementBatch::Statement *m_update = nullptr;
        const StatementBatch::Statement *m_insert = nullptr;
    };
    Pending add(const BalanceChange &change, const Cashier &by, const Balances &held,
                StatementBatch &batch) const;

    // One opening row for every member that has no ledger row yet, with the
    // balances the member has now.
    static void openLedger(const Database &db, const QString &memo);

    static QString notEnoughStoredValueMessage();
    static QString notEnoughPointsMessage();

private:
    const Database &m_db;
};

} // namespace vxr
