#include "SalePosting.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/MemberBalances.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RetryOnConflict.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "till/PaymentAmounts.h"
#include "till/SaleRecords.h"

#include <QList>

#include <algorithm>

namespace vxr {

namespace {

// An open line and the sale line it becomes (points and quantity whole,
// halves to the even neighbour).
struct OpenLine
{
    qint64 orderId = 0;
    SaleLine sold;
    Money lineTotal, linePoints;
};

// Removes the member's open lines and hands back what they were, in OrderID
// order: whatever another till does, these and only these are paid.
QList<OpenLine> takeLines(const Database &db, qint64 memberId)
{
    Query q(db,
            QStringLiteral("DELETE FROM S_Order WHERE UserID = :id RETURNING OrderID, BrandID, "
                           "ProSortID, DaogouID, ProName, OrderOther, ProPrice, ProSalePrice, "
                           "ProJifen, ProShuliang, ProSalePrice2, ProJifen2"));
    q.bind(QStringLiteral(":id"), memberId).exec();
    QList<OpenLine> lines;
    while (q.next()) {
        OpenLine l;
        l.orderId = q.integer(QStringLiteral("OrderID"));
        l.sold.brandId = q.integer(QStringLiteral("BrandID"));
        l.sold.categoryId = q.integer(QStringLiteral("ProSortID"));
        l.sold.assistantId = q.integer(QStringLiteral("DaogouID"));
        l.sold.name = q.value(QStringLiteral("ProName")).toString();
        l.sold.memo = q.value(QStringLiteral("OrderOther")).toString();
        l.sold.listPrice = q.money(QStringLiteral("ProPrice"));
        l.sold.salePrice = q.money(QStringLiteral("ProSalePrice"));
        l.sold.points = q.money(QStringLiteral("ProJifen")).roundedHalfEven();
        l.sold.quantity = q.money(QStringLiteral("ProShuliang")).roundedHalfEven();
        l.lineTotal = q.money(QStringLiteral("ProSalePrice2"));
        l.linePoints = q.money(QStringLiteral("ProJifen2"));
        lines.append(l);
    }
    std::sort(lines.begin(), lines.end(),
              [](const OpenLine &a, const OpenLine &b) { return a.orderId < b.orderId; });
    return lines;
}

// The lines taken are the lines the till listed, and they add up to the total
// and points it showed.
bool sameOrder(const QList<OpenLine> &lines, const PaymentRequest &payment)
{
    QList<qint64> shown = payment.orderIds;
    std::sort(shown.begin(), shown.end());
    if (shown.size() != lines.size())
        return false;
    Money total, points;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].orderId != shown[i])
            return false;
        total += lines[i].lineTotal;
        points += lines[i].linePoints;
    }
    return total.toFixed2() == payment.amountDue.toFixed2()
            && points.toFixed2() == payment.points.toFixed2();
}

} // namespace

QString SalePosting::emptyOrderMessage()
{
    return QStringLiteral("该会员没有购买任何产品，不能收款结帐！");
}

QString SalePosting::orderChangedMessage()
{
    return QStringLiteral("该会员的购买清单已在另一台收银机上改变，本次没有收款。请重新刷卡，"
                          "核对购买清单后再收款结帐。");
}

qint64 SalePosting::post(const PaymentRequest &payment, int adminId) const
{
    if (payment.orderIds.isEmpty())
        throw Refusal(emptyOrderMessage());
    PaymentAmounts amounts { payment.amountDue,   payment.cash,         payment.cardAmount,
                             payment.storedValue, payment.other.amount, payment.other.tender.name };
    amounts.checkAmounts();
    // In already, though the answer to its commit was lost: that sale, not a second.
    if (const std::optional<qint64> made = payment.mark.posted(m_db))
        return *made;
    return retryOnConflict(m_db, [&] { return postOnce(payment, adminId); });
}

qint64 SalePosting::postOnce(const PaymentRequest &payment, int adminId) const
{
    Transaction tx(m_db);
    // Two tills paying for the same member wait for each other here; whichever
    // pays first, the card never goes below zero.
    const Balances now = MemberBalances(m_db).hold(payment.memberId);
    const QList<OpenLine> lines = takeLines(m_db, payment.memberId);
    if (!sameOrder(lines, payment))
        throw Refusal(orderChangedMessage());
    if (payment.cardAmount > now.storedValue)
        throw Refusal(PaymentAmounts::storedValueMessage(payment.cardAmount.toGeneralText(),
                                                         now.storedValue.toGeneralText(),
                                                         payment.amountDue.toFixed2()));

    NewSale sale;
    sale.memberId = payment.memberId;
    sale.adminId = adminId;
    sale.storeId = payment.storeId;
    sale.amount = payment.amountDue;
    sale.points = payment.points;
    sale.soldAt = m_clock.now();
    sale.ledgerKind = ledger::Sale;
    sale.cardAmount = payment.cardAmount;
    sale.other = payment.other;
    for (const OpenLine &l : lines)
        sale.lines.append(l.sold);
    const qint64 saleId = SaleRecords(m_db).write(sale, now, &payment.mark);
    tx.commit(payment.mark);
    return saleId;
}

} // namespace vxr
