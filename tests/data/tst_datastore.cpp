// The data layer on a real database: lookups, the shop settings loader, the
// connection, transactions and how money and dates travel.

#include "MessageRecorder.h"
#include "TestDatabase.h"
#include "TestMoney.h"
#include "data/DbError.h"
#include "data/Lookups.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/ShopLists.h"
#include "data/ShopSettings.h"
#include "data/Transaction.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace vxr;
using namespace vxr::test;

// Each private slot is one Qt Test case and builds its own TestDatabase, so no case sees another's
// rows. Qt Test matches a _data slot to its test by name, not by position, so
// aReadStillOpenWaitsForAnotherTillsWrite may sit between moneyAndDatesRoundTrip_data and
// moneyAndDatesRoundTrip.
class TestDataStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookupsFindFirstRowOrZero();
    void catalogueLookupsRunNoQueryForEmptyName();
    void apostropheStoredAsTypedIsNotFoundByReplacedName();
    void settingsLoadTrimsAndConverts();
    void settingsWithoutRowKeepPreviousValues();
    void missingFileIsAnErrorAndCreatesNoFile();
    void transactionRollsBackUnlessCommitted();
    void nestedTransactionsCommitOnlyAtTheOutside();
    void moneyAndDatesRoundTrip_data();
    void aReadStillOpenWaitsForAnotherTillsWrite();
    void moneyAndDatesRoundTrip();
    void listsForTheSaleWindows();
    void pagedModelFetchesAsItScrolls();
    void pagedModelHoldsAWindow_data();
    void pagedModelHoldsAWindow();
};

// Zero means "not found". Where several rows match, the lookup gives the ID of the first one: the
// three brand inserts give IDs 1, 2 and 3, and "Beta" is found as 2, not 3.
void TestDataStore::lookupsFindFirstRowOrZero()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into SL_Brand (BrandName) values ('Alpha')"));
    t.exec(QStringLiteral("insert into SL_Brand (BrandName) values ('Beta')"));
    t.exec(QStringLiteral("insert into SL_Brand (BrandName) values ('Beta')"));
    t.exec(QStringLiteral("insert into SL_Danwei (DanweiName) values ('件')"));
    t.exec(QStringLiteral("insert into SL_ProSort (ProSortName) values ('上衣')"));
    t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('总店')"));
    t.exec(QStringLiteral("insert into SL_Daogou (DaogouName) values ('小王')"));
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('8001', 'A')"));
    const Lookups lookups(t.db());
    QCOMPARE(lookups.brandId(QStringLiteral("Beta")), 2); // the first of two equal names
    // Names match exactly, case included: "beta" finds nothing and gives the same 0 as a name that
    // is not there at all.
    QCOMPARE(lookups.brandId(QStringLiteral("beta")), 0);
    QCOMPARE(lookups.unitId(QStringLiteral("件")), 1);
    QCOMPARE(lookups.categoryId(QStringLiteral("上衣")), 1);
    QCOMPARE(lookups.id(LookupKey::StoreByName, QStringLiteral("总店")), 1);
    QCOMPARE(lookups.id(LookupKey::AssistantByName, QStringLiteral("小王")), 1);
    // The lookup by card searches User_Info.User_Card; the one member inserted above has ID 1.
    QCOMPARE(lookups.id(LookupKey::MemberByCard, QStringLiteral("8001")), 1);
    QCOMPARE(lookups.id(LookupKey::MemberByCard, QStringLiteral("9999")), 0);
    // A value that would change the statement if it were pasted in is just a value.
    QCOMPARE(lookups.id(LookupKey::MemberByCard, QStringLiteral("x' or '1'='1")), 0);
}

// The Lookups object is built while the connection is open and only then is the connection closed.
// Any zero that follows can therefore only come from a lookup that never asked the database.
void TestDataStore::catalogueLookupsRunNoQueryForEmptyName()
{
    TestDatabase t;
    const Lookups lookups(t.db());
    t.db().close();
    // With the connection gone any query would raise; an empty name asks nothing.
    QCOMPARE(lookups.brandId(QString()), 0);
    QCOMPARE(lookups.unitId(QString()), 0);
    QCOMPARE(lookups.categoryId(QString()), 0);
    // The same call with a real name raises DbError. This proves the connection really is gone, so
    // the three zeros above were not answers from the database.
    QVERIFY_THROWS_EXCEPTION(DbError, lookups.brandId(QStringLiteral("Alpha")));
}

// The brand is stored through a bound value with a straight apostrophe. The lookup compares the
// name as given and swaps neither kind of apostrophe for the other: the curly one finds nothing,
// the straight one finds ID 1.
void TestDataStore::apostropheStoredAsTypedIsNotFoundByReplacedName()
{
    TestDatabase t;
    Query(t.db(), QStringLiteral("insert into SL_Brand (BrandName) values (:n)"))
            .bind(QStringLiteral(":n"), QStringLiteral("O'Neil"))
            .exec();
    const Lookups lookups(t.db());
    QCOMPARE(lookups.brandId(QStringLiteral("O’Neil")), 0);
    QCOMPARE(lookups.brandId(QStringLiteral("O'Neil")), 1);
}

// The update writes padded text on purpose. Loading trims every text column: " 1" becomes "1", "
// 本店  " becomes "本店", and a footer of spaces alone becomes an empty string. The numeric columns
// arrive as ints.
void TestDataStore::settingsLoadTrimsAndConverts()
{
    TestDatabase t;
    Query(t.db(),
          QStringLiteral("update DataSeting set SaoMaYes = :mode, JifenSeting = 10, PrintBig = 2, "
                         "Biaoti = :title, piaowei2 = :footer"))
            .bind(QStringLiteral(":mode"), QStringLiteral(" 1"))
            .bind(QStringLiteral(":title"), QStringLiteral("  本店  "))
            .bind(QStringLiteral(":footer"), QStringLiteral("   "))
            .exec();
    ShopSettings settings;
    QVERIFY(loadShopSettings(t.db(), settings));
    QCOMPARE(settings.SaoMaYes, QStringLiteral("1"));
    QCOMPARE(settings.JifenSeting, 10);
    QCOMPARE(settings.PrintBig, 2);
    // The update above leaves CashSeting alone, so 100 is the value the test database's settings
    // row already held.
    QCOMPARE(settings.CashSeting, 100);
    QCOMPARE(settings.Biaoti, QStringLiteral("本店"));
    QCOMPARE(settings.piaowei2, QString());
    QCOMPARE(readSalesMode(t.db()), QStringLiteral("1"));

    // Changes made directly in the row are read at the next load.
    t.exec(QStringLiteral("update DataSeting set JifenSeting = 3"));
    // The same ShopSettings object is loaded a second time, and the new row value replaces the one
    // from the first load.
    QVERIFY(loadShopSettings(t.db(), settings));
    QCOMPARE(settings.JifenSeting, 3);
}

// With no DataSeting row, loadShopSettings returns false and touches nothing. A fresh object keeps
// its defaults (0 and an empty string), and one loaded earlier keeps 7 and "2". readSalesMode
// gives an empty string in this case.
void TestDataStore::settingsWithoutRowKeepPreviousValues()
{
    TestDatabase t;
    t.exec(QStringLiteral("delete from DataSeting"));
    ShopSettings fresh;
    QVERIFY(!loadShopSettings(t.db(), fresh));
    QCOMPARE(fresh.JifenSeting, 0);
    QCOMPARE(fresh.SaoMaYes, QString());

    ShopSettings earlier;
    earlier.JifenSeting = 7;
    earlier.SaoMaYes = QStringLiteral("2");
    QVERIFY(!loadShopSettings(t.db(), earlier));
    QCOMPARE(earlier.JifenSeting, 7);
    QCOMPARE(earlier.SaoMaYes, QStringLiteral("2"));
    QCOMPARE(readSalesMode(t.db()), QString());
}

// The test changes into an empty temporary directory, so the default relative file name resolves
// there and certainly does not exist.
void TestDataStore::missingFileIsAnErrorAndCreatesNoFile()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ConnectionSettings settings; // the default: VXR_Member.vxr in the current directory
    Database db(settings, QStringLiteral("missing"));
    QVERIFY_THROWS_EXCEPTION(DbError, db.open());
    QVERIFY(!db.isOpen());
    // QDir::Hidden is added so that a dot-file counts as well. Any file the failed open left
    // behind, of any kind, would make this list non-empty.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QDir::setCurrent(previous);

    // A file that is not a database fails as well, and stays as it was.
    QFile junk(dir.filePath(QStringLiteral("VXR_Member.vxr")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just some text that is long enough");
    junk.close();
    ConnectionSettings junkSettings;
    junkSettings.filePath = junk.fileName();
    Database junkDb(junkSettings, QStringLiteral("junk"));
    // Either the open or the first settings load may be the step that raises. Any DbError from
    // either one passes the check.
    QVERIFY_THROWS_EXCEPTION(DbError, {
        junkDb.open();
        ShopSettings s;
        loadShopSettings(junkDb, s);
    });
}

// The count lambda reads the aliased column n. Each block below checks how many SL_Store rows
// survive.
void TestDataStore::transactionRollsBackUnlessCommitted()
{
    TestDatabase t;
    auto count = [&t] {
        Query q(t.db(), QStringLiteral("select count(*) as n from SL_Store"));
        q.exec();
        q.next();
        return q.integer(QStringLiteral("n"));
    };
    // The exception leaves this scope before commit() runs, so the Transaction destructor undoes
    // the insert of 'A' along with the failed statement.
    try {
        Transaction tx(t.db());
        t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('A')"));
        t.exec(QStringLiteral("insert into No_Such_Table (x) values (1)"));
        tx.commit();
        QFAIL("the bad statement should have raised");
    } catch (const DbError &) { }
    QCOMPARE(count(), 0);
    {
        Transaction tx(t.db());
        t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('B')"));
        tx.commit();
    }
    QCOMPARE(count(), 1);
    // The connection is usable again after a rollback (PostgreSQL aborts the
    // whole transaction at the first error).
    t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('C')"));
    QCOMPARE(count(), 2);
}

// Inner Transactions on the same connection nest inside the outer one. Only the outermost commit
// makes work visible to other connections, and a failed inner scope undoes only its own
// statements.
void TestDataStore::nestedTransactionsCommitOnlyAtTheOutside()
{
    TestDatabase t;
    auto stores = [](Database &db) {
        Query q(db, QStringLiteral("select StoreName from SL_Store order by StoreID"));
        q.exec();
        QStringList names;
        while (q.next())
            names << q.text(QStringLiteral("StoreName"));
        return names.join(QLatin1Char(','));
    };
    // This second connection to the same file stands in for another till. It sees only what has
    // been committed at the outermost level.
    const std::unique_ptr<Database> otherTill = t.connectAgain(QStringLiteral("other till"));
    {
        Transaction outer(t.db());
        t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('A')"));
        try {
            // This inner scope fails after inserting 'B'. Only 'B' is undone, and 'A' from the
            // outer scope stays, as the "A,C" check below shows.
            Transaction inner(t.db());
            t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('B')"));
            t.exec(QStringLiteral("insert into No_Such_Table (x) values (1)"));
            inner.commit();
            QFAIL("the bad statement should have raised");
        } catch (const DbError &) { }
        // The inner failure undid the inner work alone; the outer goes on.
        {
            Transaction inner(t.db());
            t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('C')"));
            inner.commit();
        }
        QCOMPARE(stores(t.db()), QStringLiteral("A,C"));
        // An inner commit is no commit: another till sees nothing yet.
        QCOMPARE(stores(*otherTill), QString());
        // Only this commit lets the other connection see 'A' and 'C'.
        outer.commit();
    }
    QCOMPARE(stores(*otherTill), QStringLiteral("A,C"));

    // Leaving the outer scope without a commit undoes what inner scopes committed.
    {
        Transaction outer(t.db());
        // Destruction runs in reverse order. The inner scope ends after its commit, with nothing
        // left to undo, and then the outer scope ends without a commit and takes 'D' back out.
        Transaction inner(t.db());
        t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('D')"));
        inner.commit();
    }
    QCOMPARE(stores(t.db()), QStringLiteral("A,C"));
    // Depth 0 after both blocks means every Transaction, committed or not, gave back its level.
    QCOMPARE(t.db().transactionDepth(), 0);
}

// Each "left" value is 100 minus the amount. For example, 100 − 59.7 = 40.3, 100 − (−19.99) =
// 119.99, and 100 − 1234567.8901 = −1234467.8901. The test checks that the amount is neither
// widened nor cut when read back.
void TestDataStore::moneyAndDatesRoundTrip_data()
{
    // Written through the program's binding, read back as money and as text. The
    // stored value starts at 100 and is lowered by the amount in SQL.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("left"); // 100 less the amount, worked by hand
    QTest::newRow("59.7") << QStringLiteral("59.7") << QStringLiteral("40.3");
    // Binary floating point holds these just below the amount (19.99 is
    // 19.989999…): read back by cutting off, each would lose a ten-thousandth.
    QTest::newRow("19.99") << QStringLiteral("19.99") << QStringLiteral("80.01");
    QTest::newRow("-19.99") << QStringLiteral("-19.99") << QStringLiteral("119.99");
    QTest::newRow("0.07") << QStringLiteral("0.07") << QStringLiteral("99.93");
    QTest::newRow("1234567.8901") << QStringLiteral("1234567.8901")
                                  << QStringLiteral("-1234467.8901");
    QTest::newRow("the largest amount")
            << QStringLiteral("99999999999.9999") << QStringLiteral("-99999999899.9999");
}

// A read that is still open must go on with its own rows while this connection writes. When
// another connection holds the write lock, the write waits for it rather than failing.
void TestDataStore::aReadStillOpenWaitsForAnotherTillsWrite()
{
    TestDatabase t;
    for (const char *name : { "A", "B", "C" })
        Query(t.db(), QStringLiteral("insert into SL_Store (StoreName) values (:n)"))
                .bind(QStringLiteral(":n"), QLatin1String(name))
                .exec();

    // A read stands on its first row when this till's posting begins.
    Query open(t.db(), QStringLiteral("select StoreName from SL_Store order by StoreID"));
    open.exec();
    QVERIFY(open.next());
    QCOMPARE(open.text(QStringLiteral("StoreName")), QStringLiteral("A"));

    // Meanwhile another till has written, and a third holds the write lock for a
    // moment, on a connection of its own thread.
    const std::unique_ptr<Database> other = t.connectAgain(QStringLiteral("other till"));
    execute(*other, QStringLiteral("insert into SL_Brand (BrandName) values ('x')"));
    std::atomic_bool holding { false };
    std::atomic_bool released { false };
    // The thread gets its own copy of the settings through the init-capture and opens its own
    // Database. It shares no connection with t.
    std::thread holder([&, settings = t.settings()] {
        Database db(settings, QStringLiteral("holding till"));
        db.open();
        Transaction tx(db);
        execute(db, QStringLiteral("update SL_Brand set BrandName = 'y'"));
        // holding is set only after the update has run inside the open transaction, so the main
        // thread goes on only once the lock is really held. released is set just before the
        // commit.
        holding = true;
        QThread::msleep(300);
        released = true;
        tx.commit();
    });
    // The scope guard joins the thread on every way out of the test, including an early return
    // from a failed check. Destroying a std::thread that is still joinable calls std::terminate.
    const auto joined = qScopeGuard([&holder] { holder.join(); });
    // This is a busy wait in 1 ms steps until the holding thread has the lock.
    while (!holding)
        QThread::msleep(1);

    // The posting waits for the lock instead of failing at once.
    {
        Transaction tx(t.db());
        execute(t.db(), QStringLiteral("insert into SL_Store (StoreName) values ('D')"));
        tx.commit();
    }
    // Only SQLite is checked here. Its writer locks the whole database, so the insert into
    // SL_Store could commit only after the holder had set released. Another engine may let a write
    // to a different table through.
    if (t.db().dialect().isSqlite())
        QVERIFY(released); // SQLite waited for the whole database

    // The read goes on with the rows it had.
    QVERIFY(open.next());
    QCOMPARE(open.text(QStringLiteral("StoreName")), QStringLiteral("B"));
    QVERIFY(open.next());
    QCOMPARE(open.text(QStringLiteral("StoreName")), QStringLiteral("C"));
    QVERIFY(!open.next());
}

// A sale is written through bindMoney and bindDateTime. A member's 100 is then lowered in SQL by
// the same amount and rounded to 4 places. Every value is read back both as its type and as text.
void TestDataStore::moneyAndDatesRoundTrip()
{
    QFETCH(QString, amount);
    QFETCH(QString, left);
    TestDatabase t;
    // The time is close to midnight. The day range below counts the sale only if it lands on 15
    // December, not on the next day.
    const QDateTime at(QDate(2026, 12, 15), QTime(23, 30, 5));
    Query(t.db(),
          QStringLiteral("insert into S_Sale (UserID, PriceAll, JiFenAll, SaleDate) "
                         "values (1, :price, :points, :at)"))
            .bindMoney(QStringLiteral(":price"), *Money::parse(amount))
            .bindMoney(QStringLiteral(":points"), money("2.5"))
            .bindDateTime(QStringLiteral(":at"), at)
            .exec();
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_ChuZhi) values ('1', 100)"));
    Query(t.db(),
          QStringLiteral("update User_Info set User_ChuZhi = ROUND(User_ChuZhi - :amount, 4)"))
            .bindMoney(QStringLiteral(":amount"), *Money::parse(amount))
            .exec();

    // The cross join of one sale row and one member row yields exactly one row.
    Query q(t.db(),
            QStringLiteral("select s.PriceAll, s.JiFenAll, s.SaleDate, u.User_ChuZhi from S_Sale "
                           "s, User_Info u"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.money(QStringLiteral("PriceAll")), *Money::parse(amount));
    // The text must equal the input string exactly: "59.7" comes back with no padding zeros, and
    // "19.99" without a lost digit.
    QCOMPARE(q.text(QStringLiteral("PriceAll")), amount);
    QCOMPARE(q.text(QStringLiteral("JiFenAll")), QStringLiteral("2.5"));
    QCOMPARE(q.money(QStringLiteral("User_ChuZhi")), *Money::parse(left));
    QCOMPARE(q.text(QStringLiteral("User_ChuZhi")), left);
    QCOMPARE(q.dateTime(QStringLiteral("SaleDate")), at);

    // Date limits compare as dates on both engines.
    Query range(
            t.db(),
            QStringLiteral(
                    "select count(*) as n from S_Sale where SaleDate >= :from and SaleDate < :to"));
    // The range is half-open, from 00:00 on 15 December up to but not including 00:00 on 16
    // December. The sale at 23:30:05 falls inside it, so the count is 1.
    range.bindDateTime(QStringLiteral(":from"), QDateTime(at.date(), QTime(0, 0)))
            .bindDateTime(QStringLiteral(":to"), QDateTime(at.date().addDays(1), QTime(0, 0)))
            .exec();
    QVERIFY(range.next());
    QCOMPARE(range.integer(QStringLiteral("n")), 1);
}

// The demo data is changed so each list has a row to leave out: a hidden assistant, a hidden store
// whose name has spaces, and two discounts marked as selected.
void TestDataStore::listsForTheSaleWindows()
{
    TestDatabase t;
    t.addDemo();
    t.exec(QStringLiteral("UPDATE SL_Daogou SET DaogouShow = 0 WHERE DaogouName = '小李'"));
    t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES (' 西门店 ', 0)"));
    t.exec(QStringLiteral(
            "UPDATE SL_Zhekou SET ZhekouSelected = '1' WHERE ZhekouValue IN ('0.9', '0.8')"));
    const ShopLists lists(t.db());

    QCOMPARE(lists.assistants(), QStringList({ QStringLiteral("小王"), QStringLiteral("小张") }));

    // "0" asks for every store on show. The store added above with StoreShow 0 is not among the
    // two returned.
    QList<StoreChoice> all = lists.stores(QStringLiteral("0"));
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].name, QStringLiteral("东门分店"));
    // An ID passed as text narrows the list to that one store.
    QList<StoreChoice> mine = lists.stores(QString::number(all[1].id));
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine[0].name, QStringLiteral("东门分店"));
    QVERIFY(lists.stores(QStringLiteral("3")).isEmpty()); // not on show
    // A store ID that is not a number matches nothing and gives an empty list, not an error.
    QVERIFY(lists.stores(QStringLiteral("店面ID")).isEmpty());

    // The last row marked "1" wins over the first one.
    DiscountChoices discounts = lists.discounts();
    QCOMPARE(discounts.values.size(), 20);
    QCOMPARE(discounts.values[discounts.defaultIndex], QStringLiteral("0.8"));
    // Once no row is marked, defaultIndex falls back to 0.
    t.exec(QStringLiteral("UPDATE SL_Zhekou SET ZhekouSelected = '0'"));
    QCOMPARE(lists.discounts().defaultIndex, 0);
}

namespace {

// Brands 品牌1 … 品牌N; BrandOrder alternates 1, 0 so a grid can be ordered by it.
void addBrands(TestDatabase &t, int n)
{
    // One transaction around all the inserts commits them together.
    Transaction tx(t.db());
    for (int i = 1; i <= n; ++i)
        Query(t.db(),
              QStringLiteral("insert into SL_Brand (BrandName, BrandOrder) values (:n, :o)"))
                .bind(QStringLiteral(":n"), QStringLiteral("品牌%1").arg(i))
                .bind(QStringLiteral(":o"), i % 2)
                .exec();
    tx.commit();
}

} // namespace

// 450 brands with BrandOrder 1 on the odd IDs give 225 rows. With pages of 100, the model holds
// 100 rows, then 200 after fetchMore, and ensureRow(224) fetches the rest.
void TestDataStore::pagedModelFetchesAsItScrolls()
{
    TestDatabase t;
    addBrands(t, 450);
    PagedQueryModel model;
    model.setQuery(t.db(),
                   QStringLiteral("select BrandID as 编号, BrandName as 名称 from SL_Brand "
                                  "where BrandOrder = :order order by BrandID"),
                   { { QStringLiteral(":order"), 1 } }, 100);
    // The header comes from the column alias, and column 1 is 名称.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(model.rowCount(), 100);
    QVERIFY(model.canFetchMore());
    model.fetchMore();
    QCOMPARE(model.rowCount(), 200);
    QVERIFY(model.ensureRow(224));
    QCOMPARE(model.rowCount(), 225); // the odd IDs 1 … 449
    QVERIFY(!model.canFetchMore());
    QVERIFY(!model.ensureRow(225));
    // Row 224 is the 225th odd ID: 2 × 224 + 1 = 449.
    QCOMPARE(model.value(224, QStringLiteral("名称")).toString(), QStringLiteral("品牌449"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));

    // The formatter changes only the displayed data. value() still gives the stored text, as the
    // next two checks show.
    model.setFormatter(1, [](const QVariant &v) { return QVariant(QString(v.toString() + u"!")); });
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("品牌1!"));
    QCOMPARE(model.value(0, 1).toString(), QStringLiteral("品牌1"));

    // A failed statement leaves what the grid showed.
    QVERIFY_THROWS_EXCEPTION(
            DbError, model.setQuery(t.db(), QStringLiteral("select x from nowhere order by x")));
    // The failed setQuery left the earlier statement in place, and the model still shows its 225
    // rows.
    QCOMPARE(model.rowCount(), 225);
    t.exec(QStringLiteral("delete from SL_Brand where BrandID > 10"));
    // refresh runs the kept statement and bindings again. Only IDs 1 … 10 remain, and their odd
    // ones, 1, 3, 5, 7 and 9, make 5 rows.
    model.refresh();
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(!model.canFetchMore());
}

// With pages of 7, the last page holds one row (225 = 32 × 7 + 1). With pages of 300, a single
// page holds every row.
void TestDataStore::pagedModelHoldsAWindow_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("pageSize");
    // 450 brands, the odd ones listed: 225 rows, IDs 1 … 449.
    QTest::newRow("keys, ascending, pages of 10") << true << false << 10;
    QTest::newRow("keys, descending, pages of 7") << true << true << 7;
    QTest::newRow("keys, one page holds all") << true << false << 300;
    QTest::newRow("own order, descending, pages of 10") << false << true << 10;
}

// Rows held must never pass PagesHeld pages. The test walks down, walks back up, jumps to the end,
// and runs on an empty result, and after each step checks the rows against a list built here.
void TestDataStore::pagedModelHoldsAWindow()
{
    QFETCH(bool, keyed);
    QFETCH(bool, descending);
    QFETCH(int, pageSize);
    TestDatabase t;
    addBrands(t, 450);
    // The odd IDs in the grid's order, worked out here.
    QList<int> expected;
    for (int id = 1; id <= 449; id += 2)
        expected << id;
    if (descending)
        std::reverse(expected.begin(), expected.end());
    // For example, with pages of 10 the model may hold at most PagesHeld × 10 rows at once.
    const int window = PagedQueryModel::PagesHeld * pageSize;

    const QString base = QStringLiteral("select BrandID as 编号, BrandName as 名称 from SL_Brand "
                                        "where BrandOrder = :order");
    const PagedQueryModel::Bindings odd { { QStringLiteral(":order"), 1 } };
    // The keyed form passes the key column 编号 and the direction to setOrderedQuery. The other form
    // writes its own ORDER BY into the statement.
    const auto open = [&](PagedQueryModel &model) {
        if (keyed)
            model.setOrderedQuery(t.db(), base, { { QStringLiteral("编号") }, descending }, odd,
                                  pageSize);
        else
            model.setQuery(t.db(),
                           base
                                   + (descending ? QStringLiteral(" order by BrandID desc")
                                                 : QStringLiteral(" order by BrandID")),
                           odd, pageSize);
    };
    const auto idAt = [](const PagedQueryModel &model, int row) {
        return model.value(row, QStringLiteral("编号")).toInt();
    };

    // Walking down row by row shows every row once, in order, and holds a window.
    PagedQueryModel walked;
    open(walked);
    for (int row = 0; row < int(expected.size()); ++row) {
        QVERIFY2(walked.ensureRow(row), qPrintable(QString::number(row)));
        QCOMPARE(idAt(walked, row), expected[row]);
        QVERIFY(walked.rowsHeld() <= window);
    }
    // One past the last row, ensureRow gives false and the count stays at 225.
    QVERIFY(!walked.ensureRow(int(expected.size())));
    QCOMPARE(walked.rowCount(), int(expected.size()));
    QVERIFY(walked.rowsHeld() <= window);
    // Walking back up reads the dropped pages again.
    for (int row = int(expected.size()) - 1; row >= 0; --row) {
        QCOMPARE(idAt(walked, row), expected[row]);
        QVERIFY(walked.rowsHeld() <= window);
    }

    // The last row at once: the count and one page, no walk.
    PagedQueryModel jumped;
    open(jumped);
    // lastRow reaches the end without walking through the pages: afterwards at most two pages are
    // held.
    QCOMPARE(jumped.lastRow(), 224);
    QCOMPARE(jumped.rowCount(), 225);
    QVERIFY(!jumped.canFetchMore());
    QVERIFY(jumped.rowsHeld() <= 2 * pageSize);
    // The last row holds brand 1 in descending order and brand 449 in ascending order.
    QCOMPARE(jumped.index(224, 1).data().toString(),
             QStringLiteral("品牌%1").arg(descending ? 1 : 449));
    // From the end upwards, then a jump into the middle and down again.
    for (int row = 224; row >= 150; --row)
        QCOMPARE(idAt(jumped, row), expected[row]);
    for (int row = 100; row < 225; ++row)
        QCOMPARE(idAt(jumped, row), expected[row]);
    QVERIFY(jumped.rowsHeld() <= window);

    // An empty result has no last row.
    t.exec(QStringLiteral("update SL_Brand set BrandOrder = 0"));
    jumped.refresh();
    // An empty result has no last row, and lastRow reports −1.
    QCOMPARE(jumped.lastRow(), -1);
    QCOMPARE(jumped.rowCount(), 0);
}

// QTEST_GUILESS_MAIN provides main() with a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestDataStore)
#include "tst_datastore.moc"
