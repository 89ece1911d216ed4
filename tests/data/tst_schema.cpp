// The database as vxr-initdb makes it: every table and view, defaults, letter
// case, outer joins of the views, and schema upgrades.

#include "TestDatabase.h"
#include "data/DaySummary.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Schema.h"

#include <QDate>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

// Qt Test runs each private slot as one test. Every slot builds its own TestDatabase, so no rows
// or dropped objects carry over from one test to the next.
class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRelationAnswersItsColumns();
    void defaultsFillIn();
    void namesInAnotherCaseReachTheSameColumns();
    void orderViewKeepsLinesWhoseListRowsAreGone();
    void seedRows();
    void upgradeBringsOldSchemaUpToDate();
    void upgradeNamesClashingCardsAndCodes();
    void upgradeRefusesNewerSchema();
    void upgradeBuildsTheDailyFigures();
    void upgradeOpensTheStock();
    void stockRecordsAreAppendOnly();
};

// Builds "select a, b, c from T" for every table and view from its declared column list. A column
// that is missing or misspelled makes the query throw DbError, and the failure then names the
// relation and the database's message.
void TestSchema::everyRelationAnswersItsColumns()
{
    TestDatabase t;
    QList<schema::Relation> all = schema::tables();
    all += schema::views();
    // Pins the combined number of tables and views. Adding or removing a relation in the schema
    // lists means changing this count as well.
    QCOMPARE(all.size(), 28);
    for (const schema::Relation &r : all) {
        const QString sql = QStringLiteral("select %1 from %2")
                                    .arg(r.columns.join(QStringLiteral(", ")), r.name);
        try {
            Query(t.db(), sql).exec();
        } catch (const DbError &e) {
            QFAIL(qPrintable(r.name + QStringLiteral(": ") + e.message()));
        }
    }
}

// Inserts rows that name only a card and a name, or only the minimum columns. It then checks that
// the money columns default to zero and that the date columns are filled in near the moment of the
// insert.
void TestSchema::defaultsFillIn()
{
    TestDatabase t;
    // Two seconds of slack on each side lets a default taken from the database's clock pass even
    // when its time differs slightly from the test's clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('1001', 'A')"));
    t.exec(QStringLiteral("insert into User_Cash (UserID, CashProName) values (1, 'gift')"));
    Query member(t.db(), QStringLiteral("select * from User_Info where User_Card = '1001'"));
    member.exec();
    QVERIFY(member.next());
    QCOMPARE(member.money(QStringLiteral("User_Num")), Money());
    QCOMPARE(member.money(QStringLiteral("User_MoneyAll")), Money());
    QCOMPARE(member.money(QStringLiteral("User_ChuZhi")), Money());
    // The Money comparisons above do not show whether the stored value is zero or NULL, so this
    // line checks separately that the raw value is not NULL.
    QVERIFY(!member.value(QStringLiteral("User_Num")).isNull());
    const QDateTime input = member.dateTime(QStringLiteral("User_InputDate"));
    QVERIFY2(input >= before && input <= QDateTime::currentDateTime().addSecs(2),
             qPrintable(input.toString()));

    Query cash(t.db(), QStringLiteral("select CashDate from User_Cash"));
    cash.exec();
    QVERIFY(cash.next());
    QVERIFY(cash.dateTime(QStringLiteral("CashDate")) >= before);
}

// Writes the table and column names in upper, lower and mixed case, then reads them back with yet
// other spellings. Both the SQL and Query's column lookup must ignore letter case on the dialect
// in use.
void TestSchema::namesInAnotherCaseReachTheSameColumns()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into SL_DaoGou (DAOGOUNAME, daogoushow) values ('Wang', 1)"));
    t.exec(QStringLiteral("insert into user_info (USER_CARD, user_chuzhi) values ('9', 12.5)"));
    // Each table holds one row, so the comma join yields exactly one row.
    Query q(t.db(),
            QStringLiteral("select sl.DaogouName, u.User_ChuZhi from SL_Daogou sl, USER_INFO u"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("daogouname")), QStringLiteral("Wang"));
    QCOMPARE(q.text(QStringLiteral("USER_CHUZHI")), QStringLiteral("12.5"));
}

// Creates one order line that points at a store, brand, sort and guide, then empties those four
// lookup tables. The order line must still appear in S_Order_All, which only holds if the view
// joins the lookups with outer joins.
void TestSchema::orderViewKeepsLinesWhoseListRowsAreGone()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('Main')"));
    t.exec(QStringLiteral("insert into SL_Brand (BrandName) values ('B')"));
    t.exec(QStringLiteral("insert into SL_ProSort (ProSortName) values ('Tops')"));
    t.exec(QStringLiteral("insert into SL_Daogou (DaogouName) values ('Li')"));
    t.exec(QStringLiteral(
            "insert into S_Order (UserID, StoreID, BrandID, ProSortID, DaoGouID, ProName, "
            "ProPrice, ProSalePrice, ProJiFen, ProShuLiang, ProSalePrice2, ProJifen2) "
            "values (7, 1, 1, 1, 1, 'Shirt', 100, 90, 0, 2, 180, 0)"));
    for (const char *table : { "SL_Store", "SL_Brand", "SL_ProSort", "SL_Daogou" })
        t.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));

    Query q(t.db(), QStringLiteral("select * from S_Order_All where UserID = 7"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("ProName")), QStringLiteral("Shirt"));
    QCOMPARE(q.text(QStringLiteral("ProSalePrice2")), QStringLiteral("180"));
    // With the lookup rows gone, each joined name is NULL, and text() returns an empty QString for
    // it.
    for (const char *name : { "StoreName", "BrandName", "ProSortName", "DaogouName" })
        QCOMPARE(q.text(QLatin1String(name)), QString());
}

void TestSchema::seedRows()
{
    TestDatabase t;
    // Aliasing count(*) as n lets integer() find the result by name, whatever the dialect calls an
    // unnamed aggregate.
    auto count = [&t](const char *table) {
        Query q(t.db(), QStringLiteral("select count(*) as n from %1").arg(QLatin1String(table)));
        q.exec();
        q.next();
        return q.integer(QStringLiteral("n"));
    };
    QCOMPARE(count("DataSeting"), 1);
    QCOMPARE(count("Date_Year"), 100);
    QCOMPARE(count("Date_Month"), 12);
    QCOMPARE(count("Date_Day"), 31);

    Query sex(t.db(), QStringLiteral("select SexID, SexName from User_Sex order by SexID"));
    sex.exec();
    QStringList sexes;
    while (sex.next())
        sexes << sex.text(QStringLiteral("SexID")) + sex.text(QStringLiteral("SexName"));
    // Joins ID and name for each row in SexID order, so the comparison fixes both the pairs and
    // their order.
    QCOMPARE(sexes, (QStringList { QStringLiteral("1男"), QStringLiteral("2女") }));

    Query year(t.db(), QStringLiteral("select YearName from Date_Year order by YearID"));
    year.exec();
    // After 21 calls to next(), the cursor stands on the 21st row in YearID order.
    for (int i = 0; i < 21; ++i)
        year.next();
    QCOMPARE(year.text(QStringLiteral("YearName")), QStringLiteral("1970"));

    Query discount(t.db(),
                   QStringLiteral("select ZhekouValue from SL_Zhekou where ZhekouSelected = '1'"));
    discount.exec();
    QVERIFY(discount.next());
    QCOMPARE(discount.text(QStringLiteral("ZhekouValue")), QStringLiteral("1"));
    // Exactly one discount row is marked as selected.
    QVERIFY(!discount.next());

    Query admin(t.db(), QStringLiteral("select Admin_Name, Admin_Pwd, Admin_Group from Admin"));
    admin.exec();
    QVERIFY(admin.next());
    QCOMPARE(admin.text(QStringLiteral("Admin_Group")), QStringLiteral("99"));
    // Only the prefix is checked: the stored password must be an argon2id encoded hash, never the
    // plain text.
    QVERIFY(admin.text(QStringLiteral("Admin_Pwd")).startsWith(QStringLiteral("$argon2id$")));

    // A list row added with a name only is offered at once.
    t.exec(QStringLiteral("insert into SL_Brand (BrandName) values ('New')"));
    // A brand inserted with only its name defaults to shown (1) and to order 0.
    Query brand(
            t.db(),
            QStringLiteral("select BrandShow, BrandOrder from SL_Brand where BrandName = 'New'"));
    brand.exec();
    QVERIFY(brand.next());
    QCOMPARE(brand.integer(QStringLiteral("BrandShow")), 1);
    QCOMPARE(brand.integer(QStringLiteral("BrandOrder")), 0);
}

// Makes the database look old: the card index is dropped and the version rows are deleted, so
// version() reads 0. A second card '42' is then inserted while nothing stops a duplicate.
void TestSchema::upgradeBringsOldSchemaUpToDate()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into User_Info (User_Card) values ('42')"));
    // An older database: no lookup indexes yet, version 0.
    t.exec(QStringLiteral("drop index ix_user_info_card"));
    t.exec(QStringLiteral("delete from VxrSchema"));
    QCOMPARE(schema::version(t.db()), 0);
    t.exec(QStringLiteral("insert into User_Info (User_Card) values ('42')"));

    // The duplicate card made while the index was gone makes the step fail:
    // nothing of it may stay behind.
    QVERIFY_THROWS_EXCEPTION(DbError, schema::upgrade(t.db()));
    QCOMPARE(schema::version(t.db()), 0);

    // User_ID 2 is the duplicate '42', because the first insert took key 1.
    t.exec(QStringLiteral("delete from User_Info where User_ID = 2"));
    // upgrade() returns the version it started from: 0 here, and CurrentVersion on the repeat call
    // below, where there is nothing left to do.
    QCOMPARE(schema::upgrade(t.db()), 0);
    QCOMPARE(schema::version(t.db()), schema::CurrentVersion);
    // The rebuilt unique index now refuses a third card '42'.
    QVERIFY_THROWS_EXCEPTION(
            DbError, t.exec(QStringLiteral("insert into User_Info (User_Card) values ('42')")));
    QCOMPARE(schema::upgrade(t.db()), schema::CurrentVersion);
}

void TestSchema::upgradeNamesClashingCardsAndCodes()
{
    TestDatabase t;
    // A database kept by an older program: no unique indexes, the same card and
    // product code more than once.
    t.exec(QStringLiteral("drop index ix_user_info_card"));
    t.exec(QStringLiteral("drop index ix_pro2_card"));
    t.exec(QStringLiteral("delete from VxrSchema"));
    // 43 is inserted before 42, yet the expected message lists 42 first. Repeats are therefore
    // ordered by value, each with its count. Card 7 appears once and is left out, and product
    // codes follow the cards.
    for (const char *card : { "43", "42", "43", "42", "43", "7" })
        t.exec(QStringLiteral("insert into User_Info (User_Card) values ('%1')")
                       .arg(QLatin1String(card)));
    for (const char *code : { "P1", "P2", "P1" })
        t.exec(QStringLiteral("insert into Pro2 (Pro2Card, Pro2Name) values ('%1', 'x')")
                       .arg(QLatin1String(code)));

    QString message;
    try {
        schema::upgrade(t.db());
    } catch (const DbError &e) {
        message = e.message();
    }
    QCOMPARE(message,
             QStringLiteral("数据库没有升级，也没有任何改动。请先改正重复的编号：\n"
                            "会员卡号重复：42（2个）、43（3个）\n"
                            "产品编码重复：P1（2个）"));
    // The version stays 0 and another '7' can still be inserted. Together these show that no
    // unique index was created before the refusal.
    QCOMPARE(schema::version(t.db()), 0);
    // Nothing was built: the same card still goes in.
    t.exec(QStringLiteral("insert into User_Info (User_Card) values ('7')"));
}

void TestSchema::upgradeBuildsTheDailyFigures()
{
    TestDatabase t;
    // Inserts a sale header and one detail line. The line argument is spliced in as raw SQL
    // "price, points, quantity".
    const auto sale = [&t](int id, const char *at, const char *line) {
        t.exec(QStringLiteral("insert into S_Sale (SaleID, UserID, SaleDate) values (%1, 0, '%2')")
                       .arg(id)
                       .arg(QLatin1String(at)));
        t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, ProSalePrice, ProJifen, "
                              "ProShuliang) values (%1, %2)")
                       .arg(id)
                       .arg(QLatin1String(line)));
    };
    // Sale 1 exists before the triggers are dropped and sale 2 is added after. Only the upgrade's
    // rebuild from stored rows can count both.
    sale(1, "2026-03-14 10:00:00", "9.5, 2, 3");
    // A database from before the summary: no table, no triggers, version 10.
    if (t.db().dialect().isSqlite()) {
        for (const char *kept : { "vxr_day_sale", "vxr_day_line", "vxr_day_return" })
            for (const char *event : { "ai", "ad", "au" })
                t.exec(QStringLiteral("drop trigger %1_%2")
                               .arg(QLatin1String(kept), QLatin1String(event)));
    } else {
        t.exec(QStringLiteral("drop trigger vxr_day_sale on S_Sale"));
        t.exec(QStringLiteral("drop trigger vxr_day_line on S_SaleDetail"));
        t.exec(QStringLiteral("drop trigger vxr_day_return on S_Return"));
    }
    t.exec(QStringLiteral("drop table VxrDaySales"));
    t.exec(QStringLiteral("update VxrSchema set Version = 10"));
    sale(2, "2026-03-14 11:00:00", "1, 1, 5");

    QCOMPARE(schema::upgrade(t.db()), 10);
    const QDate day(2026, 3, 14);
    // 9.5 × 3 + 1 × 5; points 2 × 3 + 1 × 5; pieces 3 + 5.
    DayFigures expected { day, 2, 2, *Money::parse(u"33.5"), 2, 11, 2, 8, 0, Money() };
    QCOMPARE(daysummary::read(t.db(), day, day), QList<DayFigures>({ expected }));
    // The triggers are back: a later sale counts at once.
    sale(3, "2026-03-14 12:00:00", "2, 0, 1");
    // Sale 3 adds one sale and one line of each kind. Amount becomes 33.5 + 2 × 1 = 35.5 and
    // pieces 8 + 1 = 9. Points stay at 11 because 0 × 1 adds nothing.
    expected.sales = 3;
    expected.amountLines = expected.pointLines = expected.pieceLines = 3;
    expected.amount = *Money::parse(u"35.5");
    expected.pieces = 9;
    QCOMPARE(daysummary::read(t.db(), day, day), QList<DayFigures>({ expected }));
    // check() is expected to report no days once the rebuilt figures and the trigger updates
    // agree.
    QCOMPARE(daysummary::check(t.db()), QList<QDate>());
}

// Drops the stock tables and sets version 16 so the upgrade builds them again from the article,
// style and barcode rows inserted below.
void TestSchema::upgradeOpensTheStock()
{
    TestDatabase t;
    // A database from before the stock: version 16, the stock system's tables
    // filled by another program. Article 1 has one barcode and 5 pieces, article
    // 2 two barcodes and 7 pieces, article 3 one barcode and none; barcode 13
    // belongs to no style.
    for (const char *table :
         { "VxrStockMove", "VxrStock", "VxrReceiptLine", "VxrReceipt", "VxrColor", "VxrSize" })
        t.exec(QStringLiteral("drop table %1").arg(QLatin1String(table)));
    t.exec(QStringLiteral("update VxrSchema set Version = 16"));
    // Colour 4 is inserted before colour 2. The order read back below therefore follows the keys,
    // not the insertion order.
    t.exec(QStringLiteral("insert into SL_Color (ColorID, ColorName) values (4, '红'), (2, '黑')"));
    t.exec(QStringLiteral("insert into SL_Size (SizeID, SizeName) values (1, 'M')"));
    t.exec(QStringLiteral("insert into Pro_Huo (Pro_HuoID, Pro_HuoCard, Pro_AllCunNum) values "
                          "(1, 'A', 5), (2, 'B', 7), (3, 'C', 0)"));
    t.exec(QStringLiteral("insert into Pro_Kuan (Pro_KuanID, Pro_HuoID) values (1, 1), (2, 2), "
                          "(3, 2), (4, 3)"));
    t.exec(QStringLiteral("insert into Pro_Tiao (Pro_TiaoID, Pro_KuanID, Pro_TiaoTiaoMa) values "
                          "(10, 1, 'a'), (11, 2, 'b1'), (12, 3, 'b2'), (13, 99, 'x'), "
                          "(14, 4, 'c')"));

    QCOMPARE(schema::upgrade(t.db()), 16);
    QCOMPARE(schema::version(t.db()), schema::CurrentVersion);

    Query stock(t.db(), QStringLiteral("select Pro_TiaoID, OnHand from VxrStock order by 1"));
    stock.exec();
    QList<QPair<qint64, qint64>> onHand;
    while (stock.next())
        onHand.append({ stock.integer(QStringLiteral("Pro_TiaoID")),
                        stock.integer(QStringLiteral("OnHand")) });
    // Every barcode gets a stock row, including barcode 13, whose style does not exist. Only
    // barcode 10, the sole barcode of an article, takes over its article's 5 pieces. Both barcodes
    // of article 2 start at 0 even though the article held 7.
    QCOMPARE(onHand,
             (QList<QPair<qint64, qint64>> {
                     { 10, 5 }, { 11, 0 }, { 12, 0 }, { 13, 0 }, { 14, 0 } }));

    Query moves(t.db(),
                QStringLiteral("select Kind, Pro_TiaoID, Quantity, Reason from VxrStockMove"));
    moves.exec();
    QVERIFY(moves.next());
    QCOMPARE(moves.text(QStringLiteral("Kind")), QStringLiteral("调整"));
    QCOMPARE(moves.integer(QStringLiteral("Pro_TiaoID")), 10);
    QCOMPARE(moves.integer(QStringLiteral("Quantity")), 5);
    QCOMPARE(moves.text(QStringLiteral("Reason")), QStringLiteral("升级时的库存"));
    // Only one movement is written: an adjustment for barcode 10. Barcodes that open with 0 get no
    // movement.
    QVERIFY(!moves.next());

    // The colours and sizes keep the order of their keys, shown.
    Query colours(t.db(),
                  QStringLiteral("select ColorID, ColorOrder, ColorShow from VxrColor order by "
                                 "ColorOrder"));
    colours.exec();
    QVERIFY(colours.next());
    QCOMPARE(colours.integer(QStringLiteral("ColorID")), 2);
    QCOMPARE(colours.integer(QStringLiteral("ColorShow")), 1);
    QVERIFY(colours.next());
    QCOMPARE(colours.integer(QStringLiteral("ColorID")), 4);
    QVERIFY(!colours.next());

    // The articles' own counters are left as they were.
    Query articles(t.db(), QStringLiteral("select sum(Pro_AllCunNum) as n from Pro_Huo"));
    articles.exec();
    QVERIFY(articles.next());
    // 5 + 7 + 0 = 12: the upgrade leaves Pro_AllCunNum untouched.
    QCOMPARE(articles.integer(QStringLiteral("n")), 12);
}

// Writes one stock movement, one receipt and one receipt line. Each update or delete on these
// tables must then throw DbError.
void TestSchema::stockRecordsAreAppendOnly()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into VxrStockMove (Kind, Pro_TiaoID, Quantity) values "
                          "('调整', 1, 3)"));
    t.exec(QStringLiteral("insert into VxrReceipt (Pieces) values (3)"));
    // ReceiptID 1 is the receipt inserted just above, the first row of a fresh table.
    t.exec(QStringLiteral("insert into VxrReceiptLine (ReceiptID, Pro_TiaoID, Quantity) values "
                          "(1, 1, 3)"));
    for (const char *sql : { "update VxrStockMove set Quantity = 4", "delete from VxrStockMove",
                             "update VxrReceipt set Pieces = 4", "delete from VxrReceiptLine" })
        QVERIFY_THROWS_EXCEPTION(DbError, t.exec(QString::fromLatin1(sql)));
    // A receipt is reversed once at most.
    t.exec(QStringLiteral("insert into VxrReceipt (Pieces, ReversesID) values (-3, 1)"));
    // A second reversal pointing at receipt 1 is refused.
    QVERIFY_THROWS_EXCEPTION(
            DbError,
            t.exec(QStringLiteral("insert into VxrReceipt (Pieces, ReversesID) values (-3, 1)")));
}

void TestSchema::upgradeRefusesNewerSchema()
{
    TestDatabase t;
    t.exec(QStringLiteral("update VxrSchema set Version = 99"));
    // upgrade() throws for a version it does not know, and leaves the stored 99 as it was.
    QVERIFY_THROWS_EXCEPTION(DbError, schema::upgrade(t.db()));
    QCOMPARE(schema::version(t.db()), 99);
}

// Creates main() with a QCoreApplication only. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
