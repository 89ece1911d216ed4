// The open order and the sale posting on the database: the rows a posting writes,
// exact stored value, refusals and failures that leave nothing behind.

#include "MessageRecorder.h"
#include "TestDatabase.h"
#include "TestMoney.h"
#include "TwoTills.h"
#include "data/Clock.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "data/UserError.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"
#include "till/PaymentAmounts.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// The fixed time given to every FixedClock here; postingWritesTheSale checks that the sale row's
// SaleDate equals it exactly.
const QDateTime kSaleTime(QDate(2026, 3, 14), QTime(15, 9, 26));

// A member of the demo shop with the stored value given and no points or spending.
qint64 memberWith(TestDatabase &t, const QString &card, const char *storedValue)
{
    // Zeroing points and spending means that, after a posting, the member's values equal exactly
    // what the posting added. Only demo cards are passed here, so the update finds its row.
    Query(t.db(),
          QStringLiteral("UPDATE User_Info SET User_ChuZhi = :v, User_Num = 0, User_MoneyAll = 0 "
                         "WHERE User_Card = :card"))
            .bindMoney(QStringLiteral(":v"), money(storedValue))
            .bind(QStringLiteral(":card"), card)
            .exec();
    // The ID is read back by the same card; the callers pass only cards that exist in the demo
    // data.
    Query q(t.db(), QStringLiteral("select User_ID from User_Info where User_Card = :card"));
    q.bind(QStringLiteral(":card"), card).exec();
    q.next();
    return q.integer(QStringLiteral("User_ID"));
}

// Lines written as "price x quantity @ points;…", on the demo shop's lists.
QList<qint64> addLines(const OrderBook &book, const QString &card, const QString &items)
{
    // "19.9x3@1;10x1@0" gives two lines: sale price 19.9, list price 20.9, quantity 3 and 1 point,
    // then 10, 11, 1 and 0 points. Names and memos are numbered 货品1, 备注1 and so on, counting from
    // 1 again on each call; postingWritesTheSale matches them in detail order. Each part must hold
    // an x and an @.
    QList<qint64> ids;
    int n = 0;
    for (const QString &item : items.split(QLatin1Char(';'))) {
        const QStringList priceRest = item.split(QLatin1Char('x'));
        const QStringList qtyPoints = priceRest[1].split(QLatin1Char('@'));
        NewOrderLine line;
        line.memberCard = card;
        line.storeName = QStringLiteral("东门分店");
        line.brandName = QStringLiteral("森林人");
        line.categoryName = QStringLiteral("裤子");
        line.assistantName = QStringLiteral("小李");
        line.adminId = 1;
        line.productName = QStringLiteral("货品%1").arg(++n);
        // The list price is one above the sale price on every line, which postingWritesTheSale
        // checks on each detail row.
        line.listPrice = *Money::parse(priceRest[0]) + money("1");
        line.salePrice = *Money::parse(priceRest[0]);
        line.quantity = qtyPoints[0].toLongLong();
        line.points = *Money::parse(qtyPoints[1]);
        line.memo = QStringLiteral("备注%1").arg(n);
        ids << book.addLine(line);
    }
    return ids;
}

// The query must name its single result column n, as every caller's "count(*) as n" does.
qint64 count(TestDatabase &t, const QString &sql)
{
    Query q(t.db(), sql);
    q.exec();
    q.next();
    return q.integer(QStringLiteral("n"));
}

// The member's three money columns, read together after a posting or a refusal.
struct MemberValues
{
    Money storedValue, points, spent;
};

MemberValues memberValues(TestDatabase &t, qint64 id)
{
    Query q(t.db(), QStringLiteral("select * from User_Info where User_ID = :id"));
    q.bind(QStringLiteral(":id"), id).exec();
    q.next();
    return { q.money(QStringLiteral("User_ChuZhi")), q.money(QStringLiteral("User_Num")),
             q.money(QStringLiteral("User_MoneyAll")) };
}

// The payment of an order whose total and points were worked out by hand.
PaymentRequest requestFor(qint64 memberId, const QList<qint64> &lines, const char *due,
                          const char *points, Money storedValue)
{
    // storedValue is the balance the till saw when it loaded the member, and it need not match the
    // database: the refusal and two-till tests pass 100 after the card was drawn down. Cash and
    // card amounts are left to the caller. The store is the demo's ID 2 and the typed card is
    // 8003.
    PaymentRequest p;
    p.memberId = memberId;
    p.orderIds = lines;
    p.storeId = 2;
    p.enteredCard = QStringLiteral("8003");
    p.amountDue = money(due);
    p.points = money(points);
    p.storedValue = storedValue;
    return p;
}

} // namespace

// Each test that uses the database creates its own TestDatabase and demo data, and checks its rows
// from there.
class TestSalesCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesUseTheLookupsAndShowGeneralNumbers();
    void deletingLines();
    void postingWritesTheSale_data();
    void postingWritesTheSale();
    void refusedPaymentWritesNothing_data();
    void refusedPaymentWritesNothing();
    void failureAfterTheHeaderLeavesNoTrace();
    void paymentRules_data();
    void paymentRules();
    void twoTillsCannotOverdrawACard();
    void twoTillsPayingOneMemberAtOnce();
    void aPostingWaitsForTheMemberAnotherTillHolds();
    void anOrderChangedElsewhereIsNotPaid();
    void emptyAndFreeOrders();
    void addLineGuards_data();
    void addLineGuards();
    void busyDatabaseRefusesClearly();
};

// The first line resolves the demo's store, brand, category and assistant names to ID 2. It stores
// per-line totals: 19.9 × 3 = 59.7 and 1 × 3 = 3 points. A second line with an unknown store and
// no other names shows that the lookups store 0 instead of refusing.
void TestSalesCore::linesUseTheLookupsAndShowGeneralNumbers()
{
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const OrderBook book(t.db());
    addLines(book, QStringLiteral("8003"), QStringLiteral("19.9x3@1"));
    NewOrderLine unknown;
    unknown.memberCard = QStringLiteral("8003");
    unknown.storeName = QStringLiteral("无此店");
    unknown.productName = QStringLiteral("散货");
    unknown.salePrice = money("0.5");
    unknown.quantity = 1;
    book.addLine(unknown);

    Query q(t.db(), QStringLiteral("select * from S_Order order by OrderID"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.integer(QStringLiteral("UserID")), member);
    QCOMPARE(q.integer(QStringLiteral("StoreID")), 2);
    QCOMPARE(q.integer(QStringLiteral("BrandID")), 2);
    QCOMPARE(q.integer(QStringLiteral("ProSortID")), 2);
    QCOMPARE(q.integer(QStringLiteral("DaogouID")), 2);
    QCOMPARE(q.money(QStringLiteral("ProSalePrice2")), money("59.7"));
    QCOMPARE(q.money(QStringLiteral("ProJifen2")), money("3"));
    QVERIFY(q.next());
    QCOMPARE(q.integer(QStringLiteral("StoreID")), 0); // a name that finds nothing stores 0
    QCOMPARE(q.integer(QStringLiteral("BrandID")), 0);

    // The model has twelve columns. Column 0, 序号, holds the order line's ID, which deletingLines
    // reads as one, so the row check starts at column 1. Numbers show in general form: 20.9, not
    // 20.90.
    OrderLinesModel model;
    book.showLines(model, member);
    const QStringList titles = { QStringLiteral("序号"),   QStringLiteral("类别"),
                                 QStringLiteral("产品"),   QStringLiteral("价格"),
                                 QStringLiteral("打折价"), QStringLiteral("积分"),
                                 QStringLiteral("数量"),   QStringLiteral("总价格"),
                                 QStringLiteral("总积分"), QStringLiteral("品牌"),
                                 QStringLiteral("导购"),   QStringLiteral("店名") };
    QCOMPARE(model.columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
    QCOMPARE(model.rowCount(), 2);
    const QStringList first = { QStringLiteral("裤子"),    QStringLiteral("货品1"),
                                QStringLiteral("20.9"),    QStringLiteral("19.9"),
                                QStringLiteral("1"),       QStringLiteral("3"),
                                QStringLiteral("59.7"),    QStringLiteral("3"),
                                QStringLiteral("森林人"),  QStringLiteral("小李"),
                                QStringLiteral("东门分店") };
    for (int c = 1; c < titles.size(); ++c)
        QCOMPARE(model.index(0, c).data().toString(), first[c - 1]);

    // The totals add both lines: 59.7 + 0.5 = 60.2, and 3 + 0 = 3 points.
    const OrderTotals totals = book.totals(member);
    QCOMPARE(totals.amount, money("60.2"));
    QCOMPARE(totals.points, money("3"));
    // Member ID -1 leaves the model with no rows, replacing the two rows shown before.
    book.showLines(model, -1);
    QCOMPARE(model.rowCount(), 0);
}

// Member a gets lines priced 1, 2 and 3, and member b one line priced 4, so each delete shows up
// in a's total alone.
void TestSalesCore::deletingLines()
{
    TestDatabase t;
    t.addDemo();
    const qint64 a = memberWith(t, QStringLiteral("8003"), "100");
    const qint64 b = memberWith(t, QStringLiteral("8001"), "300");
    const OrderBook book(t.db());
    addLines(book, QStringLiteral("8003"), QStringLiteral("1x1@0;2x1@0;3x1@0"));
    addLines(book, QStringLiteral("8001"), QStringLiteral("4x1@0"));

    OrderLinesModel model;
    book.showLines(model, a);
    // Row 1, column 0 is the ID of a's line priced 2; deleting it leaves 1 + 3 = 4.
    book.deleteLine(model.index(1, 0).data().toLongLong());
    QCOMPARE(book.totals(a).amount, money("4"));
    // Clearing a's lines leaves b's line of 4 in place.
    book.deleteMemberLines(a);
    QCOMPARE(book.totals(a).amount, Money());
    QCOMPARE(book.totals(b).amount, money("4"));
}

// The lines use addLines's format, and the detail columns are comma-joined in SaleDetailID order.
// In the mixed row, 19.9 × 3 + 10 = 69.7 is paid with 20 in cash and 49.7 from the card, leaving
// 100 − 49.7 = 50.3. In the last row the lines carry 2.5 and 3.5 points. They are stored as 2 and
// 4, with each tie going to the even number, while the sale keeps 2.5 + 3.5 = 6.
void TestSalesCore::postingWritesTheSale_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("salePoints");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("detailPoints");
    QTest::addColumn<QString>("detailQuantities");

    QTest::newRow("cash only") << "19.9x3@1"
                               << "59.7"
                               << "3"
                               << "100"
                               << "0"
                               << "100"
                               << "1"
                               << "3";
    QTest::newRow("card only: 100 - 59.7") << "19.9x3@1"
                                           << "59.7"
                                           << "3"
                                           << "0"
                                           << "59.7"
                                           << "40.3"
                                           << "1"
                                           << "3";
    QTest::newRow("mixed") << "19.9x3@1;10x1@0"
                           << "69.7"
                           << "3"
                           << "20"
                           << "49.7"
                           << "50.3"
                           << "1,0"
                           << "3,1";
    QTest::newRow("points halves to even") << "10x1@2.5;10x1@3.5"
                                           << "20"
                                           << "6"
                                           << "20"
                                           << "0"
                                           << "100"
                                           << "2,4"
                                           << "1,1";
}

// Checks every row a posting writes: one sale row, one detail per listed line, the member's new
// values and the removal of the paid open order. Another member's open line stays untouched.
void TestSalesCore::postingWritesTheSale()
{
    QFETCH(QString, lines);
    QFETCH(QString, due);
    QFETCH(QString, salePoints);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, storedAfter);
    QFETCH(QString, detailPoints);
    QFETCH(QString, detailQuantities);

    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const qint64 other = memberWith(t, QStringLiteral("8001"), "300");
    const OrderBook book(t.db());
    addLines(book, QStringLiteral("8001"), QStringLiteral("5x1@1")); // another member's open order
    const QList<qint64> listed = addLines(book, QStringLiteral("8003"), lines);
    FixedClock clock(kSaleTime);
    const SalePosting posting(t.db(), clock);

    // requestFor takes C strings, so the row's texts go through toLatin1. The till saw a stored
    // value of 100, as memberWith set it.
    PaymentRequest p = requestFor(member, listed, due.toLatin1().constData(),
                                  salePoints.toLatin1().constData(), money("100"));
    p.cash = *Money::parse(cash);
    p.cardAmount = *Money::parse(card);
    qint64 saleId = 0;
    // A UserError fails the test with its own message instead of ending the run with an uncaught
    // exception.
    try {
        saleId = posting.post(p, 7);
    } catch (const UserError &e) {
        QFAIL(qPrintable(e.message()));
    }

    Query sale(t.db(), QStringLiteral("select * from S_Sale"));
    sale.exec();
    QVERIFY(sale.next());
    QCOMPARE(sale.integer(QStringLiteral("SaleID")), saleId);
    QCOMPARE(sale.integer(QStringLiteral("UserID")), member);
    // The admin ID is the second argument to post, 7 here.
    QCOMPARE(sale.integer(QStringLiteral("AdminID")), 7);
    QCOMPARE(sale.integer(QStringLiteral("StoreID")), 2);
    QCOMPARE(sale.money(QStringLiteral("PriceAll")), *Money::parse(due));
    QCOMPARE(sale.money(QStringLiteral("JiFenAll")), *Money::parse(salePoints));
    QCOMPARE(sale.dateTime(QStringLiteral("SaleDate")), kSaleTime);
    QVERIFY(!sale.next());

    // n follows addLines's numbering for member 8003's lines, so each detail's name and memo must
    // match its position.
    Query detail(t.db(), QStringLiteral("select * from S_SaleDetail order by SaleDetailID"));
    detail.exec();
    QStringList points, quantities;
    int n = 0;
    while (detail.next()) {
        ++n;
        QCOMPARE(detail.integer(QStringLiteral("SaleID")), saleId);
        QCOMPARE(detail.integer(QStringLiteral("UserID")), member);
        QCOMPARE(detail.integer(QStringLiteral("BrandID")), 2);
        QCOMPARE(detail.integer(QStringLiteral("ProSortID")), 2);
        QCOMPARE(detail.integer(QStringLiteral("DaogouID")), 2);
        QCOMPARE(detail.text(QStringLiteral("ProName")), QStringLiteral("货品%1").arg(n));
        QCOMPARE(detail.text(QStringLiteral("OrderOther")), QStringLiteral("备注%1").arg(n));
        QCOMPARE(detail.money(QStringLiteral("ProPrice"))
                         - detail.money(QStringLiteral("ProSalePrice")),
                 money("1"));
        points << detail.text(QStringLiteral("ProJifen"));
        quantities << detail.text(QStringLiteral("ProShuliang"));
    }
    QCOMPARE(points.join(QLatin1Char(',')), detailPoints);
    QCOMPARE(quantities.join(QLatin1Char(',')), detailQuantities);

    // memberWith zeroed points and spending, so after the posting they equal exactly the sale's
    // points and amount due.
    const MemberValues after = memberValues(t, member);
    QCOMPARE(after.storedValue, *Money::parse(storedAfter));
    QCOMPARE(after.points, *Money::parse(salePoints));
    QCOMPARE(after.spent, *Money::parse(due));
    QCOMPARE(book.totals(member).amount, Money()); // the open order is gone
    QCOMPARE(book.totals(other).amount, money("5")); // and only this member's
    QCOMPARE(memberValues(t, other).storedValue, money("300"));
}

// Every request says the till saw 100, while balance is what the database holds when post runs.
// The second row is therefore refused against 10, and the message shows 10, not 100.
void TestSalesCore::refusedPaymentWritesNothing_data()
{
    QTest::addColumn<QString>("balance"); // what the database holds
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");

    QTest::newRow("zero payment") << "100"
                                  << "0"
                                  << "0"
                                  << "现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!";
    QTest::newRow("card above the balance (another till spent it)")
            << "10"
            << "39.7"
            << "20"
            << "收付款方式中所输入的储值金额[20]不能大于卡面金额[10 ]和应付金额[59.70]!";
    QTest::newRow("card above the amount due")
            << "100"
            << "0"
            << "60"
            << "收付款方式中所输入的储值金额[60]不能大于卡面金额[100 ]和应付金额[59.70]!";
    QTest::newRow("not enough") << "100"
                                << "50"
                                << "0"
                                << "收款方式中实收金额必须大于等于应收金额!";
    // 100 - 10 covers 59.70, but a negative card amount would add 10 to the card.
    QTest::newRow("negative card amount") << "100"
                                          << "100"
                                          << "-10"
                                          << "收款方式中实收金额必须大于等于应收金额!";
}

// Every refusal must leave the database as it was: no sale or detail rows, the balance and
// spending unchanged, and the 59.7 open order still there to pay.
void TestSalesCore::refusedPaymentWritesNothing()
{
    QFETCH(QString, balance);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, message);

    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), balance.toLatin1().constData());
    const OrderBook book(t.db());
    const QList<qint64> listed = addLines(book, QStringLiteral("8003"), QStringLiteral("19.9x3@1"));
    FixedClock clock(kSaleTime);
    const SalePosting posting(t.db(), clock);

    // The window saw 100 when it loaded the member.
    PaymentRequest p = requestFor(member, listed, "59.7", "3", money("100"));
    p.cash = *Money::parse(cash);
    p.cardAmount = *Money::parse(card);
    try {
        posting.post(p, 1);
        // Reached only when post returns normally, which no row allows.
        QFAIL("posted");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 0);
    QCOMPARE(memberValues(t, member).storedValue, *Money::parse(balance));
    QCOMPARE(memberValues(t, member).spent, Money());
    QCOMPARE(book.totals(member).amount, money("59.7"));
}

// The posting is undone as a whole. After the failure there is no sale and no detail, the card
// still holds 100, and the open order is still listed.
void TestSalesCore::failureAfterTheHeaderLeavesNoTrace()
{
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const OrderBook book(t.db());
    const QList<qint64> listed = addLines(book, QStringLiteral("8003"), QStringLiteral("19.9x3@1"));
    FixedClock clock(kSaleTime);
    const SalePosting posting(t.db(), clock);
    // The sale row goes in; its first line does not.
    t.failInsertsInto(QStringLiteral("S_SaleDetail"));

    PaymentRequest p = requestFor(member, listed, "59.7", "3", money("100"));
    p.cardAmount = money("59.7");
    QVERIFY_THROWS_EXCEPTION(DbError, posting.post(p, 1));
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 0);
    QCOMPARE(memberValues(t, member).storedValue, money("100"));
    QCOMPARE(book.totals(member).amount, money("59.7"));

    // The connection is usable again and the retry posts the whole sale.
    t.allowInserts(QStringLiteral("S_SaleDetail"));
    posting.post(p, 1);
    // The retry draws 59.7 from the card, leaving 100 − 59.7 = 40.3, and writes its one detail
    // row.
    QCOMPARE(memberValues(t, member).storedValue, money("40.3"));
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 1);
}

void TestSalesCore::paymentRules_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QString>("cash"); // as typed
    QTest::addColumn<QString>("card"); // as typed
    QTest::addColumn<QString>("outcome"); // "received change", or the refusal

    const QString empty =
            QStringLiteral("现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!");
    const QString notEnough = QStringLiteral("收款方式中实收金额必须大于等于应收金额!");
    QTest::newRow("cash covers") << "59.7"
                                 << "0"
                                 << "100"
                                 << "0"
                                 << "100 40.3";
    QTest::newRow("card pays exactly") << "59.7"
                                       << "100"
                                       << "0"
                                       << "59.7"
                                       << "59.7 0";
    QTest::newRow("mixed") << "59.7"
                           << "100"
                           << "20"
                           << "39.7"
                           << "59.7 0";
    QTest::newRow("blanks around") << "59.7"
                                   << "100"
                                   << " 60 "
                                   << "0"
                                   << "60 0.3";
    QTest::newRow("both typed 0") << "59.7"
                                  << "100"
                                  << "0"
                                  << "0" << empty;
    QTest::newRow("0.00 with something due") << "59.7"
                                             << "100"
                                             << "0.00"
                                             << "0" << empty;
    QTest::newRow("free items need no payment") << "0"
                                                << "0"
                                                << "0.00"
                                                << "0"
                                                << "0 0";
    QTest::newRow("not enough") << "59.7"
                                << "100"
                                << "50"
                                << "0" << notEnough;
    QTest::newRow("negative card amount") << "59.7"
                                          << "100"
                                          << "100"
                                          << "-10" << notEnough;
    QTest::newRow("card above the stored value")
            << "59.7"
            << "10"
            << "49.7"
            << "20"
            << "收付款方式中所输入的储值金额[20]不能大于卡面金额[10 ]和应付金额[59.70]!";
    QTest::newRow("card above the amount due")
            << "59.7"
            << "100"
            << "0"
            << "60.0"
            << "收付款方式中所输入的储值金额[60.0]不能大于卡面金额[100 ]和应付金额[59.70]!";
    // A lone point, a third decimal and an amount beyond the range are refused by parse itself,
    // before checkConfirm runs.
    QTest::newRow("a lone point") << "59.7"
                                  << "0"
                                  << "."
                                  << "0"
                                  << "“.”不是有效的数值。";
    // Money is typed to the cent.
    QTest::newRow("a third decimal") << "59.7"
                                     << "0"
                                     << "100.001"
                                     << "0"
                                     << "“100.001”的小数位数太多，输入的金额最多两位小数（到分）。";
    QTest::newRow("beyond the range") << "59.7"
                                      << "0"
                                      << "100000000000"
                                      << "0"
                                      << "金额超出范围，请检查数量和价格。";
}

// Exercises PaymentAmounts alone, with no database. parse turns each typed text into an amount,
// and checkConfirm sees the raw texts; both throw Refusal, whose message becomes the result.
// coversDue must hold whenever the checks pass.
void TestSalesCore::paymentRules()
{
    QFETCH(QString, due);
    QFETCH(QString, storedValue);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, outcome);

    PaymentAmounts amounts;
    amounts.due = *Money::parse(due);
    amounts.storedValue = *Money::parse(storedValue);
    QString result;
    try {
        amounts.cash = PaymentAmounts::parse(cash);
        amounts.card = PaymentAmounts::parse(card);
        amounts.checkConfirm(cash, card);
        result = amounts.received().toGeneralText() + QLatin1Char(' ')
                + amounts.change().toGeneralText();
        QVERIFY(amounts.coversDue());
    } catch (const Refusal &e) {
        result = e.message();
    }
    QCOMPARE(result, outcome);
}

// Till B's request still says the card holds 100, but A's payment left 40.3 in the database. B's
// card amount of 59.7 is refused against 40.3, the database's figure, and only A's sale exists.
void TestSalesCore::twoTillsCannotOverdrawACard()
{
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    // A second connection to the same database stands for the other till; each till gets its own
    // order book and posting.
    const std::unique_ptr<Database> tillB = t.connectAgain(QStringLiteral("till B"));
    FixedClock clock(kSaleTime);
    const OrderBook bookA(t.db());
    const OrderBook bookB(*tillB);
    const SalePosting postingA(t.db(), clock);
    const SalePosting postingB(*tillB, clock);

    // Both tills loaded the card while it held 100.
    PaymentRequest a =
            requestFor(member, addLines(bookA, QStringLiteral("8003"), QStringLiteral("59.7x1@0")),
                       "59.7", "0", money("100"));
    a.cardAmount = money("59.7");
    postingA.post(a, 1);

    PaymentRequest b =
            requestFor(member, addLines(bookB, QStringLiteral("8003"), QStringLiteral("59.7x1@0")),
                       "59.7", "0", money("100"));
    b.cardAmount = money("59.7");
    try {
        postingB.post(b, 2);
        QFAIL("the card was overdrawn");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("收付款方式中所输入的储值金额[59.7]不能大于卡面金额[40.3 "
                                "]和应付金额[59.70]!"));
    }
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 1);
    QCOMPARE(memberValues(t, member).storedValue, money("40.3"));

    // What is left on the card, the rest in cash: the card ends at exactly 0.
    b.cardAmount = money("40.3");
    // 40.3 from the card plus 19.4 in cash is exactly the 59.7 due.
    b.cash = money("19.4");
    postingB.post(b, 2);
    QCOMPARE(memberValues(t, member).storedValue, Money());
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 2);
}

void TestSalesCore::twoTillsPayingOneMemberAtOnce()
{
    // Two tills have member 8003 loaded with the same open order and both press
    // confirm at the same moment, round after round: each round exactly one sale
    // is written, with its lines, and the card is charged once.
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "1000");
    const OrderBook book(t.db());
    // Each round lists 10 × 2 + 5.5 = 25.5 with 1 × 2 = 2 points, and pays 5.5 in cash and 20 from
    // the card.
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        const QList<qint64> listed =
                addLines(book, QStringLiteral("8003"), QStringLiteral("10x2@1;5.5x1@0"));
        // onTwoTillsAtOnce runs the lambda once per till, passing that till's Database and its
        // number, which is used as the admin ID; the outcomes list holds one result per till.
        const QList<TillOutcome> outcomes = onTwoTillsAtOnce(t, [&](const Database &db, int till) {
            FixedClock clock(kSaleTime);
            const SalePosting posting(db, clock);
            PaymentRequest p = requestFor(member, listed, "25.5", "2", money("1000"));
            p.cash = money("5.5");
            p.cardAmount = money("20");
            posting.post(p, till);
        });
        // Sorting makes the check independent of which till wins; the other till is refused with
        // the changed-order message.
        QCOMPARE(
                sorted(outcomes),
                QList<TillOutcome>(
                        { TillOutcome::committed(),
                          TillOutcome::refused(QStringLiteral(
                                  "该会员的购买清单已在另一台收银机上改变，本次没有收款。请重新刷卡，核对购买清单后再收款结帐。")) }));
    }
    // Across all rounds there are twelve sales with two details each, and no open lines are left.
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), rounds);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 2 * rounds);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Order")), 0);
    // Every sale's amount is the sum of its own lines.
    QCOMPARE(count(t,
                   QStringLiteral("select count(*) as n from S_Sale s where s.PriceAll <> "
                                  "(select sum(d.ProSalePrice * d.ProShuliang) from "
                                  "S_SaleDetail d where d.SaleID = s.SaleID)")),
             0);
    const MemberValues after = memberValues(t, member);
    // 1000 − 20 × 12 = 760 left on the card, 25.5 × 12 = 306 spent and 2 × 12 = 24 points.
    QCOMPARE(after.storedValue, money("1000") - money("20").times(rounds));
    QCOMPARE(after.spent, money("25.5").times(rounds));
    QCOMPARE(after.points, money("2").times(rounds));
}

void TestSalesCore::aPostingWaitsForTheMemberAnotherTillHolds()
{
    // Another till holds member 8003 in an open transaction (PostgreSQL locks
    // the member's row; SQLite the whole file). The posting waits for it before
    // it touches the open order, so the other till can still work on the order
    // lines meanwhile instead of the two waiting for each other; once the member
    // is released the posting goes through.
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const OrderBook book(t.db());
    const QList<qint64> listed =
            addLines(book, QStringLiteral("8003"), QStringLiteral("10x2@1;5.5x1@0"));
    // The row-lock steps below run only when the database is not SQLite.
    const bool rowLocks = !t.db().dialect().isSqlite();

    const std::unique_ptr<Database> other = t.connectAgain(QStringLiteral("other till"));
    // held stays open until the commit near the end, keeping the member locked while the posting
    // runs.
    Transaction held(*other);
    if (rowLocks) {
        Query q(*other,
                QStringLiteral("select User_ID from User_Info where User_ID = :id FOR UPDATE"));
        q.bind(QStringLiteral(":id"), member).exec();
        QVERIFY(q.next());
    }

    // TillInThread runs the posting on another thread, so this thread can keep using other while
    // the posting waits.
    TillInThread till(t, [&](const Database &db) {
        const FixedClock clock(kSaleTime);
        PaymentRequest p = requestFor(member, listed, "25.5", "2", money("100"));
        p.cash = money("5.5");
        p.cardAmount = money("20");
        SalePosting(db, clock).post(p, 1);
    });
    // The posting must be blocked on the lock, not finished and not failed.
    QVERIFY(till.waitsForLock());
    QVERIFY(!till.isFinished());
    if (rowLocks) {
        // NOWAIT: a line the posting had taken already would fail here at once.
        QList<qint64> ids;
        // outcomeOf records whether the block ran through. committed here means NOWAIT found no
        // order line already locked.
        const TillOutcome linesLocked = outcomeOf([&] {
            Query lines(*other,
                        QStringLiteral("select OrderID from S_Order where UserID = :id order by "
                                       "OrderID FOR UPDATE NOWAIT"));
            lines.bind(QStringLiteral(":id"), member).exec();
            while (lines.next())
                ids << lines.integer(QStringLiteral("OrderID"));
        });
        QCOMPARE(linesLocked, TillOutcome::committed());
        // Getting every listed ID back shows the posting has taken none of the order rows while it
        // waits for the member.
        QCOMPARE(ids, listed);
    }
    QVERIFY(!till.isFinished());

    // Committing releases the member, and the posting completes: one sale, two details, no open
    // lines and 100 − 20 = 80 on the card.
    held.commit();
    QCOMPARE(till.outcome(), TillOutcome::committed());
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 1);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 2);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Order")), 0);
    QCOMPARE(memberValues(t, member).storedValue, money("80"));
}

// Till A's request names only its own line, while the member's open order holds two.
void TestSalesCore::anOrderChangedElsewhereIsNotPaid()
{
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const std::unique_ptr<Database> tillB = t.connectAgain(QStringLiteral("till B"));
    const OrderBook bookA(t.db());
    const OrderBook bookB(*tillB);
    FixedClock clock(kSaleTime);
    const SalePosting postingA(t.db(), clock);

    // Till A lists one line; till B adds another to the same member meanwhile.
    const QList<qint64> listed = addLines(bookA, QStringLiteral("8003"), QStringLiteral("10x1@1"));
    addLines(bookB, QStringLiteral("8003"), QStringLiteral("20x1@2"));
    PaymentRequest p = requestFor(member, listed, "10", "1", money("100"));
    p.cash = money("10");
    try {
        postingA.post(p, 1);
        QFAIL("paid an order that changed on another till");
    } catch (const Refusal &e) {
        QCOMPARE(
                e.message(),
                QStringLiteral(
                        "该会员的购买清单已在另一台收银机上改变，本次没有收款。请重新刷卡，核对购买清单后再收款结帐。"));
    }
    // The refusal writes no sale and leaves both open lines in place.
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Order")), 2);

    // Reloaded, the till lists both lines and pays them.
    PaymentRequest reloaded = requestFor(member, listed + QList<qint64> { listed.first() + 1 },
                                         "30", "3", money("100"));
    // The reloaded request takes B's line as the ID after A's. Both lines together are 10 + 20 =
    // 30 with 1 + 2 = 3 points, all paid in cash.
    reloaded.cash = money("30");
    postingA.post(reloaded, 1);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 2);
    QCOMPARE(memberValues(t, member).spent, money("30"));
}

// An empty list of order IDs is refused even with cash offered. Lines priced 0 are still a sale,
// written with their detail row and no charge to the card.
void TestSalesCore::emptyAndFreeOrders()
{
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const OrderBook book(t.db());
    FixedClock clock(kSaleTime);
    const SalePosting posting(t.db(), clock);

    PaymentRequest nothing = requestFor(member, {}, "0", "0", money("100"));
    nothing.cash = money("10");
    try {
        posting.post(nothing, 1);
        QFAIL("an order without lines was posted");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), QStringLiteral("该会员没有购买任何产品，不能收款结帐！"));
    }
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 0);

    // Free items are a sale: nothing is paid, the lines are recorded.
    PaymentRequest free =
            requestFor(member, addLines(book, QStringLiteral("8003"), QStringLiteral("0x2@0")), "0",
                       "0", money("100"));
    posting.post(free, 1);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 1);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_SaleDetail")), 1);
    QCOMPARE(memberValues(t, member).storedValue, money("100"));
}

// An empty message means the line must be written. The largest quantity, 2147483647, with a
// 100-character name and a 150-character memo is accepted, so those limits are inclusive;
// 2147483648 and a 101-character name are refused. 99999 × 2000000000 exceeds the money range.
void TestSalesCore::addLineGuards_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("price"); // list price; the sale price is one less unless 0
    QTest::addColumn<QString>("points");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("memoLength");
    QTest::addColumn<QString>("message"); // empty: written

    const QString negative = QStringLiteral("价格、打折价和积分不能为负数！");
    const QString quantity = QStringLiteral("数量只能为1到2147483647之间的整数！");
    QTest::newRow("the largest quantity") << "8003"
                                          << "1"
                                          << "0" << qint64(2147483647) << 100 << 150 << "";
    QTest::newRow("a card nobody has") << "9999"
                                       << "10"
                                       << "0" << qint64(1) << 5 << 0 << "没有找到该用户";
    QTest::newRow("a negative price") << "8003"
                                      << "-10"
                                      << "0" << qint64(1) << 5 << 0 << negative;
    QTest::newRow("negative points") << "8003"
                                     << "10"
                                     << "-1" << qint64(1) << 5 << 0 << negative;
    QTest::newRow("quantity 0") << "8003"
                                << "10"
                                << "0" << qint64(0) << 5 << 0 << quantity;
    QTest::newRow("a negative quantity") << "8003"
                                         << "10"
                                         << "0" << qint64(-3) << 5 << 0 << quantity;
    QTest::newRow("beyond the integer column") << "8003"
                                               << "1"
                                               << "0" << qint64(2147483648) << 5 << 0 << quantity;
    QTest::newRow("a name longer than its column")
            << "8003"
            << "10"
            << "0" << qint64(1) << 101 << 0 << "产品最多100个字，请缩短后再保存。";
    QTest::newRow("a memo of ten thousand characters")
            << "8003"
            << "10"
            << "0" << qint64(1) << 5 << 10000 << "备注最多150个字，请缩短后再保存。";
    QTest::newRow("a line total beyond the range")
            << "8003"
            << "99999"
            << "0" << qint64(2000000000) << 5 << 0 << "金额超出范围，请检查数量和价格。";
}

// On success exactly one open line exists, with the quantity and the full name as given; on a
// UserError no row was written.
void TestSalesCore::addLineGuards()
{
    QFETCH(QString, card);
    QFETCH(QString, price);
    QFETCH(QString, points);
    QFETCH(qint64, quantity);
    QFETCH(int, nameLength);
    QFETCH(int, memoLength);
    QFETCH(QString, message);

    TestDatabase t;
    t.addDemo();
    const OrderBook book(t.db());
    NewOrderLine line;
    line.memberCard = card;
    line.storeName = QStringLiteral("东门分店");
    line.listPrice = money(price.toLatin1().constData());
    line.salePrice = line.listPrice;
    line.points = money(points.toLatin1().constData());
    line.quantity = quantity;
    // The name is one character repeated, so its length in characters is what the 100-character
    // limit counts.
    line.productName = QString(nameLength, QChar(0x886B)); // 衫
    line.memo = QString(memoLength, QLatin1Char('m'));
    try {
        book.addLine(line);
        QVERIFY2(message.isEmpty(), "written");
        QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Order")), 1);
        Query q(t.db(), QStringLiteral("select ProShuliang, ProName from S_Order"));
        q.exec();
        q.next();
        QCOMPARE(q.integer(QStringLiteral("ProShuliang")), quantity);
        QCOMPARE(q.text(QStringLiteral("ProName")), line.productName);
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Order")), 0);
    }
}

// Another connection keeps its write to the member uncommitted, so a till with a short busy
// timeout gives up with the busy message. After the commit the same payment posts.
void TestSalesCore::busyDatabaseRefusesClearly()
{
    TestDatabase t;
    t.addDemo();
    const qint64 member = memberWith(t, QStringLiteral("8003"), "100");
    const QList<qint64> listed =
            addLines(OrderBook(t.db()), QStringLiteral("8003"), QStringLiteral("10x1@0"));

    // Another till holds the member (SQLite: the whole database) and does not let go.
    const std::unique_ptr<Database> other = t.connectAgain(QStringLiteral("other till"));
    Transaction holding(*other);
    // User_Num = User_Num leaves the value as it was but still makes this a write to the member's
    // row inside the open transaction.
    Query(*other, QStringLiteral("UPDATE User_Info SET User_Num = User_Num WHERE User_ID = :id"))
            .bind(QStringLiteral(":id"), member)
            .exec();

    // A 300 ms busy timeout makes the posting give up quickly instead of waiting for the holding
    // till.
    ConnectionSettings impatient = t.settings();
    impatient.busyTimeoutMs = 300;
    Database till(impatient, QStringLiteral("impatient till"));
    till.open();
    QList<bool> waits;
    // The hook records each change of waiting state, true on entering a wait and false on leaving
    // it.
    till.setWaitHook([&waits](bool waiting) { waits << waiting; });
    FixedClock clock(kSaleTime);
    PaymentRequest p = requestFor(member, listed, "10", "0", money("100"));
    p.cash = money("10");
    try {
        SalePosting(till, clock).post(p, 1);
        QFAIL("posted past another till's lock");
    } catch (const DbError &e) {
        QCOMPARE(
                e.message(),
                QStringLiteral(
                        "数据库正忙（另一台收银机或程序正在写入），本次操作没有保存，请稍后再试。"));
    }
    // SQLite told the program while it waited; PostgreSQL waits inside the server.
    if (t.db().dialect().isSqlite())
        QCOMPARE(waits, (QList<bool> { true, false }));
    // Depth 0 shows the failed posting left no transaction open on the till's connection, so the
    // retry below begins outside any transaction.
    QCOMPARE(till.transactionDepth(), 0);

    // Once the other till is done, the same payment goes through.
    holding.commit();
    // The same request, on the same connection, now writes its one sale.
    SalePosting(till, clock).post(p, 1);
    QCOMPARE(count(t, QStringLiteral("select count(*) as n from S_Sale")), 1);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; none of these tests needs widgets.
QTEST_GUILESS_MAIN(TestSalesCore)
#include "tst_sales_core.moc"
