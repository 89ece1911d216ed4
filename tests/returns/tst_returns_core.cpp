// Returns on the database: whole and in parts, refused beyond what remains
// (also from two tills at once), the refund split between card and cash, the
// points floor, the stock counters, failures that leave nothing; the return
// slip, the statistics of returns and the marked reprint of a receipt.

#include "AuditRows.h"
#include "PostedSales.h"
#include "ShopFixture.h"
#include "TwoTills.h"
#include "admin/Statistics.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"
#include "ledger/LiabilityReport.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "returns/ReturnSlip.h"
#include "returns/SaleReturns.h"
#include "till/ReceiptLayout.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// The lines of a sale, in its order.
QList<qint64> linesOf(ShopFixture &s, qint64 saleId)
{
    QList<qint64> ids;
    for (const ReturnableLine &line : SaleReturns(s.db()).load(saleId).lines)
        ids << line.saleDetailId;
    return ids;
}

ReturnRequest take(qint64 saleId, QList<std::pair<qint64, qint64>> pieces, bool allCash = false)
{
    ReturnRequest r;
    r.saleId = saleId;
    r.pieces = std::move(pieces);
    r.allCash = allCash;
    r.reason = QStringLiteral("尺码不合适");
    return r;
}

qint64 count(ShopFixture &s, const char *table)
{
    return s.number(QStringLiteral("select count(*) as n from ") + QLatin1String(table));
}

struct ReturnRow
{
    Money amount, card, cash, points;
    qint64 pieces = 0;
};

ReturnRow returnRow(ShopFixture &s, qint64 returnId)
{
    Query q(s.db(),
            QStringLiteral("select PriceAll, CardRefund, CashRefund, JifenAll, NumAll from "
                           "S_Return where ReturnID = :id"));
    q.bind(QStringLiteral(":id"), returnId).exec();
    if (!q.next())
        return {};
    return { q.money(QStringLiteral("PriceAll")), q.money(QStringLiteral("CardRefund")),
             q.money(QStringLiteral("CashRefund")), q.money(QStringLiteral("JifenAll")),
             q.integer(QStringLiteral("NumAll")) };
}

// The article counters of A1002 (article 2): sold, in stock, amount sold, stock value.
QList<Money> counters(ShopFixture &s)
{
    Query q(s.db(),
            QStringLiteral("select Pro_AllSaleNum, Pro_AllCunNum, Pro_AllSaleJinE, Pro_AllCunJinE "
                           "from Pro_Huo where Pro_HuoCard = 'A1002'"));
    q.exec();
    q.next();
    return { q.money(QStringLiteral("Pro_AllSaleNum")), q.money(QStringLiteral("Pro_AllCunNum")),
             q.money(QStringLiteral("Pro_AllSaleJinE")),
             q.money(QStringLiteral("Pro_AllCunJinE")) };
}

const QTime kReturnTime(16, 0);

// Member 8001 (300 on the card, 120 points, 1580 spent) has bought 20 (4
// points) and 3 × 10 (2 points each): 50 and 10 points, 35 of it from the card.
struct MemberSale : ShopFixture
{
    PostedSales posted { *this };
    qint64 member = posted.memberId(QStringLiteral("8001"));
    qint64 sale = posted.memberSale(QStringLiteral("8001"), QStringLiteral("20x1@4;10x3@2"), "35");
    QList<qint64> lines = linesOf(*this, sale);
};

} // namespace

class TestReturnsCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeSaleReturned();
    void returnedInTwoParts();
    void refusedReturnsWriteNothing_data();
    void refusedReturnsWriteNothing();
    void allInCashWhenAsked();
    void pointsNeverBelowZero();
    void retailReturnRestoresCounters();
    void twoTillsReturnTheSameLineAtOnce();
    void retailSaleAndReturnAtOnce();
    void aFailureMidPostingLeavesNothing_data();
    void aFailureMidPostingLeavesNothing();
    void serialsAndNumbers_data();
    void serialsAndNumbers();
    void statisticsShowReturnsBesideSales();
    void returnSlip();
    void returnSlipOfAPhonePayment();
    void reprintIsMarkedAndOtherwiseEqual();
    void reprintAfterAReturnKeepsThePointsOfTheSale();
};

void TestReturnsCore::wholeSaleReturned()
{
    MemberSale s;
    PostedSales &posted = s.posted;
    const qint64 member = s.member, sale = s.sale;
    const QList<qint64> &lines = s.lines;
    const qint64 ledgerRows = count(s, "User_Ledger");
    s.clock.set(QDateTime(s.clock.now().date(), kReturnTime));

    const ReturnResult r = SaleReturns(s.db()).post(
            take(sale, { { lines[0], 1 }, { lines[1], 3 } }), posted.cashier(1));
    QCOMPARE(r.amount, money("50"));
    QCOMPARE(r.toCard, money("35"));
    QCOMPARE(r.inCash, money("15"));
    QCOMPARE(r.points, money("10"));
    QCOMPARE(r.pointsShortfall, Money());
    QCOMPARE(r.pieces, 4LL);

    // The balances are back where they were before the sale.
    const Balances now = posted.balances(member);
    QCOMPARE(now.storedValue, money("300"));
    QCOMPARE(now.points, money("120"));
    QCOMPARE(now.spending, money("1580"));

    const ReturnRow row = returnRow(s, r.returnId);
    QCOMPARE(row.amount, money("50"));
    QCOMPARE(row.card, money("35"));
    QCOMPARE(row.cash, money("15"));
    QCOMPARE(row.points, money("10"));
    QCOMPARE(row.pieces, 4LL);
    QCOMPARE(count(s, "S_ReturnDetail"), 2LL);
    // The sale itself is as it was sold.
    QCOMPARE(s.number(QStringLiteral("select SUM(ProShuliang) as n from S_SaleDetail")), 4LL);

    // One ledger row, of the return.
    QCOMPARE(count(s, "User_Ledger"), ledgerRows + 1);
    Query l(s.db(),
            QStringLiteral("select Kind, ChuZhiChange, ChuZhiAfter, JifenChange, JifenAfter, "
                           "SaleID, ReturnID, LedgerDate from User_Ledger where ReturnID = :id"));
    l.bind(QStringLiteral(":id"), r.returnId).exec();
    QVERIFY(l.next());
    QCOMPARE(l.text(QStringLiteral("Kind")), QStringLiteral("退货"));
    QCOMPARE(l.money(QStringLiteral("ChuZhiChange")), money("35"));
    QCOMPARE(l.money(QStringLiteral("ChuZhiAfter")), money("300"));
    QCOMPARE(l.money(QStringLiteral("JifenChange")), money("-10"));
    QCOMPARE(l.money(QStringLiteral("JifenAfter")), money("120"));
    QCOMPARE(l.integer(QStringLiteral("SaleID")), sale);
    QCOMPARE(l.dateTime(QStringLiteral("LedgerDate")), s.clock.now());
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());

    const ReturnableSale after = SaleReturns(s.db()).load(sale);
    for (const ReturnableLine &line : after.lines)
        QCOMPARE(line.returnable(), 0LL);
    QCOMPARE(after.cardRefundable(), Money());

    // What came back stays on record: no return row is changed or deleted.
    for (const char *sql :
         { "update S_Return set CardRefund = 0", "delete from S_Return",
           "update S_ReturnDetail set ProShuliang = 0", "delete from S_ReturnDetail" })
        QVERIFY_THROWS_EXCEPTION(DbError, Query(s.db(), QString::fromLatin1(sql)).exec());
    QCOMPARE(returnRow(s, r.returnId).card, money("35"));
    QCOMPARE(count(s, "S_ReturnDetail"), 2LL);

    // The trail names the sale by the serial its receipt prints.
    QCOMPARE(auditRows(s.db(), QStringLiteral("退货")),
             (QList<AuditRow> { { QStringLiteral("退货"),
                                  QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0')),
                                  QStringLiteral("件数：4；金额：50；原因：尺码不合适"),
                                  QStringLiteral("admin") } }));
}

void TestReturnsCore::returnedInTwoParts()
{
    MemberSale s;
    PostedSales &posted = s.posted;
    const qint64 member = s.member, sale = s.sale;
    const QList<qint64> &lines = s.lines;
    const SaleReturns returns(s.db());

    // First one piece of 10, all of it back to the card (35 were paid from it).
    const ReturnResult first = returns.post(take(sale, { { lines[1], 1 } }), posted.cashier(1));
    QCOMPARE(first.toCard, money("10"));
    QCOMPARE(first.inCash, Money());
    QCOMPARE(posted.balances(member).storedValue, money("275"));
    QCOMPARE(posted.balances(member).points, money("128"));
    const ReturnableSale between = returns.load(sale);
    QCOMPARE(between.lines[1].returned, 1LL);
    QCOMPARE(between.lines[1].returnable(), 2LL);
    QCOMPARE(between.cardRefundable(), money("25"));

    // Then the rest, 40: only 25 are left of the card's part, 15 go in cash.
    const ReturnResult second =
            returns.post(take(sale, { { lines[0], 1 }, { lines[1], 2 } }), posted.cashier(1));
    QCOMPARE(second.amount, money("40"));
    QCOMPARE(second.toCard, money("25"));
    QCOMPARE(second.inCash, money("15"));
    const Balances now = posted.balances(member);
    QCOMPARE(now.storedValue, money("300"));
    QCOMPARE(now.points, money("120"));
    QCOMPARE(now.spending, money("1580"));
    QCOMPARE(count(s, "S_Return"), 2LL);

    // Nothing remains: one more piece is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal,
                             returns.post(take(sale, { { lines[1], 1 } }), posted.cashier(1)));
    QCOMPARE(count(s, "S_Return"), 2LL);
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

void TestReturnsCore::refusedReturnsWriteNothing_data()
{
    QTest::addColumn<int>("line"); // index of the sale's line; -1 another sale's line
    QTest::addColumn<qint64>("pieces");
    QTest::addColumn<bool>("knownSale");
    QTest::addColumn<QString>("message");
    QTest::newRow("more than sold")
            << 1 << qint64(4) << true << SaleReturns::tooManyMessage(QStringLiteral("货品2"), 3);
    QTest::newRow("no pieces") << 0 << qint64(0) << true << SaleReturns::nothingToReturnMessage();
    QTest::newRow("negative pieces")
            << 0 << qint64(-1) << true << QStringLiteral("退货数量不能是负数！");
    QTest::newRow("a line of another sale")
            << -1 << qint64(1) << true << QStringLiteral("要退的商品不是这笔销售的！");
    QTest::newRow("no such sale") << 0 << qint64(1) << false << texts::SaleNotFound;
}

void TestReturnsCore::refusedReturnsWriteNothing()
{
    QFETCH(int, line);
    QFETCH(qint64, pieces);
    QFETCH(bool, knownSale);
    QFETCH(QString, message);

    MemberSale s;
    PostedSales &posted = s.posted;
    const qint64 member = s.member, sale = s.sale;
    const qint64 other = posted.memberSale(QStringLiteral("8002"), QStringLiteral("5x1@0"), "0");
    const qint64 lineId = line < 0 ? linesOf(s, other)[0] : s.lines[line];
    const Balances before = posted.balances(member);
    const qint64 ledgerRows = count(s, "User_Ledger");

    try {
        SaleReturns(s.db()).post(take(knownSale ? sale : sale + 100, { { lineId, pieces } }),
                                 posted.cashier(1));
        QFAIL("the return went through");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(count(s, "S_Return"), 0LL);
    QCOMPARE(count(s, "S_ReturnDetail"), 0LL);
    QCOMPARE(count(s, "User_Ledger"), ledgerRows);
    QCOMPARE(posted.balances(member).storedValue, before.storedValue);
    QCOMPARE(posted.balances(member).points, before.points);
}

void TestReturnsCore::allInCashWhenAsked()
{
    MemberSale s;
    PostedSales &posted = s.posted;
    const qint64 member = s.member, sale = s.sale;
    const QList<qint64> &lines = s.lines;
    const ReturnResult r = SaleReturns(s.db()).post(
            take(sale, { { lines[0], 1 }, { lines[1], 3 } }, true), posted.cashier(1));
    QCOMPARE(r.toCard, Money());
    QCOMPARE(r.inCash, money("50"));
    // The card keeps what the sale left on it; points and spending go back.
    const Balances now = posted.balances(member);
    QCOMPARE(now.storedValue, money("265"));
    QCOMPARE(now.points, money("120"));
    QCOMPARE(now.spending, money("1580"));
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

void TestReturnsCore::pointsNeverBelowZero()
{
    // 8003 has no points; a sale earns 20, which are redeemed at once. The
    // return takes back 20 points the member no longer has.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8003"));
    const qint64 sale = posted.memberSale(QStringLiteral("8003"), QStringLiteral("30x1@20"), "0");
    posted.redeem(member, "15", "15");
    QCOMPARE(posted.balances(member).points, money("5"));

    const ReturnResult r =
            SaleReturns(s.db()).post(take(sale, { { linesOf(s, sale)[0], 1 } }), posted.cashier(1));
    QCOMPARE(r.points, money("20"));
    QCOMPARE(r.pointsShortfall, money("15"));
    QCOMPARE(posted.balances(member).points, Money());
    QCOMPARE(s.number(QStringLiteral("select JifenChange as n from User_Ledger where ReturnID = ")
                      + QString::number(r.returnId)),
             -5LL);
    QCOMPARE(s.number(QStringLiteral("select JifenShort as n from User_Ledger where ReturnID = ")
                      + QString::number(r.returnId)),
             15LL);
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

void TestReturnsCore::retailReturnRestoresCounters()
{
    // A walk-in buys two of article 2 at 219 (40 in stock at 219 each), then
    // brings one back: refunded in cash, nothing in any member's ledger.
    ShopFixture s;
    PostedSales posted(s);
    const QList<Money> start = counters(s);
    QCOMPARE(start, QList<Money>({ Money(), money("40"), Money(), money("8760") }));
    const qint64 sale = posted.retailSale(0, QStringLiteral("2x2@219"), "0");
    QCOMPARE(counters(s), QList<Money>({ money("2"), money("38"), money("438"), money("8322") }));
    const qint64 ledgerRows = count(s, "User_Ledger");

    const ReturnResult r =
            SaleReturns(s.db()).post(take(sale, { { linesOf(s, sale)[0], 1 } }), posted.cashier(1));
    QCOMPARE(r.amount, money("219"));
    QCOMPARE(r.toCard, Money());
    QCOMPARE(r.inCash, money("219"));
    QCOMPARE(counters(s), QList<Money>({ money("1"), money("39"), money("219"), money("8541") }));
    QCOMPARE(count(s, "User_Ledger"), ledgerRows);
}

void TestReturnsCore::twoTillsReturnTheSameLineAtOnce()
{
    // Round after round, two tills take back the only piece of a sale at the
    // same moment: one return is written, the other till is refused.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        const qint64 sale =
                posted.memberSale(QStringLiteral("8001"), QStringLiteral("10x1@1"), "10");
        const qint64 line = linesOf(s, sale)[0];
        const QList<TillOutcome> outcomes =
                onTwoTillsAtOnce(s.t, [&](const Database &db, int till) {
                    SaleReturns(db).post(take(sale, { { line, 1 } }), posted.cashier(till));
                });
        QCOMPARE(sorted(outcomes),
                 QList<TillOutcome>({ TillOutcome::committed(),
                                      TillOutcome::refused(SaleReturns::tooManyMessage(
                                              QStringLiteral("货品1"), 0)) }));
    }
    QCOMPARE(count(s, "S_Return"), qint64(rounds));
    QCOMPARE(s.number(QStringLiteral("select SUM(ProShuliang) as n from S_ReturnDetail")),
             qint64(rounds));
    // Every sale paid 10 from the card and got it back once.
    QCOMPARE(posted.balances(member).storedValue, money("300"));
    QCOMPARE(posted.balances(member).points, money("120"));
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

void TestReturnsCore::retailSaleAndReturnAtOnce()
{
    // Round after round, one till sells articles 2 and 1 to member 8001, paid
    // from the card, while another takes back a piece of article 2 the member
    // bought before, refunded to the card: both postings hold the member and
    // article 2 at the same moment. Each commits; none fails on the other.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const RetailBills bills(s.db());
    const QList<Money> start = counters(s);
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const qint64 earlier = posted.retailSale(member, QStringLiteral("2x1@10"), "10");
        const qint64 line = linesOf(s, earlier)[0];
        RetailPaymentRequest bill;
        bill.billNo = bills.newBillNo(s.clock.now().date());
        // Article 2 is the bill's first line: the articles are still taken in key order.
        for (const auto &[barcode, price] :
             { std::pair { "69200212", "10" }, std::pair { "69200112", "5" } }) {
            NewRetailLine l;
            l.billNo = bill.billNo;
            l.billDate = s.clock.now().date();
            l.barcode = QString::fromLatin1(barcode);
            l.scannedBarcodeId = bills.articleByBarcode(l.barcode).barcodeId;
            l.adminId = 1;
            l.productName = QStringLiteral("货品");
            l.price = money(price);
            l.salePrice = money(price);
            l.quantity = 1;
            bills.addLine(l);
        }
        bill.memberBill = true;
        bill.memberId = member;
        bill.storeId = 2;
        bill.amountDue = money("15");
        bill.pieces = 2;
        bill.storedValue = posted.balances(member).storedValue;
        bill.cardAmount = money("15");

        // Till 1 sells, till 2 takes back.
        const QList<TillOutcome> outcomes =
                onTwoTillsAtOnce(s.t, [&](const Database &db, int till) {
                    if (till == 1)
                        RetailPosting(db, s.clock).post(bill, 1);
                    else
                        SaleReturns(db).post(take(earlier, { { line, 1 } }), posted.cashier(2));
                });
        QCOMPARE(outcomes,
                 QList<TillOutcome>({ TillOutcome::committed(), TillOutcome::committed() }));
    }
    // Each round: one piece sold before, one sold now, one back, all at 10.
    QCOMPARE(
            counters(s),
            QList<Money>({ start[0] + Money::fromWhole(rounds), start[1] - Money::fromWhole(rounds),
                           start[2] + money("10").times(rounds),
                           start[3] - money("10").times(rounds) }));
    // Each round: 10 and 15 from the card, 10 back to it.
    QCOMPARE(posted.balances(member).storedValue, money("300") - money("15").times(rounds));
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

void TestReturnsCore::aFailureMidPostingLeavesNothing_data()
{
    QTest::addColumn<QString>("failingTable");
    // The lines are written after the return's row, the ledger row after the
    // lines and the counters.
    QTest::newRow("lines refused") << "S_ReturnDetail";
    QTest::newRow("ledger refused") << "User_Ledger";
    QTest::newRow("audit row refused") << "VxrAudit";
}

void TestReturnsCore::aFailureMidPostingLeavesNothing()
{
    QFETCH(QString, failingTable);
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const qint64 sale = posted.retailSale(member, QStringLiteral("2x2@219"), "100");
    const Balances before = posted.balances(member);
    const QList<Money> soldCounters = counters(s);
    const qint64 ledgerRows = count(s, "User_Ledger");

    s.t.failInsertsInto(failingTable);
    QVERIFY_THROWS_EXCEPTION(DbError,
                             SaleReturns(s.db()).post(take(sale, { { linesOf(s, sale)[0], 2 } }),
                                                      posted.cashier(1)));
    s.t.allowInserts(failingTable);
    QCOMPARE(count(s, "S_Return"), 0LL);
    QCOMPARE(count(s, "S_ReturnDetail"), 0LL);
    QCOMPARE(count(s, "User_Ledger"), ledgerRows);
    QCOMPARE(counters(s), soldCounters);
    QCOMPARE(posted.balances(member).storedValue, before.storedValue);
    QCOMPARE(posted.balances(member).points, before.points);
    QCOMPARE(posted.balances(member).spending, before.spending);
    // The whole sale can still be returned.
    QCOMPARE(SaleReturns(s.db()).load(sale).lines[0].returnable(), 2LL);
}

void TestReturnsCore::serialsAndNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("saleId"); // -1: not a sale number
    QTest::newRow("serial as printed") << "200800000012" << qint64(12);
    QTest::newRow("serial with blanks") << " 200800001234 " << qint64(1234);
    QTest::newRow("sale number") << "12" << qint64(12);
    QTest::newRow("a number that only starts like a serial") << "2008" << qint64(2008);
    QTest::newRow("eleven digits") << "20080000012" << qint64(20080000012);
    QTest::newRow("letters") << "2008A0000012" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("sign") << "-12" << qint64(-1);
}

void TestReturnsCore::serialsAndNumbers()
{
    QFETCH(QString, typed);
    QFETCH(qint64, saleId);
    const std::optional<qint64> found = SaleReturns::saleIdOf(typed);
    QCOMPARE(found.value_or(-1), saleId);
}

void TestReturnsCore::statisticsShowReturnsBesideSales()
{
    // 03-14: a member sale of 50 and a walk-in's of 219; 10 of the first come
    // back that day and 20 on 03-15.
    MemberSale s;
    PostedSales &posted = s.posted;
    const qint64 sale = s.sale;
    const QList<qint64> &lines = s.lines;
    posted.retailSale(0, QStringLiteral("2x1@219"), "0");
    const SaleReturns returns(s.db());
    returns.post(take(sale, { { lines[1], 1 } }), posted.cashier(1));
    s.clock.set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    returns.post(take(sale, { { lines[0], 1 } }), posted.cashier(1));

    const Statistics statistics(s.db());
    const QDate day(2026, 3, 14);
    // The sales' own figures stay as they were sold.
    const SalesTotals totals = statistics.totals(day, day);
    QCOMPARE(totals.amount, QStringLiteral("269"));
    QCOMPARE(totals.sales, QStringLiteral("2"));
    QCOMPARE(totals.pieces, QStringLiteral("5"));
    const ReturnTotals first = statistics.returns(day, day);
    QCOMPARE(first.returns, 1LL);
    QCOMPARE(first.amount, money("10"));
    QCOMPARE(first.net, money("259"));
    const ReturnTotals next = statistics.returns(day.addDays(1), day.addDays(1));
    QCOMPARE(next.returns, 1LL);
    QCOMPARE(next.amount, money("20"));
    QCOMPARE(next.net, money("-20"));
    const ReturnTotals both = statistics.returns(day, day.addDays(1));
    QCOMPARE(both.returns, 2LL);
    QCOMPARE(both.net, money("239"));
}

void TestReturnsCore::returnSlip()
{
    ShopFixture s;
    PostedSales posted(s);
    const qint64 sale =
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("20x1@4;10x3@2"), "5");
    const QList<qint64> lines = linesOf(s, sale);
    const ReturnResult r =
            SaleReturns(s.db()).post(take(sale, { { lines[1], 2 } }), posted.cashier(1));
    const QDateTime printed(QDate(2026, 3, 14), QTime(16, 30));
    const ReceiptLayout slip = vxr::returnSlip(s.db(), s.settings, r.returnId, printed, false);
    QStringList texts;
    for (const ReceiptLine &line : slip.lines())
        texts << line.text.simplified();
    // 2 × 10 back: 5 to the card (what the sale took from it), 15 in cash, 4 points.
    for (const QString &expected :
         { QStringLiteral("流水号：2008%1").arg(sale, 8, 10, QLatin1Char('0')),
           QStringLiteral("退货单号：%1").arg(r.returnId, 8, 10, QLatin1Char('0')),
           QStringLiteral("会员卡：8001 收银员：001"),
           QStringLiteral("- - - - - - - - - - - 退 货 单 "
                          "- - - - - - - - - - - -"),
           QStringLiteral("货品2"),
           // The code as the receipt prints it: category 裤子 (2), then the line.
           QStringLiteral("2%1 -2 10 -20").arg(lines[1], 8, 10, QLatin1Char('0')),
           QStringLiteral("总价格 RMB -20.00"), QStringLiteral("退储值卡 -5"),
           QStringLiteral("退现金 -15"), QStringLiteral("积分 -4"), QStringLiteral("总积分 126"),
           QStringLiteral("时间：2026-03-14 16:30:00") })
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    QCOMPARE(texts.value(1), s.settings.Biaoti.simplified());
    QVERIFY_THROWS_EXCEPTION(Refusal,
                             vxr::returnSlip(s.db(), s.settings, r.returnId + 1, printed, false));
}

void TestReturnsCore::returnSlipOfAPhonePayment()
{
    // 50 paid with 5 from the card, 30 by WeChat and 15 in cash; 2 x 10 come
    // back: 5 to the card, 15 to WeChat, nothing in cash.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 sale =
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("20x1@4;10x3@2"), "5", 1,
                              posted.tender(QStringLiteral("微信"), "30", QStringLiteral("W1")));
    const QList<qint64> lines = linesOf(s, sale);
    const ReturnResult r =
            SaleReturns(s.db()).post(take(sale, { { lines[1], 2 } }), posted.cashier(1));
    QCOMPARE(r.toCard, money("5"));
    QCOMPARE(r.toOthers.size(), 1);
    QCOMPARE(r.toOthers[0].tender.name, QStringLiteral("微信"));
    QCOMPARE(r.toOthers[0].amount, money("15"));
    QCOMPARE(r.inCash, Money());
    const ReceiptLayout slip = vxr::returnSlip(s.db(), s.settings, r.returnId,
                                               QDateTime(QDate(2026, 3, 14), QTime(16, 30)), false);
    QStringList texts;
    for (const ReceiptLine &line : slip.lines())
        texts << line.text.simplified();
    for (const QString &expected :
         { QStringLiteral("退储值卡 -5"), QStringLiteral("退微信（W1） -15") })
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    QVERIFY(texts.indexOf(QStringLiteral("退微信（W1） -15"))
            > texts.indexOf(QStringLiteral("退储值卡 -5")));
}

void TestReturnsCore::reprintIsMarkedAndOtherwiseEqual()
{
    // A sale of 50 paid exactly: 35 from the card, 15 in cash, no change.
    MemberSale s;
    PostedSales &posted = s.posted;
    const qint64 sale = s.sale;
    ReceiptRequest original;
    original.saleId = sale;
    original.cashierId = 1;
    original.memberCard = QStringLiteral("8001");
    original.amountDueText = QStringLiteral("50.00");
    original.cash = money("15");
    original.wide = true;

    // What the database gives back is what the till printed from.
    const ReceiptRequest again = ReceiptLayout::requestOfSale(s.db(), sale, true);
    QCOMPARE(again.saleId, original.saleId);
    QCOMPARE(again.cashierId, original.cashierId);
    QCOMPARE(again.memberCard, original.memberCard);
    QCOMPARE(again.amountDueText, original.amountDueText);
    QCOMPARE(again.cash, original.cash);
    QCOMPARE(again.change, original.change);
    QCOMPARE(again.wide, original.wide);
    QVERIFY_THROWS_EXCEPTION(Refusal, ReceiptLayout::requestOfSale(s.db(), sale + 1, true));

    const QDateTime printedAt = s.clock.now();
    const QDateTime reprintedAt(QDate(2026, 3, 20), QTime(9, 30, 5));
    const ReceiptLayout first = ReceiptLayout::build(s.db(), s.settings, original, printedAt);
    // Timed at the sale, as the original was printed when it was paid.
    const ReceiptLayout copy =
            ReceiptLayout::reprintOfSale(s.db(), s.settings, sale, true, reprintedAt);
    // One line more, under the title; every other line as it was, moved down
    // by one line from the title's lower rule on.
    QCOMPARE(copy.lines().size(), first.lines().size() + 1);
    QCOMPARE(copy.lines()[0], first.lines()[0]);
    QCOMPARE(copy.lines()[1], first.lines()[1]);
    const ReceiptLine mark = copy.lines()[2];
    QCOMPARE(mark.text, QStringLiteral("重印  2026-03-20 09:30:05"));
    QCOMPARE(mark.y, first.lines()[2].y);
    QVERIFY(mark.bold);
    for (int i = 2; i < first.lines().size(); ++i) {
        ReceiptLine moved = first.lines()[i];
        moved.y += ReceiptLayout::LineStep;
        QCOMPARE(copy.lines()[i + 1], moved);
    }
    QCOMPARE(copy.height(), first.height() + ReceiptLayout::LineStep);
    QCOMPARE(copy.wide(), first.wide());

    // The last sale of an operator is the newest one the operator posted.
    const qint64 later = posted.memberSale(QStringLiteral("8002"), QStringLiteral("5x1@0"), "0", 2);
    QCOMPARE(ReceiptLayout::lastSaleOf(s.db(), 1), sale);
    QCOMPARE(ReceiptLayout::lastSaleOf(s.db(), 2), later);
    QCOMPARE(ReceiptLayout::lastSaleOf(s.db(), 3), 0LL);
}

void TestReturnsCore::reprintAfterAReturnKeepsThePointsOfTheSale()
{
    // 120 points before the sale, 10 earned by it: the receipt says 130.
    MemberSale s;
    const auto totalPoints = [](const ReceiptLayout &layout) {
        for (const ReceiptLine &line : layout.lines())
            if (line.text.startsWith(QStringLiteral("总积分")))
                return line.text.simplified();
        return QString();
    };
    const ReceiptLayout first = ReceiptLayout::reprintOfSale(
            s.db(), s.settings, s.sale, false, QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    QCOMPARE(totalPoints(first), QStringLiteral("总积分 130"));

    // One piece of the second line back (2 points): the member now has 128, the
    // copy of the receipt still tells what the sale left.
    SaleReturns(s.db()).post(take(s.sale, { { s.lines[1], 1 } }), s.posted.cashier(1));
    QCOMPARE(s.posted.balances(s.member).points, money("128"));
    const ReceiptLayout copy = ReceiptLayout::reprintOfSale(
            s.db(), s.settings, s.sale, false, QDateTime(QDate(2026, 3, 20), QTime(9, 5)));
    QCOMPARE(totalPoints(copy), QStringLiteral("总积分 130"));
}

QTEST_GUILESS_MAIN(TestReturnsCore)
#include "tst_returns_core.moc"
