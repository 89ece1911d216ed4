#include "SalePosting.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/MemberBalances.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "till/PaymentAmounts.h"

#include <QList>

#include <algorithm>

namespace vxr {

namespace {

struct OpenLine
{
    qint64 orderId = 0;
    qint64 brandId = 0, sortId = 0, assistantId = 0;
    QString name, memo;
    Money listPrice, salePrice, points, quantity, lineTotal, linePoints;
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
        l.brandId = q.integer(QStringLiteral("BrandID"));
        l.sortId = q.integer(QStringLiteral("ProSortID"));
        l.assistantId = q.integer(QStringLiteral("DaogouID"));
        l.name = q.value(QStringLiteral("ProName")).toString();
        l.memo = q.value(QStringLiteral("OrderOther")).toString();
        l.listPrice = q.money(QStringLiteral("ProPrice"));
        l.salePrice = q.money(QStringLiteral("ProSalePrice"));
        l.points = q.money(QStringLiteral("ProJifen"));
        l.quantity = q.money(QStringLiteral("ProShuliang"));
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
    PaymentAmounts amounts { payment.amountDue, payment.cash, payment.cardAmount,
                             payment.storedValue };
    amounts.checkAmounts();

    Transaction tx(m_db);
    const MemberBalances balances(m_db);
    // Two tills paying for the same member wait for each other here; whichever
    // pays first, the card never goes below zero.
    const Balances now = balances.hold(payment.memberId);
    const QList<OpenLine> lines = takeLines(m_db, payment.memberId);
    if (!sameOrder(lines, payment))
        throw Refusal(orderChangedMessage());
    if (payment.cardAmount > now.storedValue)
        throw Refusal(PaymentAmounts::storedValueMessage(payment.cardAmount.toGeneralText(),
                                                         now.storedValue.toGeneralText(),
                                                         payment.amountDue.toFixed2()));

    const qint64 saleId = insertSale(payment, adminId);
    // The ledger row records what the card paid: the sale row has no column for it.
    BalanceChange change;
    change.memberId = payment.memberId;
    change.kind = ledger::Sale;
    change.storedValue = -payment.cardAmount;
    change.points = payment.points;
    change.spending = payment.amountDue;
    change.saleId = saleId;
    balances.apply(change, { adminId, {}, payment.storeId, m_clock.now() });

    for (const OpenLine &l : lines) {
        Query detail(
                m_db,
                QStringLiteral(
                        "INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, DaogouID, "
                        "ProName, OrderOther, ProJifen, ProPrice, ProSalePrice, ProShuliang) "
                        "VALUES "
                        "(:sale, :user, :brand, :sort, :daogou, :name, :memo, :points, :price, "
                        ":salePrice, :qty)"));
        detail.bind(QStringLiteral(":sale"), saleId)
                .bind(QStringLiteral(":user"), payment.memberId)
                .bind(QStringLiteral(":brand"), l.brandId)
                .bind(QStringLiteral(":sort"), l.sortId)
                .bind(QStringLiteral(":daogou"), l.assistantId)
                .bind(QStringLiteral(":name"), l.name)
                .bind(QStringLiteral(":memo"), l.memo)
                .bind(QStringLiteral(":points"), l.points.roundedHalfEven())
                .bindMoney(QStringLiteral(":price"), l.listPrice)
                .bindMoney(QStringLiteral(":salePrice"), l.salePrice)
                .bind(QStringLiteral(":qty"), l.quantity.roundedHalfEven())
                .exec();
    }

    tx.commit();
    return saleId;
}

qint64 SalePosting::insertSale(const PaymentRequest &payment, int adminId) const
{
    Query sale(m_db,
               QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                              "SaleDate) VALUES (:user, :admin, :store, :price, :points, :date) "
                              "RETURNING SaleID"));
    sale.bind(QStringLiteral(":user"), payment.memberId)
            .bind(QStringLiteral(":admin"), adminId)
            .bind(QStringLiteral(":store"), payment.storeId)
            .bindMoney(QStringLiteral(":price"), payment.amountDue)
            .bindMoney(QStringLiteral(":points"), payment.points)
            .bindDateTime(QStringLiteral(":date"), m_clock.now())
            .exec();
    if (!sale.next())
        throw DbError(QStringLiteral("没有得到新的销售单号。"));
    return sale.integer(QStringLiteral("SaleID"));
}

} // namespace vxr
