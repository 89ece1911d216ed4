#include "RetailPosting.h"

#include "RetailBills.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/MemberBalances.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "till/ArticleCounters.h"
#include "till/PaymentAmounts.h"

#include <limits>

namespace vxr {

namespace {

const QString kSaleBillPrefix = QStringLiteral("零售");

void insertDetail(const Database &db, qint64 saleId, qint64 memberId, const BillLine &line)
{
    Query q(db,
            QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, "
                           "DaogouID, ProName, OrderOther, ProJifen, ProPrice, ProSalePrice, "
                           "ProShuliang, FTiaoID) VALUES (:sale, :user, :brand, :sort, :daogou, "
                           ":name, :memo, :points, :price, :salePrice, :qty, :tiao)"));
    q.bind(QStringLiteral(":sale"), saleId)
            .bind(QStringLiteral(":user"), memberId)
            .bind(QStringLiteral(":brand"), line.brandId)
            .bind(QStringLiteral(":sort"), line.categoryId)
            .bind(QStringLiteral(":daogou"), line.assistantId)
            .bind(QStringLiteral(":name"), line.name)
            .bind(QStringLiteral(":memo"), line.memo)
            .bind(QStringLiteral(":points"), line.points)
            .bindMoney(QStringLiteral(":price"), line.price)
            .bindMoney(QStringLiteral(":salePrice"), line.salePrice)
            .bind(QStringLiteral(":qty"), line.quantity)
            .bind(QStringLiteral(":tiao"), line.barcodeId)
            .exec();
}

} // namespace

qint64 RetailPosting::post(const RetailPaymentRequest &payment, int adminId) const
{
    // A walk-in has no card to pay from.
    const Money storedValue = payment.memberBill ? payment.storedValue : Money();
    PaymentAmounts { payment.amountDue, payment.cash, payment.cardAmount, storedValue }
            .checkAmounts();
    if (payment.memberBill && payment.memberId <= 0)
        throw Refusal(texts::MemberNotFound);

    const QString billNo = payment.billNo.trimmed();
    if (billNo.isEmpty())
        throw Refusal(QStringLiteral("没有单据号，不能收款。"));

    Transaction tx(m_db);

    // A bill is paid once, whatever a window still shows.
    if (paidAlready(billNo))
        throw Refusal(paidAlreadyMessage(billNo));

    // The sale is what the bill's stored lines add up to; the payment was taken
    // for the total shown, so the two must agree.
    const QList<BillLine> lines = RetailBills(m_db).lines(payment.billNo);
    if (lines.isEmpty())
        throw Refusal(emptyBillMessage());
    const BillTotals totals = RetailBills::totalsOf(lines);
    if (totals.amount != payment.amountDue || totals.pieces != payment.pieces)
        throw Refusal(billChangedMessage());
    if (totals.pieces > std::numeric_limits<qint32>::max())
        throw Refusal(texts::MoneyOutOfRange);

    const MemberBalances balances(m_db);
    if (payment.memberBill) {
        // The member's row is held until the commit: whichever till pays first,
        // the card never goes below zero.
        const Balances now = balances.hold(payment.memberId);
        if (payment.cardAmount > now.storedValue)
            throw Refusal(PaymentAmounts::storedValueMessage(payment.cardAmount.toGeneralText(),
                                                             now.storedValue.toGeneralText(),
                                                             payment.amountDue.toGeneralText()));
    }

    const qint64 saleId = insertSale(payment, totals, adminId);

    for (const BillLine &line : lines)
        moveArticleCounters(m_db, line.barcodeId, line.quantity,
                            line.salePrice.times(line.quantity));

    if (payment.memberBill) {
        // The ledger row records what the card paid: the sale row has no column for it.
        BalanceChange change;
        change.memberId = payment.memberId;
        change.kind = ledger::RetailSale;
        change.storedValue = -payment.cardAmount;
        change.points = totals.points;
        change.spending = totals.amount;
        change.saleId = saleId;
        balances.apply(change, { adminId, {}, payment.storeId, m_clock.now() });
    }

    for (const BillLine &line : lines)
        insertDetail(m_db, saleId, payment.memberId, line);

    tx.commit();
    return saleId;
}

qint64 RetailPosting::insertSale(const RetailPaymentRequest &payment, const BillTotals &totals,
                                 int adminId) const
{
    Query sale(m_db,
               QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                              "SaleDate, NumAll, FBillNo) VALUES (:user, :admin, :store, :price, "
                              ":points, :date, :pieces, :bill) RETURNING SaleID"));
    sale.bind(QStringLiteral(":user"), payment.memberId)
            .bind(QStringLiteral(":admin"), adminId)
            .bind(QStringLiteral(":store"), payment.storeId)
            .bindMoney(QStringLiteral(":price"), totals.amount)
            .bindMoney(QStringLiteral(":points"), totals.points)
            .bindDateTime(QStringLiteral(":date"), m_clock.now())
            .bind(QStringLiteral(":pieces"), totals.pieces)
            .bind(QStringLiteral(":bill"), QString(kSaleBillPrefix + payment.billNo.trimmed()))
            .exec();
    if (!sale.next())
        throw DbError(QStringLiteral("没有得到新的销售单号。"));
    return sale.integer(QStringLiteral("SaleID"));
}

bool RetailPosting::paidAlready(const QString &billNo) const
{
    Query q(m_db, QStringLiteral("select count(*) as n from S_Sale where FBillNo = :bill"));
    q.bind(QStringLiteral(":bill"), QString(kSaleBillPrefix + billNo)).exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

QString RetailPosting::paidAlreadyMessage(const QString &billNo)
{
    return QStringLiteral("单据[%1]已经收过款，不能再次收款!").arg(billNo);
}

bool RetailPosting::printsReceipts() const
{
    Query q(m_db, QStringLiteral("select FAutoPrint from TblPrintSet order by PrintSetID"));
    q.exec();
    return q.next() && q.integer(QStringLiteral("FAutoPrint")) == 1;
}

QString RetailPosting::emptyBillMessage()
{
    return QStringLiteral("本单据没有购买任何产品，不能收款结账!");
}

QString RetailPosting::billChangedMessage()
{
    return QStringLiteral("本单的商品已有变动，应收金额与单据不符，请重新收款!");
}

} // namespace vxr
