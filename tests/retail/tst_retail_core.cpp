// The retail till's core on a real database: bill and retail numbers, the
// barcode lookup, points, the bill's lines, the posting with its stock counters,
// the product search, and two tills working at once.

#include "ShopFixture.h"
#include "TestMoney.h"
#include "data/DbError.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "retail/GoodsSearch.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"

#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

using namespace vxr;
using namespace vxr::test;

namespace {

// The sample shop's barcodes: article n (1 to 4), colour 1, size 2.
QString barcodeOf(int article)
{
    // Article 2 gives 2 × 100 + 12 = 212, so the barcode is "69200212"; every article's barcode is
    // built the same way.
    return QStringLiteral("69200%1").arg(article * 100 + 12);
}

// The four stock counters on an article's Pro_Huo row: pieces sold, pieces in stock, amount sold
// and amount in stock. The defaulted == lets a single QCOMPARE check all four at once.
struct Counters
{
    Money sold, inStock, soldAmount, stockAmount;
    bool operator==(const Counters &) const = default;
};

// A member's stored value, points and total spent as read from User_Info, compared as a whole
// after a posting.
struct MemberValues
{
    Money storedValue, points, spent;
    bool operator==(const MemberValues &) const = default;
};

// The sample shop on 14 March 2026, points rate 10.
struct Shop : ShopFixture
{
    // Both work on the fixture's own connection. The posting also takes the fixture's clock, which
    // threeLineMemberBill sets to pin the sale's time.
    RetailBills bills { db() };
    RetailPosting posting { db(), clock };

    // Writes the points rate into the settings row, which pointsOfAPrice shows is where the rate
    // is read from.
    Shop() { t.exec(QStringLiteral("update DataSeting set JifenSeting = 10")); }

    qint64 count(const QString &sql) { return number(sql); }

    // Returns 0 for an unknown barcode, the same value a line carries when nothing was looked up.
    qint64 barcodeId(const QString &barcode)
    {
        Query q(db(), QStringLiteral("select Pro_TiaoID from Pro_Tiao where Pro_TiaoTiaoMa = :c"));
        q.bind(QStringLiteral(":c"), barcode).exec();
        return q.next() ? q.integer(QStringLiteral("Pro_TiaoID")) : 0;
    }

    // A line as the bill window hands it over once the barcode was looked up.
    NewRetailLine line(const QString &billNo, int article, const char *price, const char *salePrice,
                       const char *points, qint64 quantity)
    {
        NewRetailLine l;
        l.billNo = billNo;
        l.billDate = clock.now().date();
        l.barcode = barcodeOf(article);
        // Filled from the same barcode, so addLine sees the line as scanned;
        // refusedLinesWriteNothing breaks this match by changing only one of the two.
        l.scannedBarcodeId = barcodeId(l.barcode);
        l.storeName = QStringLiteral("东门分店");
        l.brandName = QStringLiteral("森林人");
        l.categoryName = QStringLiteral("裤子");
        l.assistantName = QStringLiteral("小李");
        l.adminId = 1;
        l.productName = QStringLiteral("货品%1").arg(article);
        // Prices and points arrive as text and go through money(), so "189.05" keeps its cents
        // until the bill stores the line.
        l.price = money(price);
        l.salePrice = money(salePrice);
        l.points = money(points);
        l.quantity = quantity;
        l.memo = QStringLiteral("备注%1").arg(article);
        return l;
    }

    Counters counters(int article)
    {
        // Reads the counters by article ID and expects that article to exist in the sample shop.
        Query q(db(), QStringLiteral("select * from Pro_Huo where Pro_HuoID = :id"));
        q.bind(QStringLiteral(":id"), article).exec();
        q.next();
        return { q.money(QStringLiteral("Pro_AllSaleNum")),
                 q.money(QStringLiteral("Pro_AllCunNum")),
                 q.money(QStringLiteral("Pro_AllSaleJinE")),
                 q.money(QStringLiteral("Pro_AllCunJinE")) };
    }

    MemberValues member(qint64 id)
    {
        // Reads by member ID and expects that member to exist in the sample shop.
        Query q(db(), QStringLiteral("select * from User_Info where User_ID = :id"));
        q.bind(QStringLiteral(":id"), id).exec();
        q.next();
        return { q.money(QStringLiteral("User_ChuZhi")), q.money(QStringLiteral("User_Num")),
                 q.money(QStringLiteral("User_MoneyAll")) };
    }

    // What every member holds, for proving that nobody was touched.
    QString allMembers()
    {
        // One slash-joined text per member in ID order, so any change to any member's stored
        // value, points or spent total makes the whole string differ.
        Query q(db(),
                QStringLiteral("select User_ID, User_ChuZhi, User_Num, User_MoneyAll from "
                               "User_Info order by User_ID"));
        q.exec();
        QStringList rows;
        while (q.next())
            rows << q.text(QStringLiteral("User_ChuZhi")) + QLatin1Char('/')
                            + q.text(QStringLiteral("User_Num")) + QLatin1Char('/')
                            + q.text(QStringLiteral("User_MoneyAll"));
        return rows.join(QLatin1Char(' '));
    }

    RetailPaymentRequest memberPayment(const QString &billNo, qint64 memberId, const char *due,
                                       qint64 pieces, const char *storedValue)
    {
        // Cash and card amount are left at their defaults for each test to set. The store is 2 and
        // the card shown is "8001" whatever memberId is given, while storedValue is the balance
        // the till believes the card holds.
        RetailPaymentRequest p;
        p.billNo = billNo;
        p.memberBill = true;
        p.memberId = memberId;
        p.storeId = 2;
        p.cardShown = QStringLiteral("8001");
        p.amountDue = money(due);
        p.pieces = pieces;
        p.storedValue = money(storedValue);
        return p;
    }
};

// Adds bare lines for member 1 that carry no bill number; the tail of a new bill number grows with
// these rows, as billNumbers shows.
void insertOrderRows(TestDatabase &t, int rows)
{
    for (int i = 0; i < rows; ++i)
        t.exec(QStringLiteral("insert into S_Order (UserID, ProName) values (1, 'x')"));
}

} // namespace

// Each slot builds its own Shop or TestDatabase, so no slot depends on another's writes; each
// _data slot feeds the rows of the slot with the same name.
class TestRetailCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void billNumbers_data();
    void billNumbers();
    void billNumbersNeverRepeat();
    void twoTillsNeverShareABillNumber();
    void fourTillsAddLinesWhileOthersWrite();
    void retailNumbers();
    void barcodeLookup_data();
    void barcodeLookup();
    void pointsOfAPrice_data();
    void pointsOfAPrice();
    void quantities_data();
    void quantities();
    void linesAreStoredAndListed();
    void refusedLinesWriteNothing_data();
    void refusedLinesWriteNothing();
    void failedInsertIsRolledBack();
    void threeLineMemberBill();
    void walkInBillTouchesNoMember();
    void refusedPaymentsWriteNothing_data();
    void refusedPaymentsWriteNothing();
    void failureMidPostingLeavesNothing();
    void billWithoutLinesIsNoSale();
    void twoTillsPayFromOneCardAndSellOneArticle();
    void receiptSetting();
    void productSearch_data();
    void productSearch();
};

void TestRetailCore::billNumbers_data()
{
    // A number is the date without leading zeros followed by the line count plus one: 15 May 2008
    // with 41 lines gives 2008515 then 42.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("usedOnALine");
    QTest::addColumn<QString>("usedByASale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("15 May 2008, 41 lines") << QDate(2008, 5, 15) << 41 << ""
                                           << ""
                                           << "200851542";
    QTest::newRow("5 January 2009, 9 lines") << QDate(2009, 1, 5) << 9 << ""
                                             << ""
                                             << "20091510";
    QTest::newRow("no lines yet") << QDate(2026, 12, 31) << 0 << ""
                                  << ""
                                  << "202612311";
    // A number already found on a line, or on a sale as 零售 plus the number, moves the tail on by
    // one, to 43.
    QTest::newRow("number already on a line") << QDate(2008, 5, 15) << 41 << "200851542"
                                              << ""
                                              << "200851543";
    QTest::newRow("number of a paid bill without lines") << QDate(2008, 5, 15) << 41 << ""
                                                         << "零售200851542"
                                                         << "200851543";
    // 2008-11-5 and 2008-1-15 read the same without leading zeros.
    QTest::newRow("same digits from another day") << QDate(2008, 1, 15) << 41 << "200811542"
                                                  << ""
                                                  << "200811543";
}

void TestRetailCore::billNumbers()
{
    QFETCH(QDate, date);
    QFETCH(int, rows);
    QFETCH(QString, usedOnALine);
    QFETCH(QString, usedByASale);
    QFETCH(QString, expected);

    // A bare database rather than Shop, so only the rows inserted here count toward the number.
    TestDatabase t;
    insertOrderRows(t, rows);
    if (!usedOnALine.isEmpty())
        Query(t.db(), QStringLiteral("update S_Order set FBillNo = :b where OrderID = 1"))
                .bind(QStringLiteral(":b"), usedOnALine)
                .exec();
    if (!usedByASale.isEmpty())
        Query(t.db(), QStringLiteral("insert into S_Sale (FBillNo) values (:b)"))
                .bind(QStringLiteral(":b"), usedByASale)
                .exec();
    // newBillNo needs only the connection and the date, so a fresh RetailBills is enough.
    QCOMPARE(RetailBills(t.db()).newBillNo(date), expected);
}

void TestRetailCore::billNumbersNeverRepeat()
{
    Shop s;
    const QDate day(2026, 3, 14);
    insertOrderRows(s.t, 5); // a member's open order
    QSet<QString> seen;
    auto fresh = [&] {
        const QString number = s.bills.newBillNo(day);
        seen << number;
        return number;
    };
    const QString first = fresh();
    // Five open lines make the tail 5 + 1 = 6.
    QCOMPARE(first, QStringLiteral("20263146"));
    s.bills.addLine(s.line(first, 1, "89", "89", "8", 1));
    // The member's lines go away (paid or given up): counting rows would now
    // hand out the first number again.
    s.t.exec(QStringLiteral("delete from S_Order where UserID = 1"));
    const QString second = fresh();
    // 7 rather than 6 although the row count is back to 0, so the count of lines alone does not
    // decide the number.
    QCOMPARE(second, QStringLiteral("20263147"));
    // A showing that adds nothing still used its number.
    QCOMPARE(fresh(), QStringLiteral("20263148"));
    s.bills.addLine(s.line(second, 2, "219", "219", "21.9", 1));
    // Even the newest line deleted does not bring a number back.
    s.t.exec(QStringLiteral("delete from S_Order"));
    QCOMPARE(fresh(), QStringLiteral("20263149"));
    // Four calls, four different numbers, with lines added, none added and lines deleted in
    // between.
    QCOMPARE(seen.size(), 4);
}

void TestRetailCore::twoTillsNeverShareABillNumber()
{
    Shop s;
    // A second connection to the same database, named for the other till.
    const std::unique_ptr<Database> tillB = s.t.connectAgain(QStringLiteral("till B"));
    const RetailBills billsB(*tillB);
    const QDate day(2026, 3, 14);

    // Both tills open a bill before either has added a line.
    const QString a = s.bills.newBillNo(day);
    const QString b = billsB.newBillNo(day);
    // Till B gets 2 although no line carries 1 yet, so a number counts as taken once it is handed
    // out, not once a line is stored.
    QCOMPARE(a, QStringLiteral("20263141"));
    QCOMPARE(b, QStringLiteral("20263142"));

    s.bills.addLine(s.line(a, 1, "89", "89", "8", 1));
    billsB.addLine(s.line(b, 2, "219", "219", "21.9", 2));
    QCOMPARE(s.bills.lines(a).size(), 1);
    QCOMPARE(billsB.lines(b).size(), 1);
    QCOMPARE(s.bills.totals(a).amount, money("89"));
    // Two pieces at 219 make 438, and each till's totals see only its own bill.
    QCOMPARE(billsB.totals(b).amount, money("438"));
}

void TestRetailCore::fourTillsAddLinesWhileOthersWrite()
{
    Shop s;
    constexpr int kTills = 4;
    constexpr int kLinesEach = 25;
    // Each till has its bill; the lines are made on this thread, where the
    // barcodes are looked up.
    QList<NewRetailLine> lines;
    for (int till = 0; till < kTills; ++till)
        lines << s.line(s.bills.newBillNo(QDate(2026, 3, 14)), till + 1, "89", "89", "8", 1);

    // Counted from several threads, hence atomic; compared with kTills × kLinesEach = 100 at the
    // end.
    std::atomic_int added { 0 };
    // Keeps the writers looping; it is cleared only after every till has joined, so the writers
    // contend for the whole run.
    std::atomic_bool adding { true };
    std::mutex failuresLock;
    QStringList failures;
    // Each thread opens its own Database from the shared settings instead of using the fixture's
    // connection across threads.
    auto connectionFor = [&s](const QString &name) {
        auto db = std::make_unique<Database>(s.t.settings(), name);
        db->open();
        return db;
    };
    std::vector<std::thread> threads;
    for (int till = 0; till < kTills; ++till) {
        threads.emplace_back([&, till] {
            const std::unique_ptr<Database> db = connectionFor(QStringLiteral("till %1").arg(till));
            const RetailBills bills(*db);
            for (int i = 0; i < kLinesEach; ++i) {
                try {
                    // The same line is added 25 times, each time as a new row under the till's
                    // bill.
                    bills.addLine(lines[till]);
                    ++added;
                } catch (const UserError &e) {
                    const std::lock_guard guard(failuresLock);
                    failures << e.message();
                }
            }
        });
    }
    // Two more tills post meanwhile, each holding the write lock for a moment.
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 2; ++writer) {
        writers.emplace_back([&, writer] {
            const std::unique_ptr<Database> db =
                    connectionFor(QStringLiteral("writer %1").arg(writer));
            while (adding) {
                // A writer that waited its turn out is busy in words too; only
                // the tills' adds are counted.
                try {
                    // Opens a write, updates the memo of article writer + 1, holds it 2 ms and
                    // commits, keeping the database locked while the tills write.
                    Transaction tx(*db);
                    Query(*db,
                          QStringLiteral("update Pro_Huo set Pro_Other = :memo where Pro_HuoID = "
                                         ":id"))
                            .bind(QStringLiteral(":memo"), QString::number(writer))
                            .bind(QStringLiteral(":id"), writer + 1)
                            .exec();
                    QThread::msleep(2);
                    tx.commit();
                } catch (const DbError &e) {
                    // A writer turned away as busy is expected; any other database fault counts as
                    // a failure.
                    if (e.fault() != DbFault::Busy) {
                        const std::lock_guard guard(failuresLock);
                        failures << e.message();
                    }
                }
                // Then serves its customer: a writer that takes the lock again
                // the moment it let it go would starve the tills, which no
                // till does.
                QThread::msleep(3);
            }
        });
    }
    // Tills first, then the flag, then the writers: stopping the writers earlier would let the
    // last adds run without contention.
    for (std::thread &t : threads)
        t.join();
    adding = false;
    for (std::thread &t : writers)
        t.join();

    // Every add committed, or was refused in the program's words (the database
    // stayed busy longer than a till waits); none failed with the database's text.
    // A till waits long enough that none is refused here.
    for (const QString &failure : std::as_const(failures))
        QCOMPARE(
                failure,
                QStringLiteral(
                        "数据库正忙（另一台收银机或程序正在写入），本次操作没有保存，请稍后再试。"));
    // After the loop has checked that each failure has the busy text, this also demands that there
    // were none, printing them all if any.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(int(added), kTills * kLinesEach);
    // Every add is its own row: 4 × 25 = 100, with 25 under each till's bill.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Order")), kTills * kLinesEach);
    for (const NewRetailLine &line : std::as_const(lines))
        QCOMPARE(s.bills.lines(line.billNo).size(), kLinesEach);
}

void TestRetailCore::retailNumbers()
{
    Shop s;
    const QDate day(2026, 3, 14);
    // XX, the date without leading zeros, then one more than the number of cards holding XX: none
    // yet, so 1.
    QCOMPARE(s.bills.newRetailNo(day), QStringLiteral("XX20263141"));
    s.t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('XX1', 'a')"));
    s.t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('aXXb', 'b')"));
    s.t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('X1X', 'c')"));
    // XX1 and aXXb hold XX, X1X does not: 2 + 1 = 3.
    QCOMPARE(s.bills.newRetailNo(day), QStringLiteral("XX20263143"));

    // No member is named after this retail number yet, so the walk-in ID is 0.
    QCOMPARE(s.bills.walkInMemberId(QStringLiteral("XX20263143")), 0);
    s.t.exec(QStringLiteral(
            "insert into User_Info (User_Card, User_Name) values ('w1', 'XX20263143')"));
    s.t.exec(QStringLiteral(
            "insert into User_Info (User_Card, User_Name) values ('w2', 'XX20263143')"));
    // The blanks around the number are trimmed, and with two members of that name the one on card
    // w1, inserted first, is returned.
    QCOMPARE(s.bills.walkInMemberId(QStringLiteral(" XX20263143 ")),
             s.number(QStringLiteral("select User_ID as n from User_Info where User_Card = 'w1'")));
}

void TestRetailCore::barcodeLookup_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("outcome");

    // Shared by two rows that fail in different ways: a missing style is a plain Refusal, a
    // missing article a LineRefusal on the barcode.
    const QString noArticle = QStringLiteral("根据录入的产品条码,没有找到对应的货号!");
    // Blanks around the barcode are trimmed before the lookup.
    QTest::newRow("found") << " 69200212 "
                           << ""
                           << "直筒牛仔裤 219 裤子 森林人";
    QTest::newRow("decimal price") << "69200112"
                                   << "update Pro_Huo set Pro_ShouJia = 189.05 where Pro_HuoID = 1"
                                   << "条纹T恤 189.05 上衣 雅衣";
    // A category or brand that is gone leaves an empty optional, printed as - below, rather than
    // causing a refusal.
    QTest::newRow("category missing") << "69200412"
                                      << "update Pro_Huo set Pro_SordID = 99 where Pro_HuoID = 4"
                                      << "呢子短外套 499 - 雅衣";
    QTest::newRow("brand missing") << "69200412"
                                   << "delete from SL_Brand where BrandID = 1"
                                   << "呢子短外套 499 外套 -";
    // A barcode with no row in Pro_Tiao is refused on the barcode field with its own message.
    QTest::newRow("unknown barcode")
            << "69209999"
            << ""
            << "barcode 录入的产品条码不正确, 请验证录入的产品条码是否正确!";
    QTest::newRow("style missing") << "69200212"
                                   << "delete from Pro_Kuan where Pro_KuanID = 2"
                                   << QStringLiteral("no field ") + noArticle;
    QTest::newRow("article missing")
            << "69200312"
            << "delete from Pro_Huo where Pro_HuoID = 3" << QStringLiteral("barcode ") + noArticle;
}

void TestRetailCore::barcodeLookup()
{
    QFETCH(QString, barcode);
    QFETCH(QString, damage);
    QFETCH(QString, outcome);

    Shop s;
    // The damage statement breaks the sample shop in one place before the lookup.
    if (!damage.isEmpty())
        s.t.exec(damage);
    QString result;
    try {
        const RetailArticle a = s.bills.articleByBarcode(barcode);
        // The ID returned is the barcode's own row, looked up from the trimmed text.
        QCOMPARE(a.barcodeId, s.barcodeId(barcode.trimmed()));
        // A looked-up article carries no memo; the memo comes from the bill window when the line
        // is added.
        QCOMPARE(a.memo, QString());
        // toGeneralText prints 219 without decimals and 189.05 with its cents.
        result = a.name + QLatin1Char(' ') + a.price.toGeneralText() + QLatin1Char(' ')
                + a.categoryName.value_or(QStringLiteral("-")) + QLatin1Char(' ')
                + a.brandName.value_or(QStringLiteral("-"));
    } catch (const LineRefusal &e) {
        // The operator is sent back to the barcode.
        QCOMPARE(e.field(), LineField::Barcode);
        result = QStringLiteral("barcode ") + e.message();
    } catch (const Refusal &e) {
        // Caught after LineRefusal, so only refusals without a field end up here.
        result = QStringLiteral("no field ") + e.message();
    }
    QCOMPARE(result, outcome);
}

void TestRetailCore::pointsOfAPrice_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("points");

    // The price's whole part times the rate over 100; these rows show results under 10 as 0: 99 ×
    // 10 / 100 = 9.9 gives 0, 100 gives 10.
    QTest::newRow("99 earns 9.9, shown as 0") << 10 << "99"
                                              << "0";
    QTest::newRow("100 earns 10") << 10 << "100"
                                  << "10";
    // 199.5 loses its cents: 199 × 10 / 100 = 19.9.
    QTest::newRow("199.5 counts as 199") << 10 << "199.5"
                                         << "19.9";
    QTest::newRow("200 at 0.85") << 10 << "170"
                                 << "17";
    QTest::newRow("189.05") << 10 << "189.05"
                            << "18.9";
    // 999 × 1 / 100 = 9.99, under 10, so 0; 1000 gives exactly 10.
    QTest::newRow("rate 1, 999") << 1 << "999"
                                 << "0";
    QTest::newRow("rate 1, 1000") << 1 << "1000"
                                  << "10";
    // 1234 × 3 / 100 = 37.02, kept to the cent.
    QTest::newRow("rate 3, 1234") << 3 << "1234"
                                  << "37.02";
}

void TestRetailCore::pointsOfAPrice()
{
    QFETCH(int, rate);
    QFETCH(QString, price);
    QFETCH(QString, points);

    Shop s;
    // The rate is read from the row each time, not from the settings in memory.
    s.settings.JifenSeting = 99;
    Query(s.db(), QStringLiteral("update DataSeting set JifenSeting = :r"))
            .bind(QStringLiteral(":r"), rate)
            .exec();
    // Every expected value depends on the rate written to the row, not on the 99 held in memory.
    QCOMPARE(s.bills.pointsText(price), points);
}

void TestRetailCore::quantities_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");

    // Only plain digits above 0 pass, after trimming; a sign, a fraction or letters all get the
    // same refusal.
    const QString refused = QStringLiteral("数量必须是大于0的整数!");
    QTest::newRow("3") << "3"
                       << "3";
    QTest::newRow("blanks around") << " 2 "
                                   << "2";
    QTest::newRow("nine digits") << "999999999"
                                 << "999999999";
    QTest::newRow("0") << "0" << refused;
    QTest::newRow("empty") << "" << refused;
    QTest::newRow("negative") << "-1" << refused;
    QTest::newRow("plus sign") << "+1" << refused;
    QTest::newRow("fraction") << "1.5" << refused;
    QTest::newRow("letters") << "abc" << refused;
    // 2147483648 is one past the largest 32-bit signed integer; it is refused with the amount
    // message, yet still on the quantity field.
    QTest::newRow("beyond an INTEGER column") << "2147483648"
                                              << "金额超出范围，请检查数量和价格。";
}

void TestRetailCore::quantities()
{
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QString result;
    try {
        // quantityOf is static, so no database is needed for this check.
        result = QString::number(RetailBills::quantityOf(typed));
    } catch (const LineRefusal &e) {
        QCOMPARE(e.field(), LineField::Quantity);
        result = e.message();
    }
    QCOMPARE(result, outcome);
}

void TestRetailCore::linesAreStoredAndListed()
{
    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    // First line: article 3, two pieces, shown discount price 189.05 and points 18.9.
    const qint64 first = s.bills.addLine(s.line(bill, 3, "259", "189.05", "18.9", 2));
    // Second line: article 1, three pieces at 50, no points.
    s.bills.addLine(s.line(bill, 1, "89.9", "50", "0", 3));

    // Stored as whole numbers; the line amount keeps the discount price as shown.
    Query q(s.db(), QStringLiteral("select * from S_Order where OrderID = :id"));
    q.bind(QStringLiteral(":id"), first).exec();
    QVERIFY(q.next());
    // A line stays under UserID 0, and the store, brand, category and assistant names come back as
    // IDs 2.
    QCOMPARE(q.integer(QStringLiteral("UserID")), 0);
    QCOMPARE(q.integer(QStringLiteral("StoreID")), 2);
    QCOMPARE(q.integer(QStringLiteral("BrandID")), 2);
    QCOMPARE(q.integer(QStringLiteral("ProSortID")), 2);
    QCOMPARE(q.integer(QStringLiteral("DaoGouID")), 2);
    QCOMPARE(q.integer(QStringLiteral("AdminID")), 1);
    QCOMPARE(q.money(QStringLiteral("ProPrice")), money("259"));
    // Price, discount price and points lose their cents when stored: 189.05 becomes 189 and 18.9
    // becomes 18.
    QCOMPARE(q.money(QStringLiteral("ProSalePrice")), money("189"));
    QCOMPARE(q.money(QStringLiteral("ProJiFen")), money("18"));
    QCOMPARE(q.money(QStringLiteral("ProShuLiang")), money("2"));
    // 189.05 × 2 = 378.1: the line amount is computed from the shown price, not from the stored
    // 189.
    QCOMPARE(q.money(QStringLiteral("ProSalePrice2")), money("378.1"));
    QCOMPARE(q.integer(QStringLiteral("FTiaoID")), s.barcodeId(barcodeOf(3)));
    QCOMPARE(q.text(QStringLiteral("FBillNo")), bill);
    QCOMPARE(Dialect::toDate(q.value(QStringLiteral("FBillDate"))), QDate(2026, 3, 14));
    QCOMPARE(q.text(QStringLiteral("OrderOther")), QStringLiteral("备注3"));

    BillTotals totals = s.bills.totals(bill);
    // 378.1 + 50 × 3 = 528.1; pieces 2 + 3 = 5; points 18 × 2 + 0 × 3 = 36, from the stored whole
    // points.
    QCOMPARE(totals.amount, money("528.1"));
    QCOMPARE(totals.pieces, 5);
    QCOMPARE(totals.points, money("36"));

    PagedQueryModel model;
    s.bills.showLines(model, bill);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles.join(QLatin1Char(',')),
             QStringLiteral("序号,店名,品牌,类名,操作员,导购员,产品名,产品价格,打折价,积分,数量"));
    QCOMPARE(model.rowCount(), 2);
    QStringList row;
    for (int c = 0; c < model.columnCount(); ++c)
        row << model.data(model.index(0, c)).toString();
    // The operator shows as admin, the name for AdminID 1.
    QCOMPARE(row.join(QLatin1Char(',')),
             QString::number(first)
                     + QStringLiteral(",东门分店,森林人,裤子,admin,小李,货品3,259,189,18,2"));
    // The second line's price of 89.9 is listed as the stored 89.
    QCOMPARE(model.data(model.index(1, 7)).toString(), QStringLiteral("89"));

    // A line whose lists are gone is still listed, with empty names.
    s.t.exec(QStringLiteral("delete from SL_Store"));
    s.bills.showLines(model, bill);
    // Column 1 is the store name, now empty while the row itself remains.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString());

    // Deleting takes away what adding put in; a number of another bill is untouched.
    const QString other = s.bills.newBillNo(QDate(2026, 3, 14));
    const qint64 elsewhere = s.bills.addLine(s.line(other, 2, "219", "219", "21.9", 1));
    // That line belongs to the other bill, so deleting it under this bill's number removes
    // nothing.
    s.bills.deleteLine(bill, elsewhere);
    QCOMPARE(s.bills.lines(other).size(), 1);
    s.bills.deleteLine(bill, first);
    totals = s.bills.totals(bill);
    // Only the second line is left: 150 for 3 pieces.
    QCOMPARE(totals.amount, money("150"));
    QCOMPARE(totals.pieces, 3);
    s.bills.showLines(model, bill);
    QCOMPARE(model.rowCount(), 1);
}

void TestRetailCore::refusedLinesWriteNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");

    // Each row names one field and a value; the slot below changes just that field of an otherwise
    // valid line.
    QTest::newRow("unknown barcode") << "barcode 69209999"
                                     << "录入的产品条码不正确!" << int(LineField::Barcode);
    // 69200212 is a real barcode, but the line's scanned ID is still the one for 69200112.
    QTest::newRow("barcode not the one looked up")
            << "barcode 69200212" << QStringLiteral("请先扫描该条码的产品，再加入!")
            << int(LineField::Barcode);
    QTest::newRow("nothing looked up")
            << "scanned 0" << QStringLiteral("请先扫描该条码的产品，再加入!")
            << int(LineField::Barcode);
    QTest::newRow("quantity 0") << "quantity 0" << QStringLiteral("数量必须是大于0的整数!")
                                << int(LineField::Quantity);
    QTest::newRow("quantity beyond an INTEGER column")
            << "quantity 2147483648"
            << "金额超出范围，请检查数量和价格。" << int(LineField::Quantity);
    QTest::newRow("negative discount price") << "salePrice -1"
                                             << "价格不能为负数!" << int(LineField::SalePrice);
    // At this discount price the two pieces go beyond the amount range. The refusal names no
    // field, hence -1.
    QTest::newRow("amount beyond the range") << "salePrice 99999999999"
                                             << "金额超出范围，请检查数量和价格。" << -1;
    // 151 characters, one past the 150 that the message allows.
    QTest::newRow("memo too long") << "memo 151"
                                   << "备注最多150个字，请缩短后再保存。" << int(LineField::Memo);
}

void TestRetailCore::refusedLinesWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(int, field);

    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    NewRetailLine l = s.line(bill, 1, "89", "89", "8", 2);
    // section splits at the first blank: what is the field, value is the rest.
    const QString what = change.section(QLatin1Char(' '), 0, 0);
    const QString value = change.section(QLatin1Char(' '), 1);
    if (what == QLatin1String("barcode"))
        l.barcode = value;
    else if (what == QLatin1String("scanned"))
        l.scannedBarcodeId = value.toLongLong();
    else if (what == QLatin1String("quantity"))
        l.quantity = value.toLongLong();
    else if (what == QLatin1String("salePrice"))
        l.salePrice = *Money::parse(value);
    else if (what == QLatin1String("memo"))
        l.memo = QString(value.toInt(), QChar(0x5907));

    try {
        s.bills.addLine(l);
        // Reached only if addLine stored a line that should have been refused.
        QFAIL("the line was stored");
    } catch (const LineRefusal &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(int(e.field()), field);
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(field, -1);
    }
    // Whatever the refusal, no row was written.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Order")), 0);
}

void TestRetailCore::failedInsertIsRolledBack()
{
    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    // A fixture hook makes every insert into S_Order fail until allowInserts is called.
    s.t.failInsertsInto(QStringLiteral("S_Order"));
    try {
        s.bills.addLine(s.line(bill, 1, "89", "89", "8", 1));
        QFAIL("the insert went through");
    } catch (const DbError &e) {
        // The program's own message naming the table and the rollback, followed by the SQL of the
        // insert that failed.
        QVERIFY2(e.message().startsWith(
                         QStringLiteral("向销售临时表插入记录时出错,事务已回滚,SQL语句如下：\r"
                                        "INSERT INTO S_Order (")),
                 qPrintable(e.message()));
    }
    s.t.allowInserts(QStringLiteral("S_Order"));
    // Nothing of the failed add is left.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Order")), 0);
    // The connection is usable again: the next line goes in.
    s.bills.addLine(s.line(bill, 1, "89", "89", "8", 1));
    QCOMPARE(s.bills.lines(bill).size(), 1);
}

void TestRetailCore::threeLineMemberBill()
{
    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    s.bills.addLine(s.line(bill, 1, "89", "80.1", "8", 2));
    s.bills.addLine(s.line(bill, 2, "219", "219", "21.9", 1));
    s.bills.addLine(s.line(bill, 3, "259", "189.05", "18.9", 3));
    // Article 4 is not on the bill, so its counters must come out the same.
    const Counters untouched = s.counters(4);

    // Member 8001 (ID 1): stored value 300, points 120, spent 1580. The bill:
    // 160.2 + 219 + 567.15 = 946.35 for 6 pieces and 8×2 + 21 + 18×3 = 91 points.
    RetailPaymentRequest p = s.memberPayment(bill, 1, "946.35", 6, "300");
    // 300 from the card plus 646.35 in cash covers the 946.35 due.
    p.cardAmount = money("300");
    p.cash = money("646.35");
    s.clock.set(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)));
    // The second argument lands in the sale's AdminID, here 2.
    const qint64 saleId = s.posting.post(p, 2);

    Query sale(s.db(), QStringLiteral("select * from S_Sale"));
    sale.exec();
    QVERIFY(sale.next());
    QCOMPARE(sale.integer(QStringLiteral("SaleID")), saleId);
    QCOMPARE(sale.integer(QStringLiteral("UserID")), 1);
    QCOMPARE(sale.integer(QStringLiteral("AdminID")), 2);
    QCOMPARE(sale.integer(QStringLiteral("StoreID")), 2);
    QCOMPARE(sale.money(QStringLiteral("PriceAll")), money("946.35"));
    QCOMPARE(sale.money(QStringLiteral("JiFenAll")), money("91"));
    QCOMPARE(sale.integer(QStringLiteral("NumAll")), 6);
    // The sale keeps the bill number behind 零售, the form that billNumbers treats as taken.
    QCOMPARE(sale.text(QStringLiteral("FBillNo")), QStringLiteral("零售") + bill);
    QCOMPARE(sale.dateTime(QStringLiteral("SaleDate")),
             QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)));
    QVERIFY(!sale.next());

    Query details(s.db(), QStringLiteral("select * from S_SaleDetail order by SaleDetailID"));
    details.exec();
    QStringList rows;
    while (details.next()) {
        QCOMPARE(details.integer(QStringLiteral("SaleID")), saleId);
        QCOMPARE(details.integer(QStringLiteral("UserID")), 1);
        QCOMPARE(details.integer(QStringLiteral("BrandID")), 2);
        QCOMPARE(details.integer(QStringLiteral("ProSortID")), 2);
        QCOMPARE(details.integer(QStringLiteral("DaogouID")), 2);
        rows << QStringList { details.text(QStringLiteral("ProName")),
                              details.text(QStringLiteral("OrderOther")),
                              details.text(QStringLiteral("ProPrice")),
                              details.text(QStringLiteral("ProSalePrice")),
                              details.text(QStringLiteral("ProJifen")),
                              details.text(QStringLiteral("ProShuliang")),
                              QString::number(details.integer(QStringLiteral("FTiaoID"))) }
                        .join(QLatin1Char(' '));
    }
    // The details keep the stored whole prices and points: 80.1 shows as 80, 21.9 as 21 and 18.9
    // as 18.
    QCOMPARE(rows,
             (QStringList {
                     QStringLiteral("货品1 备注1 89 80 8 2 %1").arg(s.barcodeId(barcodeOf(1))),
                     QStringLiteral("货品2 备注2 219 219 21 1 %1").arg(s.barcodeId(barcodeOf(2))),
                     QStringLiteral("货品3 备注3 259 189 18 3 %1").arg(s.barcodeId(barcodeOf(3))),
             }));

    // Stock: 60 at 89, 40 at 219, 25 at 259; sold at the stored prices 80, 219, 189.
    QCOMPARE(s.counters(1), (Counters { money("2"), money("58"), money("160"), money("5180") }));
    // The stock amount drops by the amount sold: article 1, 60 × 89 = 5340 − 160 = 5180; article
    // 2, 8760 − 219 = 8541; article 3, 6475 − 567 = 5908.
    QCOMPARE(s.counters(2), (Counters { money("1"), money("39"), money("219"), money("8541") }));
    QCOMPARE(s.counters(3), (Counters { money("3"), money("22"), money("567"), money("5908") }));
    QCOMPARE(s.counters(4), untouched);

    // Stored value 300 − 300 = 0, points 120 + 91 = 211, spent 1580 + 946.35 = 2526.35.
    QCOMPARE(s.member(1), (MemberValues { Money(), money("211"), money("2526.35") }));
    // The bill's lines stay under their number.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Order")), 3);

    // The same bill cannot be paid a second time (another payment: a mark of its own).
    p.mark = PostingMark();
    p.cardAmount = Money();
    p.cash = money("946.35");
    // A cash-only second payment is refused on the bill number alone.
    try {
        s.posting.post(p, 2);
        QFAIL("the bill was paid twice");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), QStringLiteral("单据[%1]已经收过款，不能再次收款!").arg(bill));
    }
    // Still one sale, and article 1's counters unchanged by the refused attempt.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Sale")), 1);
    QCOMPARE(s.counters(1), (Counters { money("2"), money("58"), money("160"), money("5180") }));
}

void TestRetailCore::walkInBillTouchesNoMember()
{
    Shop s;
    const QString before = s.allMembers();
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    s.bills.addLine(s.line(bill, 4, "499", "499", "49.9", 1));
    // A default request: not a member bill and no card amount.
    RetailPaymentRequest p;
    p.billNo = bill;
    p.cardShown = s.bills.newRetailNo(QDate(2026, 3, 14));
    // No member bears this retail number as a name, so the ID is 0 and the sale and detail are
    // stored under user 0.
    p.memberId = s.bills.walkInMemberId(p.cardShown);
    p.amountDue = money("499");
    p.pieces = 1;
    p.cash = money("500");
    s.posting.post(p, 1);

    QCOMPARE(s.number(QStringLiteral("select UserID as n from S_Sale")), 0);
    QCOMPARE(s.number(QStringLiteral("select UserID as n from S_SaleDetail")), 0);
    QCOMPARE(s.number(QStringLiteral("select NumAll as n from S_Sale")), 1);
    // Article 4: 15 in stock at 499 = 7485; one sold for 499 leaves 14 pieces and 6986.
    QCOMPARE(s.counters(4), (Counters { money("1"), money("14"), money("499"), money("6986") }));
    QCOMPARE(s.allMembers(), before);
}

void TestRetailCore::refusedPaymentsWriteNothing_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");

    // A walk-in bill has a card face of 0, so any card amount is too much.
    QTest::newRow("walk-in pays from a card")
            << false << "219"
            << "200"
            << "19"
            << "收付款方式中所输入的储值金额[19]不能大于卡面金额[0 "
               "]和应付金额[219.00]!";
    // 301 is above the 300 the till loaded for member 1.
    QTest::newRow("card above the stored value")
            << true << "219"
            << "0"
            << "301"
            << "收付款方式中所输入的储值金额[301]不能大于卡面金"
               "额[300 ]和应付金额[219.00]!";
    // 100 + 100 = 200 falls short of the 219 due.
    QTest::newRow("not enough") << true << "219"
                                << "100"
                                << "100"
                                << "收款方式中实收金额必须大于等于应收金额!";
    // 300 - 10 covers 219, but a negative card amount would add 10 to the card.
    QTest::newRow("negative card amount") << true << "219"
                                          << "300"
                                          << "-10"
                                          << "收款方式中实收金额必须大于等于应收金额!";
    QTest::newRow("nothing paid") << true << "219"
                                  << "0"
                                  << "0"
                                  << "现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!";
    // The due 200 does not match the bill's 219 line, so the payment is refused although 219 in
    // cash would cover the bill.
    QTest::newRow("total not the bill's")
            << true << "200"
            << "219"
            << "0" << QStringLiteral("本单的商品已有变动，应收金额与单据不符，请重新收款!");
}

void TestRetailCore::refusedPaymentsWriteNothing()
{
    QFETCH(bool, member);
    QFETCH(QString, due);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, message);

    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    s.bills.addLine(s.line(bill, 2, "219", "219", "21.9", 1));
    const QString before = s.allMembers();
    const Counters counters = s.counters(2);
    // Due, cash and card are overwritten below; only the bill, member 1, one piece and the loaded
    // 300 are kept.
    RetailPaymentRequest p = s.memberPayment(bill, 1, "0", 1, "300");
    p.memberBill = member;
    p.amountDue = *Money::parse(due);
    p.cash = *Money::parse(cash);
    p.cardAmount = *Money::parse(card);
    try {
        s.posting.post(p, 1);
        QFAIL("the bill was posted");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), message);
    }
    // No sale, detail, counter or member was changed by the refused payment.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_SaleDetail")), 0);
    QCOMPARE(s.counters(2), counters);
    QCOMPARE(s.allMembers(), before);
}

void TestRetailCore::failureMidPostingLeavesNothing()
{
    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    s.bills.addLine(s.line(bill, 1, "89", "89", "8", 1));
    s.bills.addLine(s.line(bill, 2, "219", "219", "21.9", 1));
    const QString before = s.allMembers();
    const Counters counters = s.counters(1);
    // The details come after the header, the counters and the stored value.
    s.t.failInsertsInto(QStringLiteral("S_SaleDetail"));
    // Two lines, 89 + 219 = 308, paid as 300 from the card and 8 in cash.
    RetailPaymentRequest p = s.memberPayment(bill, 1, "308", 2, "300");
    p.cardAmount = money("300");
    p.cash = money("8");
    QVERIFY_THROWS_EXCEPTION(DbError, s.posting.post(p, 1));
    s.t.allowInserts(QStringLiteral("S_SaleDetail"));

    // The header, counters and stored value written before the failing detail are all gone.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(s.counters(1), counters);
    QCOMPARE(s.allMembers(), before);
    // The bill's lines are still there, ready to be paid again.
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Order")), 2);

    // Nothing was left half-done: the same payment now goes through.
    s.posting.post(p, 1);
    // This time the card is emptied: 300 − 300.
    QCOMPARE(s.member(1).storedValue, Money());
}

void TestRetailCore::billWithoutLinesIsNoSale()
{
    Shop s;
    const QString bill = s.bills.newBillNo(QDate(2026, 3, 14));
    // No lines, so the request carries pieces 0 and due 0.
    RetailPaymentRequest p = s.memberPayment(bill, 1, "0", 0, "300");
    try {
        s.posting.post(p, 1);
        QFAIL("an empty bill was posted");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), QStringLiteral("本单据没有购买任何产品，不能收款结账!"));
    }
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Sale")), 0);

    // Free goods are paid with nothing at all.
    s.bills.addLine(s.line(bill, 2, "219", "0", "0", 1));
    // Pieces must match the one line now on the bill.
    p.pieces = 1;
    s.posting.post(p, 1);
    QCOMPARE(s.number(QStringLiteral("select NumAll as n from S_Sale")), 1);
    // One sold for 0: the piece count drops, but the stock amount of 40 × 219 = 8760 stays.
    QCOMPARE(s.counters(2), (Counters { money("1"), money("39"), Money(), money("8760") }));
    // A sale of 0 points and 0 amount leaves member 1 at 300, 120 and 1580.
    QCOMPARE(s.member(1), (MemberValues { money("300"), money("120"), money("1580") }));
}

void TestRetailCore::twoTillsPayFromOneCardAndSellOneArticle()
{
    Shop s;
    const std::unique_ptr<Database> tillB = s.t.connectAgain(QStringLiteral("till B"));
    const RetailBills billsB(*tillB);
    // Till B posts through its own connection but shares the fixture's clock.
    const RetailPosting postingB(*tillB, s.clock);
    const QDate day(2026, 3, 14);

    // Both tills sell article 1 to member 8003 (ID 3), who holds 100, loaded on
    // both while it was 100.
    const QString a = s.bills.newBillNo(day);
    const QString b = billsB.newBillNo(day);
    s.bills.addLine(s.line(a, 1, "89", "89", "8", 1));
    // Till B sells two pieces at 60, 6 points each, so its bill is 120.
    billsB.addLine(s.line(b, 1, "89", "60", "6", 2));

    RetailPaymentRequest pa = s.memberPayment(a, 3, "89", 1, "100");
    pa.cardAmount = money("89");
    // Till A takes 89 off the card, leaving 100 − 89 = 11.
    s.posting.post(pa, 1);

    RetailPaymentRequest pb = s.memberPayment(b, 3, "120", 2, "100");
    pb.cardAmount = money("100");
    pb.cash = money("20");
    try {
        // Till B still offers the 100 it loaded; the refusal shows the 11 the card holds now.
        postingB.post(pb, 2);
        QFAIL("the card was overdrawn");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("收付款方式中所输入的储值金额[100]不能大于卡面金额[11 "
                                "]和应付金额[120]!"));
    }
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_Sale")), 1);
    // Only till A's sale counts so far: 5340 − 89 = 5251.
    QCOMPARE(s.counters(1), (Counters { money("1"), money("59"), money("89"), money("5251") }));

    // 11 from the card plus 109 in cash covers 120.
    pb.cardAmount = money("11");
    pb.cash = money("109");
    postingB.post(pb, 2);
    // Member 8003: points 0 + 8 + 12, spent 0 + 89 + 120, the card empty.
    QCOMPARE(s.member(3), (MemberValues { Money(), money("20"), money("209") }));
    // Both sales: 3 pieces, 89 + 120 = 209 sold, 5251 − 120 = 5131 left in stock.
    QCOMPARE(s.counters(1), (Counters { money("3"), money("57"), money("209"), money("5131") }));
    QCOMPARE(s.count(QStringLiteral("select count(*) as n from S_SaleDetail")), 2);
}

void TestRetailCore::receiptSetting()
{
    Shop s;
    // Off in the sample shop, on with FAutoPrint 1, and off again when there is no settings row at
    // all.
    QVERIFY(!s.posting.printsReceipts());
    s.t.exec(QStringLiteral("update TblPrintSet set FAutoPrint = 1"));
    QVERIFY(s.posting.printsReceipts());
    s.t.exec(QStringLiteral("delete from TblPrintSet"));
    QVERIFY(!s.posting.printsReceipts());
}

void TestRetailCore::productSearch_data()
{
    // The mode text picks what is searched: "2" lists the stock by barcode, "1" the catalogue, and
    // "0" lists nothing.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<bool>("beginsWith");
    QTest::addColumn<QString>("codes");

    // Every barcode of the four articles, two colours by two sizes each; the inserted 'lost'
    // barcode is absent.
    QTest::newRow("stock, everything")
            << "2"
            << ""
            << ""
            << "" << false
            << "69200112 69200113 69200122 69200123 69200212 69200213 69200222 69200223 "
               "69200312 69200313 69200322 69200323 69200412 69200413 69200422 69200423";
    QTest::newRow("stock, name inside") << "2"
                                        << "牛仔"
                                        << ""
                                        << "" << false << "69200212 69200213 69200222 69200223";
    // The lower-case t matches the stored T.
    QTest::newRow("stock, name as typed, any case")
            << "2"
            << "t恤"
            << ""
            << "" << false << "69200112 69200113 69200122 69200123";
    // Begins-with on T恤 finds nothing, so the names that contain it do not start with it.
    QTest::newRow("stock, a list choice makes it begins-with") << "2"
                                                               << "T恤"
                                                               << ""
                                                               << "雅衣" << true << "";
    QTest::newRow("stock, begins-with") << "2"
                                        << "呢子"
                                        << ""
                                        << "雅衣" << true << "69200412 69200413 69200422 69200423";
    QTest::newRow("stock, category") << "2"
                                     << ""
                                     << "裙装"
                                     << "" << true << "69200312 69200313 69200322 69200323";
    // The typed _ works as a wildcard here and lists article 3's four barcodes.
    QTest::newRow("stock, typed wildcard") << "2"
                                           << "雪_"
                                           << ""
                                           << "" << false << "69200312 69200313 69200322 69200323";
    // The quote is taken as part of the name, so the text matches no product instead of every row.
    QTest::newRow("stock, a quote is a value") << "2"
                                               << "' or '1'='1"
                                               << ""
                                               << "" << false << "";
    QTest::newRow("catalogue, name") << "1"
                                     << "裙"
                                     << ""
                                     << "" << false << "6901005 6901006";
    QTest::newRow("catalogue, name and category") << "1"
                                                  << "衫"
                                                  << "上衣"
                                                  << "" << true << "6901002 6901010";
    QTest::newRow("catalogue, brand") << "1"
                                      << ""
                                      << ""
                                      << "简约风" << true << "6901004 6901006 6901009 6901010";
    QTest::newRow("manual entry has no search") << "0"
                                                << ""
                                                << ""
                                                << "" << false << "";
}

void TestRetailCore::productSearch()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, brand);
    QFETCH(bool, beginsWith);
    QFETCH(QString, codes);

    Shop s;
    // A barcode whose style is gone is not listed; one without a colour is.
    s.t.exec(QStringLiteral(
            "insert into Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa) values (99, 'lost')"));
    // Colour 99 does not exist, so this barcode is still listed but with an empty colour.
    s.t.exec(QStringLiteral("update Pro_Tiao set Pro_TiaoColorID = 99 where Pro_TiaoTiaoMa = "
                            "'69200113'"));
    const GoodsSearch search(s.db());
    // Categories and brands come back in this order, which these checks fix.
    QCOMPARE(search.categories(),
             (QStringList { QStringLiteral("上衣"), QStringLiteral("裤子"), QStringLiteral("裙装"),
                            QStringLiteral("外套") }));
    QCOMPARE(search.brands(),
             (QStringList { QStringLiteral("雅衣"), QStringLiteral("森林人"),
                            QStringLiteral("简约风") }));

    PagedQueryModel model;
    // beginsWith picks the match mode; the rows above set it for a choice from the lists.
    GoodsSearch::Filter filter { name, category, brand,
                                 beginsWith ? GoodsSearch::NameMatch::BeginsWith
                                            : GoodsSearch::NameMatch::Contains };
    search.run(model, mode, filter);
    // fetchAll loads every match, so rowCount is not limited to the first page.
    model.fetchAll();
    QStringList found;
    // Stock and catalogue modes list their codes under different columns.
    const QString column = GoodsSearch::codeColumn(mode);
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.value(row, column).toString();
    QCOMPARE(found.join(QLatin1Char(' ')), codes);
    // Only the "everything" row has more than 100 characters of codes.
    if (mode == QLatin1String("2") && codes.size() > 100) {
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            titles << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.join(QLatin1Char(',')),
                 QStringLiteral("货号,货名,款号,款型,类名,品牌,颜色,尺码,条码"));
        // Row 1 is 69200113, whose colour 99 is gone, so its colour cell is empty.
        QCOMPARE(model.data(model.index(1, 6)).toString(), QString());
        QStringList second;
        for (int c = 0; c < model.columnCount(); ++c)
            second << model.data(model.index(2, c)).toString();
        QCOMPARE(second.join(QLatin1Char(',')),
                 QStringLiteral("A1001,条纹T恤,A1001-01,常规款,上衣,雅衣,白色,M,69200122"));
    }
}

// Runs the slots without a GUI application; the moc include supplies the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestRetailCore)
#include "tst_retail_core.moc"
