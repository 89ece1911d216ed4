/*
 * Loads a posted sale with what earlier returns took back of it, plans what a request returns and
 * refunds, and posts that return. plan is static and has no database access, so the form's preview
 * and the posting share it. post first looks for the request's mark, then runs postOnce under
 * retryOnConflict. postOnce rereads the sale with its row held, plans again and writes, in one
 * transaction, the return header and its lines, article counters and stock, tender rows, the
 * member's ledger change, the audit entry and the mark. Rereading under the hold is what makes a
 * concurrent return from another till count against the pieces still returnable.
 */
#include "SaleReturns.h"

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/NumberText.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RetryOnConflict.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "till/ArticleCounters.h"
#include "till/BarcodeStock.h"
#include "till/SaleRecords.h"

#include <QMap>

#include <algorithm>
#include <limits>

namespace vxr {

namespace {

// The serial printed on a receipt: this prefix, then the sale number in eight digits.
const QString kSerialPrefix = QStringLiteral("2008");
constexpr int kSerialDigits = 8;

} // namespace

// For example, a card that paid 30 with 20 refunded so far gives 10; should the refunds ever
// exceed the payment, the result is zero rather than negative.
Money ReturnableSale::cardRefundable() const
{
    const Money left = cardPaid - cardRefunded;
    return left.isNegative() ? Money() : left;
}

QString SaleReturns::nothingToReturnMessage()
{
    return QStringLiteral("请输入退货数量！");
}

QString SaleReturns::tooManyMessage(const QString &line, qint64 returnable)
{
    return QStringLiteral("【%1】最多还能退%2件，不能多退！").arg(line).arg(returnable);
}

// Only digit strings of at most 18 characters are accepted, so toLongLong always fits a qint64.
// "200800001234" has 12 characters and starts with the prefix, so it gives 1234. "1234" gives
// 1234, and so does "2008123", read as a plain number of 7 digits.
std::optional<qint64> SaleReturns::saleIdOf(const QString &serialOrNumber)
{
    const QString text = serialOrNumber.trimmed();
    if (text.isEmpty() || !isDigitsText(text) || text.size() > 18)
        return std::nullopt;
    // Any 12-digit text starting with "2008" is read as a serial, never as a plain sale number.
    if (text.size() == kSerialPrefix.size() + kSerialDigits && text.startsWith(kSerialPrefix))
        return text.mid(kSerialPrefix.size()).toLongLong();
    return text.toLongLong();
}

ReturnableSale SaleReturns::load(qint64 saleId) const
{
    return read(saleId, false);
}

ReturnableSale SaleReturns::read(qint64 saleId, bool hold) const
{
    // Held, the sale's row makes a second till returning from the same sale
    // wait until this return is committed, and then count it.
    const PostedSale posted = SaleRecords(m_db).read(
            saleId, hold ? SaleRecords::Lock::Hold : SaleRecords::Lock::None);
    // A sale that does not exist is refused before anything else is read.
    if (!posted.found)
        throw Refusal(texts::SaleNotFound);
    ReturnableSale sale;
    sale.saleId = saleId;
    sale.amount = posted.amount;
    sale.saleDate = posted.soldAt;
    sale.cardPaid = posted.cardPaid;
    // A member deleted since has no card to refund to.
    if (posted.memberId > 0 && posted.member) {
        sale.memberId = posted.memberId;
        sale.memberCard = posted.member->card;
        sale.memberName = posted.member->name;
    }
    {
        // Totals of every earlier return of this sale; together with cardPaid they set
        // cardRefundable.
        Query q(m_db,
                QStringLiteral("select SUM(CardRefund) as c, SUM(CashRefund) as m from S_Return "
                               "where SaleID = :id"));
        q.bind(QStringLiteral(":id"), saleId).exec();
        if (q.next()) {
            sale.cardRefunded = q.money(QStringLiteral("c"));
            sale.cashRefunded = q.money(QStringLiteral("m"));
        }
    }
    QMap<qint64, qint64> returned;
    {
        // Joined through S_SaleDetail so that only lines of this sale are counted, giving the
        // pieces already returned per line. A line never returned has no row and reads as 0
        // through returned.value below.
        Query q(m_db,
                QStringLiteral("select r.SaleDetailID, SUM(r.ProShuliang) as n from "
                               "S_ReturnDetail r join S_SaleDetail d on d.SaleDetailID = "
                               "r.SaleDetailID where d.SaleID = :id group by r.SaleDetailID"));
        q.bind(QStringLiteral(":id"), saleId).exec();
        while (q.next())
            returned.insert(q.integer(QStringLiteral("SaleDetailID")),
                            q.integer(QStringLiteral("n")));
    }
    // Only tenders of kind Other are kept here. The member's card is bounded by cardRefundable,
    // and cash takes whatever is left in plan.
    for (const TenderAmount &kept : Tenders(m_db).keptOfSale(saleId))
        if (kept.tender.kind == TenderKind::Other)
            sale.otherKept.append(kept);
    for (const SaleLine &l : posted.lines) {
        ReturnableLine line;
        line.saleDetailId = l.saleDetailId;
        line.name = l.name;
        line.salePrice = l.salePrice;
        line.points = l.points;
        line.sold = l.quantity;
        line.returned = returned.value(l.saleDetailId);
        line.barcodeId = l.barcodeId;
        sale.lines.append(line);
    }
    return sale;
}

namespace {

// The pieces of each line, however the request lists them.
QMap<qint64, qint64> piecesByLine(const ReturnRequest &request)
{
    // Merges repeated entries for one line and drops zeros: {(7,2), (7,3), (9,0)} gives {7: 5}. A
    // request whose counts are all zero ends as nothing to return.
    QMap<qint64, qint64> pieces;
    for (const auto &[line, count] : request.pieces) {
        if (count < 0)
            throw Refusal(QStringLiteral("退货数量不能是负数！"));
        // The bound is checked before adding, written as a subtraction so that the check itself
        // cannot overflow. The running sum per line stays within qint32.
        if (count > std::numeric_limits<qint32>::max()
            || pieces.value(line) > std::numeric_limits<qint32>::max() - count)
            throw Refusal(QStringLiteral("退货数量太大！"));
        if (count > 0)
            pieces[line] += count;
    }
    if (pieces.isEmpty())
        throw Refusal(SaleReturns::nothingToReturnMessage());
    return pieces;
}

// A linear search over the sale's lines. An ID from another sale, or an unknown one, is refused.
const ReturnableLine &lineOf(const ReturnableSale &sale, qint64 saleDetailId)
{
    const auto line =
            std::find_if(sale.lines.cbegin(), sale.lines.cend(),
                         [&](const ReturnableLine &l) { return l.saleDetailId == saleDetailId; });
    if (line == sale.lines.cend())
        throw Refusal(QStringLiteral("要退的商品不是这笔销售的！"));
    return *line;
}

} // namespace

// The totals accumulate per line. Returning 3 pieces of a line priced 10 with 2 points each adds
// 30 to amount, 6 to points and 3 to pieces. The amount is then split between the refund channels.
ReturnResult SaleReturns::plan(const ReturnableSale &sale, const ReturnRequest &request)
{
    const QMap<qint64, qint64> pieces = piecesByLine(request);
    ReturnResult result;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        const ReturnableLine &line = lineOf(sale, it.key());
        if (it.value() > line.returnable())
            throw Refusal(tooManyMessage(line.name, line.returnable()));
        result.amount += line.salePrice.times(it.value());
        result.points += Money::fromWhole(line.points).times(it.value());
        result.pieces += it.value();
    }
    // Back to the card what the sale took from it, at most; then to the other
    // tenders it was paid with (a phone payment back to the phone); the rest
    // in cash.
    Money rest = result.amount;
    if (!request.allCash) {
        if (sale.memberId > 0)
            result.toCard = qMin(rest, sale.cardRefundable());
        rest -= result.toCard;
        for (const TenderAmount &kept : sale.otherKept) {
            const Money back = qMin(rest, kept.amount);
            // Skips a tender that holds nothing, and every tender once rest reaches zero, so no
            // zero rows are planned.
            if (back <= Money())
                continue;
            result.toOthers.append({ kept.tender, back, kept.reference });
            rest -= back;
        }
    }
    result.inCash = rest;
    return result;
}

ReturnResult SaleReturns::post(const ReturnRequest &request, const Cashier &by) const
{
    // Prepared once, outside the retry, so every attempt writes the same reason.
    const QString reason = storableText(request.reason, 100, QStringLiteral("退货原因"));
    // In already, though the answer to its commit was lost: that return, not a second.
    if (const std::optional<qint64> made = request.mark.posted(m_db))
        return posted(*made);
    return retryOnConflict(m_db, [&] { return postOnce(request, reason, by); });
}

ReturnResult SaleReturns::posted(qint64 returnId) const
{
    // The shortfall is summed from the member ledger rows written for this return.
    Query q(m_db,
            QStringLiteral("SELECT r.PriceAll, r.CardRefund, r.CashRefund, r.JifenAll, r.NumAll, "
                           "(SELECT COALESCE(SUM(l.JifenShort), 0) FROM User_Ledger l WHERE "
                           "l.ReturnID = r.ReturnID) AS Short FROM S_Return r WHERE r.ReturnID = "
                           ":id"));
    q.bind(QStringLiteral(":id"), returnId).exec();
    ReturnResult result;
    // An unknown ID gives a result with returnId 0; the form treats that as nothing posted.
    if (!q.next())
        return result;
    result.returnId = returnId;
    result.amount = q.money(QStringLiteral("PriceAll"));
    result.toCard = q.money(QStringLiteral("CardRefund"));
    result.inCash = q.money(QStringLiteral("CashRefund"));
    result.points = q.money(QStringLiteral("JifenAll"));
    result.pieces = q.integer(QStringLiteral("NumAll"));
    result.pointsShortfall = q.money(QStringLiteral("Short"));
    return result;
}

ReturnResult SaleReturns::postOnce(const ReturnRequest &request, const QString &reason,
                                   const Cashier &by) const
{
    // All rows below are written inside this transaction, which is committed only at the end,
    // together with the mark.
    Transaction tx(m_db);
    // Planned on the sale as it is now, held: what another till returned
    // meanwhile is counted.
    const ReturnableSale sale = read(request.saleId, true);
    // Planned again on the held sale, so the pieces are checked against returns committed by other
    // tills.
    ReturnResult result = plan(sale, request);
    // The member's row before any article's, as every posting takes them.
    const MemberBalances balances(m_db);
    if (sale.memberId > 0)
        balances.hold(sale.memberId);
    // The header is inserted first because the detail, stock, tender, ledger and mark rows all
    // carry its ReturnID.
    result.returnId = insertReturn(sale, result, reason, by);
    // The same map that plan validated just above, rebuilt so the lines can be written in its
    // order.
    const QMap<qint64, qint64> pieces = piecesByLine(request);
    QList<ArticleMove> moves;
    QList<StockMove> back;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        const ReturnableLine &line = lineOf(sale, it.key());
        const qint64 count = it.value();
        Query q(m_db,
                QStringLiteral("INSERT INTO S_ReturnDetail (ReturnID, SaleID, SaleDetailID, "
                               "ProName, ProSalePrice, ProJifen, ProShuliang, FTiaoID) VALUES "
                               "(:ret, :sale, :line, :name, :price, :points, :qty, :tiao)"));
        q.bind(QStringLiteral(":ret"), result.returnId)
                .bind(QStringLiteral(":sale"), sale.saleId)
                .bind(QStringLiteral(":line"), line.saleDetailId)
                .bind(QStringLiteral(":name"), line.name)
                .bindMoney(QStringLiteral(":price"), line.salePrice)
                .bind(QStringLiteral(":points"), line.points)
                .bind(QStringLiteral(":qty"), count)
                .bind(QStringLiteral(":tiao"), line.barcodeId)
                .exec();
        // Only lines with a barcode move article counters and stock.
        if (line.barcodeId > 0) {
            // 3 pieces at 10 move the counters by -3 and -30, and stock goes back up by 3.
            moves.append({ line.barcodeId, -count, -line.salePrice.times(count) });
            back.append({ line.barcodeId, count });
        }
    }
    moveArticleCounters(m_db, moves);
    moveBarcodeStock(
            m_db, back,
            { stockmove::Return, result.returnId, by.adminId, by.adminName, by.at, reason });

    const Tenders tenders(m_db);
    QList<TenderAmount> paidBack;
    // Paid-back tenders are written as negative amounts, in the order card, other tenders, cash. A
    // zero card or cash part gets no row.
    if (!result.toCard.isZero())
        paidBack.append({ tenders.storedValue(), -result.toCard, {} });
    for (const TenderAmount &back : result.toOthers)
        paidBack.append({ back.tender, -back.amount, back.reference });
    if (!result.inCash.isZero())
        paidBack.append({ tenders.cash(), -result.inCash, {} });
    tenders.write(
            { payment::Return, sale.saleId, result.returnId, 0, by.adminId, by.storeId, by.at },
            paidBack);

    if (sale.memberId > 0) {
        BalanceChange change;
        change.memberId = sale.memberId;
        change.kind = ledger::Return;
        change.storedValue = result.toCard;
        change.points = -result.points;
        // The member loses at most the points they have; what is missing comes back as
        // pointsShortfall and is shown to the operator.
        change.pointsFloorAtZero = true;
        change.spending = -result.amount;
        change.saleId = sale.saleId;
        change.returnId = result.returnId;
        change.memo = reason;
        result.pointsShortfall = balances.apply(change, by).pointsShortfall;
    }
    // Keyed by the same serial as the receipt: the prefix and the sale number in eight digits.
    AuditTrail(m_db).record(audit::Return, QStringLiteral("2008") + add0(8, sale.saleId),
                            AuditChanges()
                                    .note(QStringLiteral("件数"), result.pieces)
                                    .note(QStringLiteral("金额"), result.amount.toGeneralText())
                                    .note(QStringLiteral("原因"), reason));
    // Written before the commit and committed with it, so a post retried after a lost answer finds
    // this return through the mark.
    request.mark.write(m_db, result.returnId);
    tx.commit(request.mark);
    return result;
}

qint64 SaleReturns::insertReturn(const ReturnableSale &sale, const ReturnResult &result,
                                 const QString &reason, const Cashier &by) const
{
    // Without a valid time, ReturnDate is left out of the insert and its value is left to the
    // database.
    const bool stamped = by.at.isValid();
    Query q(m_db,
            QStringLiteral("INSERT INTO S_Return (SaleID, UserID, AdminID, AdminName, StoreID, "
                           "PriceAll, CardRefund, CashRefund, JifenAll, NumAll, Reason")
                    + (stamped ? QStringLiteral(", ReturnDate") : QString())
                    + QStringLiteral(") VALUES (:sale, :user, :admin, :adminName, :store, "
                                     ":amount, :card, :cash, :points, :pieces, :reason")
                    + (stamped ? QStringLiteral(", :at") : QString())
                    + QStringLiteral(") RETURNING ReturnID"));
    q.bind(QStringLiteral(":sale"), sale.saleId)
            .bind(QStringLiteral(":user"), sale.memberId)
            .bind(QStringLiteral(":admin"), by.adminId)
            .bind(QStringLiteral(":adminName"),
                  storableText(by.adminName, 20, QStringLiteral("操作员")))
            .bind(QStringLiteral(":store"), by.storeId)
            .bindMoney(QStringLiteral(":amount"), result.amount)
            .bindMoney(QStringLiteral(":card"), result.toCard)
            .bindMoney(QStringLiteral(":cash"), result.inCash)
            .bindMoney(QStringLiteral(":points"), result.points)
            .bind(QStringLiteral(":pieces"), result.pieces)
            .bind(QStringLiteral(":reason"), reason);
    if (stamped)
        q.bindDateTime(QStringLiteral(":at"), by.at);
    q.exec();
    // RETURNING ReturnID yields the new number; no row back is raised as a database error.
    if (!q.next())
        throw DbError(QStringLiteral("没有得到新的退货单号。"));
    return q.integer(QStringLiteral("ReturnID"));
}

} // namespace vxr
