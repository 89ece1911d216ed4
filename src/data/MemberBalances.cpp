/*
 * Changes a member's stored value, points and total spending, and records each change as a
 * User_Ledger row. apply locks the member row with hold and lets add work out the new balances,
 * refuse overdrafts and queue an UPDATE and an INSERT in a StatementBatch. It then runs the batch
 * and has Pending::done check that the update hit one row and read the new ledger ID. A caller
 * already in a transaction can call hold and add itself to put several changes in one batch,
 * calling done on each Pending once the batch has run. openLedger writes an opening row for
 * members without any ledger row.
 */
#include "MemberBalances.h"

#include "Clock.h"
#include "Database.h"
#include "DbError.h"
#include "InputChecks.h"
#include "LoginContext.h"
#include "Query.h"
#include "Refusal.h"
#include "Texts.h"
#include "Transaction.h"

#include <QStringList>

#include <optional>

namespace vxr {

namespace {

// Only the columns that change are written: a balance nobody touched keeps its
// stored form. No statement when nothing changes.
const StatementBatch::Statement *addUpdate(StatementBatch &batch, qint64 memberId,
                                           Money storedValue, Money points, Money spending)
{
    QStringList sets;
    // A zero change stays out of SET, so a sale with no points and no stored value writes only
    // User_MoneyAll.
    if (!storedValue.isZero())
        sets << QStringLiteral("User_ChuZhi = ROUND(COALESCE(User_ChuZhi, 0) + :dv, 4)");
    if (!points.isZero())
        sets << QStringLiteral("User_Num = ROUND(COALESCE(User_Num, 0) + :dp, 4)");
    if (!spending.isZero())
        sets << QStringLiteral("User_MoneyAll = ROUND(COALESCE(User_MoneyAll, 0) + :dm, 4)");
    // A null result lets done skip the row-count check.
    if (sets.isEmpty())
        return nullptr;
    // The addition is the database's, in the statement itself: a balance read
    // earlier is never written back.
    StatementBatch::Statement &q =
            batch.add(QStringLiteral("UPDATE User_Info SET ") + sets.join(QStringLiteral(", "))
                      + QStringLiteral(" WHERE User_ID = :id"));
    // Each value is bound only when its SET clause was added, so placeholders and bindings match.
    if (!storedValue.isZero())
        q.bindMoney(QStringLiteral(":dv"), storedValue);
    if (!points.isZero())
        q.bindMoney(QStringLiteral(":dp"), points);
    if (!spending.isZero())
        q.bindMoney(QStringLiteral(":dm"), spending);
    q.bind(QStringLiteral(":id"), memberId);
    return &q;
}

// The ledger row. The operator's name, when the caller did not bring it, is
// the database's own, looked up in the same statement.
const StatementBatch::Statement *addRow(StatementBatch &batch, const BalanceChange &change,
                                        const LedgerEntry &entry, Money points, const QString &memo,
                                        const Cashier &by)
{
    // LedgerDate is listed and bound only when the cashier carries a valid time.
    const bool stamped = by.at.isValid();
    const bool named = !by.adminName.isEmpty();
    StatementBatch::Statement &q = batch.add(
            QStringLiteral("INSERT INTO User_Ledger (UserID, UserCard, Kind, ChuZhiChange, "
                           "ChuZhiAfter, JifenChange, JifenAfter, JifenShort, SaleID, CashID, "
                           "ReturnID, AdminID, AdminName, StoreID, Memo")
            + (stamped ? QStringLiteral(", LedgerDate") : QString())
            + QStringLiteral(") VALUES (:user, :card, :kind, :dv, :v, :dp, :p, :short, "
                             ":sale, :cash, :ret, :admin, ")
            + (named ? QStringLiteral(":adminName")
                     : QStringLiteral("(SELECT SUBSTR(TRIM(a.Admin_Name), 1, 20) FROM Admin a "
                                      "WHERE a.Admin_ID = :admin)"))
            + QStringLiteral(", :store, :memo") + (stamped ? QStringLiteral(", :at") : QString())
            + QStringLiteral(") RETURNING LedgerID"));
    // :dp gets the points actually applied after any floor, not change.points; :short records the
    // part that could not be taken.
    q.bind(QStringLiteral(":user"), change.memberId)
            .bind(QStringLiteral(":card"), entry.before.card)
            .bind(QStringLiteral(":kind"), change.kind)
            .bindMoney(QStringLiteral(":dv"), change.storedValue)
            .bindMoney(QStringLiteral(":v"), entry.after.storedValue)
            .bindMoney(QStringLiteral(":dp"), points)
            .bindMoney(QStringLiteral(":p"), entry.after.points)
            .bindMoney(QStringLiteral(":short"), entry.pointsShortfall)
            .bind(QStringLiteral(":sale"), change.saleId)
            .bind(QStringLiteral(":cash"), change.cashId)
            .bind(QStringLiteral(":ret"), change.returnId)
            .bind(QStringLiteral(":admin"), by.adminId)
            .bind(QStringLiteral(":store"), by.storeId)
            .bind(QStringLiteral(":memo"), memo);
    if (named)
        q.bind(QStringLiteral(":adminName"),
               storableText(by.adminName, 20, QStringLiteral("操作员")));
    if (stamped)
        q.bindDateTime(QStringLiteral(":at"), by.at);
    return &q;
}

} // namespace

Cashier Cashier::signedIn(const LoginContext &login, const Clock &clock)
{
    Cashier c;
    c.adminId = login.adminId();
    c.adminName = login.MyAdminName.trimmed();
    // toLongLong gives 0 for text that is not a number, such as the placeholder held before login.
    c.storeId = login.MyDianMianID.trimmed().toLongLong();
    c.at = clock.now();
    return c;
}

QString MemberBalances::notEnoughStoredValueMessage()
{
    return QStringLiteral("储值金额不足，不能扣款！");
}

QString MemberBalances::notEnoughPointsMessage()
{
    return QStringLiteral("积分不足，不能扣减！");
}

Balances MemberBalances::hold(qint64 memberId) const
{
    // The row is read with the engine's lock clause, so the balance that add checks cannot change
    // under it before the transaction ends.
    Query q(m_db,
            QStringLiteral("select User_Card, User_ChuZhi, User_Num, User_MoneyAll from User_Info "
                           "where User_ID = :id")
                    + m_db.dialect().forUpdate());
    q.bind(QStringLiteral(":id"), memberId).exec();
    if (!q.next())
        throw Refusal(texts::MemberNotFound);
    Balances b;
    b.card = q.text(QStringLiteral("User_Card"));
    b.storedValue = q.money(QStringLiteral("User_ChuZhi"));
    b.points = q.money(QStringLiteral("User_Num"));
    b.spending = q.money(QStringLiteral("User_MoneyAll"));
    return b;
}

LedgerEntry MemberBalances::apply(const BalanceChange &change, const Cashier &by) const
{
    // Inside a posting's transaction the change joins it rather than opening a
    // savepoint (two round trips): a refusal comes before anything is written,
    // and a failure after a write rolls the caller's whole transaction back.
    std::optional<Transaction> own;
    // Depth 0 means no caller transaction, so apply opens its own; if anything throws, commit is
    // never reached.
    if (m_db.transactionDepth() == 0)
        own.emplace(m_db);
    StatementBatch batch(m_db);
    // hold runs before any statement is queued, so the lock is taken ahead of the writes.
    const Pending pending = add(change, by, hold(change.memberId), batch);
    batch.exec();
    // done comes after exec because row counts and the returned key exist only once the batch has
    // run.
    const LedgerEntry entry = pending.done();
    if (own)
        own->commit();
    return entry;
}

MemberBalances::Pending MemberBalances::add(const BalanceChange &change, const Cashier &by,
                                            const Balances &held, StatementBatch &batch) const
{
    // An overlong memo refuses before any balance is worked out; the limit is 150 characters.
    const QString memo = storableText(change.memo, 150, QStringLiteral("备注"));
    Pending pending;
    LedgerEntry &entry = pending.m_entry;
    entry.before = held;
    const Balances &before = entry.before;

    Money points = change.points;
    // Points 30 and change −50: available 30, wanted 50, taken 30, shortfall 20, so points become
    // −30 and the balance ends at 0. A negative balance offers nothing: points become 0 and the
    // whole request is shortfall.
    if (change.pointsFloorAtZero && points.isNegative()) {
        const Money available = before.points.isNegative() ? Money() : before.points;
        const Money wanted = -points;
        const Money taken = wanted > available ? available : wanted;
        entry.pointsShortfall = wanted - taken;
        points = -taken;
    }

    // Sums beyond what money can hold raise MoneyError with its message.
    entry.after.card = before.card;
    entry.after.storedValue = before.storedValue + change.storedValue;
    entry.after.points = before.points + points;
    entry.after.spending = before.spending + change.spending;
    // Refused only when the change lowers the value and the result is negative: 10 with −15 gives
    // −5 and refuses, while a top-up that leaves it still negative passes.
    if (change.storedValue.isNegative() && entry.after.storedValue.isNegative())
        throw Refusal(notEnoughStoredValueMessage());
    // With the floor, the points taken never exceed what is available, so this fires only without
    // pointsFloorAtZero.
    if (points.isNegative() && entry.after.points.isNegative())
        throw Refusal(notEnoughPointsMessage());

    // Both statements are only queued here; every refusal above comes before either enters the
    // batch.
    pending.m_update =
            addUpdate(batch, change.memberId, change.storedValue, points, change.spending);
    pending.m_insert = addRow(batch, change, entry, points, memo, by);
    return pending;
}

LedgerEntry MemberBalances::Pending::done() const
{
    // An update that touched no row means no member had that ID by then.
    if (m_update && m_update->rowsAffected() != 1)
        throw Refusal(texts::MemberNotFound);
    LedgerEntry entry = m_entry;
    entry.ledgerId = m_insert->returnedKey();
    // A key of 0 is taken as no key returned.
    if (entry.ledgerId == 0)
        throw DbError(QStringLiteral("没有得到新的明细序号。"));
    return entry;
}

void MemberBalances::openLedger(const Database &db, const QString &memo)
{
    // Copies each member's current balances as both the change and the after values; members who
    // already have a ledger row are skipped, so running it again adds nothing for them.
    Query q(db,
            QStringLiteral("INSERT INTO User_Ledger (UserID, UserCard, Kind, ChuZhiChange, "
                           "ChuZhiAfter, JifenChange, JifenAfter, Memo) SELECT u.User_ID, "
                           "u.User_Card, :kind, ROUND(COALESCE(u.User_ChuZhi, 0), 4), "
                           "ROUND(COALESCE(u.User_ChuZhi, 0), 4), ROUND(COALESCE(u.User_Num, 0), "
                           "4), ROUND(COALESCE(u.User_Num, 0), 4), :memo FROM User_Info u WHERE "
                           "NOT EXISTS (SELECT 1 FROM User_Ledger l WHERE l.UserID = u.User_ID)"));
    q.bind(QStringLiteral(":kind"), ledger::Opening).bind(QStringLiteral(":memo"), memo).exec();
}

} // namespace vxr
