// The stock per barcode as the postings move it: goods in, retail sales and
// returns, and a receipt reversed; each with its movements and the articles'
// own counters, on a shop of the sample articles (article 1 "A1001" at 89 with
// 60 pieces worth 5340; article 2 "A1002" at 219 with 40 worth 8760; barcode
// 69200112 is Pro_TiaoID 1 of article 1, 69200212 is 5 of article 2).

#include "PostedSales.h"
#include "ShopFixture.h"
#include "TwoTills.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "returns/SaleReturns.h"
#include "stock/GoodsReceipts.h"
#include "till/BarcodeStock.h"
#include "till/LinePricing.h"

#include <QTest>

#include <array>
#include <latch>
#include <thread>

using namespace vxr;
using namespace vxr::test;

namespace {

// One movement as a row reads.
struct Movement
{
    // Tests of how goods receipts, retail sales, returns and receipt reversals move the stock of
    // each barcode. Each posting is checked three ways: the on-hand figure, the signed
    // VxrStockMove rows, and the article's counters in Pro_Huo. Movement and Counters are read
    // straight from those tables and have toString overloads, so a failed QCOMPARE prints both
    // sides. sellOne drives one cash sale on whatever connection it is given. The concurrency
    // tests use it, and GoodsReceipts, from several connections at once through onTwoTillsAtOnce
    // or threads held at a latch.
    QString kind;
    qint64 quantity = 0;
    qint64 posting = 0;
    bool operator==(const Movement &) const = default;
};

// QTest uses this overload to print a Movement and frees the returned qstrdup copy with delete[].
// Format: kind, quantity, #posting.
char *toString(const Movement &m)
{
    return qstrdup(
            qPrintable(QStringLiteral("%1 %2 #%3").arg(m.kind).arg(m.quantity).arg(m.posting)));
}

// Rows in MoveID order, so the list follows the order in which the postings wrote them.
QList<Movement> movementsOf(const Database &db, qint64 barcodeId)
{
    Query q(db,
            QStringLiteral("select Kind, Quantity, PostingID from VxrStockMove where Pro_TiaoID = "
                           ":t order by MoveID"));
    q.bind(QStringLiteral(":t"), barcodeId).exec();
    QList<Movement> list;
    while (q.next())
        list.append({ q.text(QStringLiteral("Kind")), q.integer(QStringLiteral("Quantity")),
                      q.integer(QStringLiteral("PostingID")) });
    return list;
}

// Pieces sold, in stock, amount sold, stock value of an article.
struct Counters
{
    // Piece counts are Money too, because the columns are read with q.money.
    Money sold, inStock, amountSold, stockValue;
    bool operator==(const Counters &) const = default;
};

char *toString(const Counters &c)
{
    return qstrdup(
            qPrintable(QStringLiteral("sold %1, in stock %2, amount sold %3, value %4")
                               .arg(c.sold.toGeneralText(), c.inStock.toGeneralText(),
                                    c.amountSold.toGeneralText(), c.stockValue.toGeneralText())));
}

Counters countersOf(const Database &db, qint64 articleId)
{
    Query q(db,
            QStringLiteral("select Pro_AllSaleNum, Pro_AllCunNum, Pro_AllSaleJinE, Pro_AllCunJinE "
                           "from Pro_Huo where Pro_HuoID = :id"));
    q.bind(QStringLiteral(":id"), articleId).exec();
    // A missing article gives all-zero counters instead of failing here.
    if (!q.next())
        return {};
    return { q.money(QStringLiteral("Pro_AllSaleNum")), q.money(QStringLiteral("Pro_AllCunNum")),
             q.money(QStringLiteral("Pro_AllSaleJinE")),
             q.money(QStringLiteral("Pro_AllCunJinE")) };
}

// Each text is parsed by money(), so expected counters read like the amounts in the comments.
Counters counters(const char *sold, const char *inStock, const char *amountSold, const char *value)
{
    return { money(sold), money(inStock), money(amountSold), money(value) };
}

// A walk-in's retail bill of one piece of the barcode at its price, posted on
// the connection given. Returns the SaleID.
qint64 sellOne(const Database &db, const Clock &clock, const QString &barcode)
{
    // Only the given connection is used, for the bill and the posting, so each till thread sells
    // on its own connection.
    const RetailBills bills(db);
    const QString billNo = bills.newBillNo(clock.now().date());
    const RetailArticle article = bills.articleByBarcode(barcode);
    NewRetailLine line;
    line.billNo = billNo;
    line.billDate = clock.now().date();
    line.barcode = barcode;
    line.scannedBarcodeId = article.barcodeId;
    line.adminId = 1;
    line.productName = article.name;
    line.price = line.salePrice = article.price;
    // Points for one unit at the article's price.
    line.points = Money::fromWhole(pointsPerUnit(article.price, 1));
    line.quantity = 1;
    bills.addLine(line);
    const BillTotals totals = bills.totals(billNo);
    RetailPaymentRequest p;
    p.billNo = billNo;
    p.storeId = 2;
    p.cardShown = QStringLiteral("XX20260314001");
    p.amountDue = p.cash = totals.amount;
    // Pieces and amount come from the bill's own totals, so the payment matches the bill exactly.
    p.pieces = totals.pieces;
    return RetailPosting(db, clock).post(p, 1);
}

qint64 count(ShopFixture &s, const char *table)
{
    // The table name is pasted into the SQL text; only literal names are passed here.
    return s.number(QStringLiteral("select count(*) as n from %1").arg(QLatin1String(table)));
}

} // namespace

class TestStockPostings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void postingsMoveTheBarcodeStock();
    void badReceiptsWriteNothing_data();
    void badReceiptsWriteNothing();
    void aReceiptIsReversedOnce();
    void twoTillsSellTheLastPieceWhileGoodsArrive();
};

void TestStockPostings::postingsMoveTheBarcodeStock()
{
    ShopFixture s;
    PostedSales sales(s);
    const GoodsReceipts receipts(s.db());
    NewReceipt in;
    in.supplier = QStringLiteral("广州服装厂");
    // Barcode 1 gets 3 pieces at a cost of 40 and barcode 5 gets 2 with no cost.
    in.lines = { { 1, 3, money("40") }, { 5, 2, std::nullopt } };
    const qint64 receipt = receipts.post(in, sales.cashier(1));
    QCOMPARE(barcodeOnHand(s.db(), 1), 3);
    QCOMPARE(barcodeOnHand(s.db(), 5), 2);
    // 60 + 3 pieces, 5340 + 3 × 89; 40 + 2, 8760 + 2 × 219.
    QCOMPARE(countersOf(s.db(), 1), counters("0", "63", "0", "5607"));
    QCOMPARE(countersOf(s.db(), 2), counters("0", "42", "0", "9198"));

    // Two pieces sold at 80: off the barcode, and off the article as a sale does.
    const qint64 sale = sales.retailSale(0, QStringLiteral("1x2@80"), "0");
    QCOMPARE(barcodeOnHand(s.db(), 1), 1);
    QCOMPARE(countersOf(s.db(), 1), counters("2", "61", "160", "5447"));

    const SaleReturns returns(s.db());
    ReturnRequest back;
    back.saleId = sale;
    back.pieces = { { returns.load(sale).lines.first().saleDetailId, 1 } };
    back.reason = QStringLiteral("尺码不合适");
    const qint64 returned = returns.post(back, sales.cashier(1)).returnId;
    QCOMPARE(barcodeOnHand(s.db(), 1), 2);
    // The return undoes half of the sale: sold 2 − 1, amount 160 − 80, value 5447 + 80 = 5527.
    QCOMPARE(countersOf(s.db(), 1), counters("1", "62", "80", "5527"));

    // More sold than the barcode has: the sale goes in, the stock below zero.
    const qint64 second = sales.retailSale(0, QStringLiteral("1x3@80"), "0");
    // 2 − 3 = −1, with no refusal.
    QCOMPARE(barcodeOnHand(s.db(), 1), -1);

    // Receipts and returns are positive, sales negative, and each movement carries its posting's
    // id.
    QCOMPARE(movementsOf(s.db(), 1),
             QList<Movement>({ { QStringLiteral("进货"), 3, receipt },
                               { QStringLiteral("销售"), -2, sale },
                               { QStringLiteral("退货"), 1, returned },
                               { QStringLiteral("销售"), -3, second } }));
    QCOMPARE(movementsOf(s.db(), 5), QList<Movement>({ { QStringLiteral("进货"), 2, receipt } }));

    const std::optional<PostedReceipt> posted = receipts.read(receipt);
    QVERIFY(posted);
    QCOMPARE(posted->supplier, QStringLiteral("广州服装厂"));
    QCOMPARE(posted->pieces, 5);
    QCOMPARE(posted->amount, money("705")); // 3 × 89 + 2 × 219
    QCOMPARE(posted->lines.size(), 2);
    QCOMPARE(posted->lines[0].barcode, QStringLiteral("69200112"));
    // The cost of 40 is kept on the line, but the receipt amount of 705 uses the retail prices.
    QCOMPARE(posted->lines[0].cost, std::optional<Money>(money("40")));
    QCOMPARE(posted->lines[1].cost, std::optional<Money>());
}

void TestStockPostings::badReceiptsWriteNothing_data()
{
    QTest::addColumn<qint64>("barcode");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("message");
    const QString range = QStringLiteral("条码 69200112 的数量必须是1到99999之间的整数。");
    // Quantities must lie in 1–99999, and the message names the barcode's code.
    QTest::newRow("no pieces") << qint64(1) << qint64(0) << QString() << range;
    QTest::newRow("fewer than none") << qint64(1) << qint64(-2) << QString() << range;
    QTest::newRow("100,000 pieces") << qint64(1) << qint64(100000) << QString() << range;
    QTest::newRow("a cost below zero")
            << qint64(1) << qint64(1) << QStringLiteral("-1")
            << QStringLiteral("条码 69200112 的进价不正确：不能小于0，也不能超过零售价的上限。");
    // Barcode 999 does not exist.
    QTest::newRow("a barcode that is gone")
            << qint64(999) << qint64(1) << QString()
            << QStringLiteral("进货单上有条码已被删除或没有对应的货号，不能保存。");
    // Barcode 0 makes the test body leave the receipt without lines.
    QTest::newRow("no lines") << qint64(0) << qint64(0) << QString()
                              << QStringLiteral("进货单上没有货品，请先扫描条码或输入数量。");
}

void TestStockPostings::badReceiptsWriteNothing()
{
    QFETCH(qint64, barcode);
    QFETCH(qint64, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, message);
    ShopFixture s;
    NewReceipt in;
    // A good line first: the bad one refuses the whole receipt.
    if (barcode > 0)
        in.lines = { { 5, 2, std::nullopt },
                     { barcode, quantity,
                       cost.isEmpty() ? std::nullopt : std::optional<Money>(money(cost)) } };
    QString said;
    try {
        GoodsReceipts(s.db()).post(in, PostedSales(s).cashier(1));
    } catch (const Refusal &r) {
        said = r.message();
    }
    QCOMPARE(said, message);
    // None of the four tables gains a row. Article 2 keeps its sample counters even though its
    // line, barcode 5, was valid.
    QCOMPARE(count(s, "VxrReceipt"), 0);
    QCOMPARE(count(s, "VxrReceiptLine"), 0);
    QCOMPARE(count(s, "VxrStockMove"), 0);
    QCOMPARE(count(s, "VxrStock"), 0);
    QCOMPARE(countersOf(s.db(), 2), counters("0", "40", "0", "8760"));
}

void TestStockPostings::aReceiptIsReversedOnce()
{
    ShopFixture s;
    const Cashier by = PostedSales(s).cashier(1);
    const GoodsReceipts receipts(s.db());
    NewReceipt in;
    in.lines = { { 1, 3, std::nullopt }, { 5, 2, std::nullopt } };
    const qint64 receipt = receipts.post(in, by);
    // The price changes after the goods came in: the reversal takes back what
    // the receipt added, at the price it added it.
    s.t.exec(QStringLiteral("update Pro_Huo set Pro_ShouJia = 99 where Pro_HuoID = 1"));

    // Two tills reverse it at once: one does, the other is told.
    const QList<TillOutcome> outcomes = sorted(onTwoTillsAtOnce(
            s.t, [&](const Database &db, int) { GoodsReceipts(db).reverse(receipt, by); }));
    QCOMPARE(outcomes,
             QList<TillOutcome>({ TillOutcome::committed(),
                                  TillOutcome::refused(QStringLiteral(
                                          "进货单 1 已经冲销过了，不能再冲销。")) }));

    // 3 − 3 and 2 − 2.
    QCOMPARE(barcodeOnHand(s.db(), 1), 0);
    QCOMPARE(barcodeOnHand(s.db(), 5), 0);
    // 5340 although the price is now 99: the reversal takes 3 × 89 = 267 from 5607, not 3 × 99.
    QCOMPARE(countersOf(s.db(), 1), counters("0", "60", "0", "5340"));
    QCOMPARE(countersOf(s.db(), 2), counters("0", "40", "0", "8760"));
    const std::optional<PostedReceipt> original = receipts.read(receipt);
    QVERIFY(original && original->reversedBy > 0);
    // reversedBy links the original to its reversal. The reversal's movement below is the receipt
    // kind with the negative quantity.
    const qint64 reversal = original->reversedBy;
    QCOMPARE(movementsOf(s.db(), 1),
             QList<Movement>({ { QStringLiteral("进货"), 3, receipt },
                               { QStringLiteral("进货"), -3, reversal } }));
    const std::optional<PostedReceipt> opposite = receipts.read(reversal);
    QCOMPARE(opposite->reverses, receipt);
    // The reversal mirrors the receipt, with pieces and amount negative.
    QCOMPARE(opposite->pieces, -5);
    QCOMPARE(opposite->amount, money("-705"));

    const auto refusal = [&](qint64 id) {
        try {
            receipts.reverse(id, by);
        } catch (const Refusal &r) {
            return r.message();
        }
        return QString();
    };
    // A reversal cannot itself be reversed.
    QCOMPARE(refusal(reversal), QStringLiteral("这是一张冲销单，不能再冲销。"));
    QCOMPARE(refusal(99), QStringLiteral("没有找到这张进货单。"));
    // Only the original and the one reversal exist, so the losing till and the refused calls wrote
    // no receipt.
    QCOMPARE(count(s, "VxrReceipt"), 2);
}

void TestStockPostings::twoTillsSellTheLastPieceWhileGoodsArrive()
{
    ShopFixture s;
    const Cashier by = PostedSales(s).cashier(1);
    NewReceipt first;
    first.lines = { { 1, 1, std::nullopt } };
    // One piece on hand before the rounds start.
    GoodsReceipts(s.db()).post(first, by);
    constexpr int Rounds = 4;
    for (int round = 0; round < Rounds; ++round) {
        // Till 1 and 2 each sell the barcode's last piece while till 3 takes
        // two more in, all at the same moment.
        std::array<TillOutcome, 3> outcomes;
        // Each thread waits here after opening its connection, so the three postings start
        // together instead of one after another.
        std::latch opened(3);
        auto till = [&](int number) {
            // A connection per thread, named after the till.
            const std::unique_ptr<Database> db =
                    s.t.connectAgain(QStringLiteral("stock till %1").arg(number));
            opened.arrive_and_wait();
            // Each thread writes only its own slot, and the slots are read after the joins.
            outcomes[number] = outcomeOf([&] {
                if (number < 2) {
                    sellOne(*db, s.clock, QStringLiteral("69200112"));
                } else {
                    NewReceipt in;
                    in.lines = { { 1, 2, std::nullopt } };
                    GoodsReceipts(*db).post(in, by);
                }
            });
        };
        std::thread a(till, 0), b(till, 1), c(till, 2);
        a.join();
        b.join();
        c.join();
        // All three commit every round, since a sale is not refused when the barcode runs out.
        for (const TillOutcome &o : outcomes)
            QCOMPARE(o, TillOutcome::committed());
    }

    // Every sale and every receipt moved the barcode once.
    const qint64 sold = s.number(
            QStringLiteral("select sum(ProShuliang) as n from S_SaleDetail where FTiaoID = 1"));
    const qint64 received = s.number(
            QStringLiteral("select sum(Quantity) as n from VxrReceiptLine where Pro_TiaoID = 1"));
    QCOMPARE(sold, 2 * Rounds);
    QCOMPARE(received, 1 + 2 * Rounds);
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from VxrStockMove where Kind = "
                                     "'销售' and Pro_TiaoID = 1")),
             2 * Rounds);
    // Each sale has its own posting id, so no sale was moved twice or merged with another.
    QCOMPARE(s.number(QStringLiteral("select count(distinct PostingID) as n from VxrStockMove "
                                     "where Kind = '销售'")),
             2 * Rounds);
    // Every sale movement joins an S_Sale row with the same id.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from VxrStockMove m join S_Sale s on "
                                     "s.SaleID = m.PostingID where m.Kind = '销售'")),
             2 * Rounds);
    // The first receipt plus one per round.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from VxrStockMove where Kind = '进货'")),
             1 + Rounds);
    // 1 + 4 × 2 − 4 × 2: all movements together equal the single piece on hand.
    QCOMPARE(s.number(QStringLiteral("select sum(Quantity) as n from VxrStockMove")), 1);
    // 1 + 4 × 2 received, 4 × 2 sold.
    QCOMPARE(barcodeOnHand(s.db(), 1), 1);
    // 60 + 9 − 8 in stock; 5340 + 9 × 89 − 8 × 89.
    QCOMPARE(countersOf(s.db(), 1), counters("8", "61", "712", "5429"));
}

QTEST_GUILESS_MAIN(TestStockPostings)
#include "tst_stock_postings.moc"
