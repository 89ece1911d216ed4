#include "RetailPosting.h"

#include "RetailBills.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/MemberBalances.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RetryOnConflict.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "till/LinePricing.h"
#include "till/PaymentAmounts.h"
#include "till/SaleRecords.h"

namespace vxr {

namespace {

const QString kSaleBillPrefix = QStringLiteral("零售");

} // namespace

qint64 RetailPosting::post(const RetailPaymentRequest &payment, int adminId) const
{
    // A walk-in has no card to pay from.
    const Money storedValue = payment.memberBill ? payment.storedValue : Money();
    PaymentAmounts { payment.amountDue, payment.cash,         payment.cardAmount,
                     storedValue,       payment.other.amount, payment.other.tender.name }
            .checkAmounts();
    if (payment.memberBill && payment.memberId <= 0)
        throw Refusal(texts::MemberNotFound);

    const QString billNo = payment.billNo.trimmed();
    if (billNo.isEmpty())
        throw Refusal(QStringLiteral("没有单据号，不能收款。"));
    // In already, though the answer to its commit was lost: that sale, not a second.
    if (const std::optional<qint64> made = payment.mark.posted(m_db))
        return *made;
    return retryOnConflict(m_db, [&] { return postOnce(payment, billNo, adminId); });
}

qint64 RetailPosting::postOnce(const RetailPaymentRequest &payment, const QString &billNo,
                               int adminId) const
{
    Transaction tx(m_db);

    // A bill is paid once, whatever a window still shows.
    if (paidAlready(billNo))
        throw Refusal(paidAlreadyMessage(billNo));

    // The sale is what the bill's stored lines add up to; the payment was taken
    // for the total shown, so the two must agree.
    const QList<BillLine> lines = RetailBills(m_db).lines(billNo);
    if (lines.isEmpty())
        throw Refusal(emptyBillMessage());
    const BillTotals totals = RetailBills::totalsOf(lines);
    if (totals.amount != payment.amountDue || totals.pieces != payment.pieces)
        throw Refusal(billChangedMessage());
    if (totals.pieces > MaxLineWhole)
        throw Refusal(texts::MoneyOutOfRange);

    std::optional<Balances> held;
    if (payment.memberBill) {
        // The member's row is held until the commit, before any article's:
        // whichever till pays first, the card never goes below zero.
        held = MemberBalances(m_db).hold(payment.memberId);
        if (payment.cardAmount > held->storedValue)
            throw Refusal(PaymentAmounts::storedValueMessage(payment.cardAmount.toGeneralText(),
                                                             held->storedValue.toGeneralText(),
                                                             payment.amountDue.toGeneralText()));
    }

    NewSale sale;
    sale.memberId = payment.memberId;
    sale.adminId = adminId;
    sale.storeId = payment.storeId;
    sale.amount = totals.amount;
    sale.points = totals.points;
    sale.soldAt = m_clock.now();
    sale.pieces = totals.pieces;
    sale.billNo = kSaleBillPrefix + billNo;
    if (payment.memberBill) {
        sale.ledgerKind = ledger::RetailSale;
        sale.cardAmount = payment.cardAmount;
    }
    sale.other = payment.other;
    for (const BillLine &l : lines)
        sale.lines.append(l.sold);
    const qint64 saleId = SaleRecords(m_db).write(sale, held, &payment.mark);
    tx.commit(payment.mark);
    return saleId;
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
