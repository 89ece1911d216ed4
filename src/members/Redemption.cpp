/*
 * Checks a redemption as typed in the window, then writes it. checkGoodsValuePoints runs the field
 * checks in a fixed order. cashToAdd and checkRedemption share it: the first gives the cash to
 * fill in, and the second adds the member and cash checks and builds the request.
 * Redemption::redeem repeats the amount checks and returns the earlier result when its posting
 * mark is already in. Otherwise, in one transaction, it holds the member's balances, inserts the
 * User_Cash record, applies the point deduction to the ledger, audits, writes the mark and commits
 * with it.
 */
#include "Redemption.h"

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/MemberBalances.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

// Given both when the typed cash differs from value less points and by redeem's own amount check.
const QString kCashWrong = QStringLiteral("加现金数值不对，请点击加现金输入框，程序自动运算！");

// A typed amount that passed its character check; one that is still no amount
// (a lone point, two points) is refused with the conversion message. Money
// (the value, the cash) is typed to the cent; points are whole.
Money amountOf(const QString &text, RedemptionField field)
{
    // Value and cash are parsed as typed money to the cent, everything else with Money::parse. A
    // failure is refused on the field passed in, and None leaves the focus where it is.
    Money::ParseError why = Money::ParseError::None;
    const bool money = field == RedemptionField::Value || field == RedemptionField::Cash;
    const std::optional<Money> value =
            money ? Money::parseTyped(text, &why) : Money::parse(text, &why);
    if (!value)
        throw RedemptionRefusal(Money::parseMessage(text, why), field);
    return *value;
}

// The cleaned goods and memo with the parsed value and points. Points are held as Money although
// they are whole.
struct Checked
{
    QString goods, memo;
    Money value, points;
};

// Checks 2 to 9: goods, value, points.
Checked checkGoodsValuePoints(const RedemptionEntry &e)
{
    // The order of the checks decides which refusal shows. Goods, value present and numeric, then
    // points present, whole, above 0 and within the current points, then the value parsed, then
    // points no more than value. For example, value 50 with points 60 passes every check but the
    // last.
    Checked c;
    c.goods = cleanTyped(e.goods);
    c.memo = cleanTyped(e.memo);
    const QString value = cleanTyped(e.value);
    const QString points = cleanTyped(e.points);
    if (c.goods.isEmpty())
        throw RedemptionRefusal(QStringLiteral("物品不能为空！"), RedemptionField::Goods);
    if (value.isEmpty())
        throw RedemptionRefusal(QStringLiteral("价值不能为空！"), RedemptionField::Value);
    if (!isNumericText(value))
        throw RedemptionRefusal(QStringLiteral("价值只能输入数字！"), RedemptionField::Value);
    if (points.isEmpty())
        throw RedemptionRefusal(QStringLiteral("所兑积分不能为空！"), RedemptionField::Points);
    if (!isDigitsText(points))
        throw RedemptionRefusal(QStringLiteral("所兑积分必须是整数！"), RedemptionField::Points);
    c.points = amountOf(points, RedemptionField::Points);
    if (c.points <= Money())
        throw RedemptionRefusal(QStringLiteral("所兑积分必须是大于0的正整数！"),
                                RedemptionField::Points);
    // The current-points label is parsed with field None, so a label that does not parse refuses
    // without moving the focus.
    if (c.points > amountOf(cleanTyped(e.currentPoints), RedemptionField::None))
        throw RedemptionRefusal(QStringLiteral("所兑积分不能大于当前积分！"),
                                RedemptionField::Points);
    c.value = amountOf(value, RedemptionField::Value);
    if (c.points > c.value)
        throw RedemptionRefusal(QStringLiteral("所兑积分不能大于价值！"), RedemptionField::Points);
    return c;
}

} // namespace

bool mayRedeem(Money points, int threshold)
{
    // The comparison is strict after half-even rounding. With threshold 100, 100.5 rounds to 100
    // and is refused, while 101 passes.
    return points.roundedHalfEven() > threshold;
}

QString notEnoughPointsMessage(int threshold)
{
    // For example, threshold 100 gives "积分不够100分，不能兑分！".
    return QStringLiteral("积分不够") + QString::number(threshold)
            + QStringLiteral("分，不能兑分！");
}

Money cashToAdd(const RedemptionEntry &entry)
{
    const Checked c = checkGoodsValuePoints(entry);
    // Never negative, since points above value are refused. For example, value 50 and points 30
    // give 20.
    return c.value - c.points;
}

RedemptionRequest checkRedemption(const RedemptionEntry &entry)
{
    // A card label of blanks counts as no member admitted.
    if (entry.memberCard.trimmed().isEmpty())
        throw RedemptionRefusal(QStringLiteral("请先刷卡！"), RedemptionField::None);
    const Checked c = checkGoodsValuePoints(entry);
    const QString cash = cleanTyped(entry.cash);
    if (cash.isEmpty())
        throw RedemptionRefusal(QStringLiteral("加现金不能为空！"), RedemptionField::Cash);
    if (!isNumericText(cash))
        throw RedemptionRefusal(QStringLiteral("加现金必须是数字！"), RedemptionField::Cash);
    const Money cashValue = amountOf(cash, RedemptionField::Cash);
    // The typed cash must equal value less points exactly. For value 50 and points 30, "20" passes
    // and "20.01" is refused.
    if (cashValue != c.value - c.points)
        throw RedemptionRefusal(kCashWrong, RedemptionField::None);

    RedemptionRequest r;
    r.goods = c.goods;
    r.value = c.value;
    r.points = c.points;
    r.cash = cashValue;
    r.memo = c.memo;
    return r;
}

RedemptionResult Redemption::redeem(const RedemptionRequest &request, const Cashier &by) const
{
    // These guards repeat the window's checks for callers that build a request themselves.
    if (request.memberId <= 0)
        throw Refusal(texts::MemberNotFound);
    if (request.points <= Money())
        throw Refusal(QStringLiteral("所兑积分必须是大于0的正整数！"));
    if (request.value.isNegative() || request.cash.isNegative()
        || request.cash != request.value - request.points)
        throw Refusal(kCashWrong);
    // In already, though the answer to its commit was lost: that one, not a second.
    if (const std::optional<qint64> made = request.mark.posted(m_db))
        return alreadyMade(*made);
    RedemptionRequest stored = request;
    // Texts are cut to their column widths only after the mark check, so a retry writes nothing.
    stored.card = storableText(request.card, 18, QStringLiteral("卡号"));
    stored.name = storableText(request.name, 20, QStringLiteral("姓名"));
    stored.goods = storableText(request.goods, 100, QStringLiteral("物品"));
    stored.memo = storableText(request.memo, 150, QStringLiteral("备注"));
    stored.admin = storableText(request.admin, 50, QStringLiteral("操作员"));

    Transaction tx(m_db);
    const MemberBalances balances(m_db);
    RedemptionResult result;
    // The member's row is held until the commit: no other till changes these
    // points meanwhile, so the balances recorded are the real ones.
    result.pointsBefore = balances.hold(stored.memberId).points;
    // The check is repeated against the held balance, since the points the window checked may be
    // stale.
    if (stored.points > result.pointsBefore)
        throw Refusal(QStringLiteral("该会员现在只有%1积分（可能刚在别的收银机上用过），所兑积分不"
                                     "能大于当前积分！请重新刷卡。")
                              .arg(result.pointsBefore.toGeneralText()));
    result.pointsAfter = result.pointsBefore - stored.points;
    result.cashId = insertRecord(stored, result);

    // A cashier without a name takes the request's operator, so the ledger row names someone.
    Cashier cashier = by;
    if (cashier.adminName.isEmpty())
        cashier.adminName = stored.admin;
    BalanceChange change;
    change.memberId = stored.memberId;
    change.kind = ledger::Redemption;
    change.points = -stored.points;
    change.cashId = result.cashId;
    change.memo = stored.goods;
    const LedgerEntry entry = balances.apply(change, cashier);
    AuditTrail(m_db).record(audit::Redemption, entry.after.card,
                            AuditChanges()
                                    .note(QStringLiteral("物品"), stored.goods)
                                    .note(QStringLiteral("积分"), stored.points.toGeneralText())
                                    .note(QStringLiteral("加现金"), stored.cash.toGeneralText()));
    // The mark is written inside the transaction and handed to commit, so it is stored together
    // with the record it points to.
    request.mark.write(m_db, result.cashId);
    tx.commit(request.mark);
    return result;
}

RedemptionResult Redemption::alreadyMade(qint64 cashId) const
{
    // Rebuilds the result from the stored record. If the record is not found, only cashId is set
    // and both point figures stay at their defaults.
    Query q(m_db,
            QStringLiteral("SELECT CashNumOld, CashNumNew FROM User_Cash WHERE CashID = :id"));
    q.bind(QStringLiteral(":id"), cashId).exec();
    RedemptionResult result;
    result.cashId = cashId;
    if (q.next()) {
        result.pointsBefore = q.money(QStringLiteral("CashNumOld"));
        result.pointsAfter = q.money(QStringLiteral("CashNumNew"));
    }
    return result;
}

qint64 Redemption::insertRecord(const RedemptionRequest &r, const RedemptionResult &points) const
{
    // The before and after points come from the result that redeem worked out under the hold.
    Query record(m_db,
                 QStringLiteral("INSERT INTO User_Cash (UserID, UserCard, UserName, CashProName, "
                                "CashProPrice, CashNum, CashNumOld, CashNumNew, CashAddMoney, "
                                "CashOther, CashAdmin) VALUES (:user, :card, :name, :goods, "
                                ":value, :points, :old, :new, :cash, :memo, :admin) RETURNING "
                                "CashID"));
    record.bind(QStringLiteral(":user"), r.memberId)
            .bind(QStringLiteral(":card"), r.card)
            .bind(QStringLiteral(":name"), r.name)
            .bind(QStringLiteral(":goods"), r.goods)
            .bindMoney(QStringLiteral(":value"), r.value)
            .bindMoney(QStringLiteral(":points"), r.points)
            .bindMoney(QStringLiteral(":old"), points.pointsBefore)
            .bindMoney(QStringLiteral(":new"), points.pointsAfter)
            .bindMoney(QStringLiteral(":cash"), r.cash)
            .bind(QStringLiteral(":memo"), r.memo)
            .bind(QStringLiteral(":admin"), r.admin)
            .exec();
    // RETURNING should give the new CashID. A missing row is raised as a DbError.
    if (!record.next())
        throw DbError(QStringLiteral("没有得到新的兑分序号。"));
    return record.integer(QStringLiteral("CashID"));
}

void Redemption::showHistory(PagedQueryModel &model, qint64 memberId) const
{
    const QString columns = QStringLiteral("Select CashID as 序号,UserCard as 卡号,UserName as "
                                           "姓名,CashProName as 产品名,CashProPrice as 价值,")
            + QStringLiteral(" CashNum as 兑分,CashAddMoney as 加现金,CashNumOld as 兑前积分,"
                             "CashNumNew as 兑后积分,CashAdmin as 操作员,")
            + QStringLiteral("CashDate as 时间,CashOther as 备注 from User_Cash ");
    const PagedQueryModel::Order newestFirst { { QStringLiteral("序号") }, true };
    // 0 selects no member, so no WHERE is added and the history covers every member.
    if (memberId == 0)
        model.setOrderedQuery(m_db, columns, newestFirst);
    else
        model.setOrderedQuery(m_db, columns + QStringLiteral(" where UserID=:id"), newestFirst,
                              { { QStringLiteral(":id"), memberId } });
}

} // namespace vxr
