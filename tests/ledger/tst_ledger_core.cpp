// The ledger of members' stored value and points on the database: one row per
// change, written with the change or not at all, from two tills at once, from
// an upgrade; the liability and shift figures worked by hand.

#include "PostedSales.h"
#include "ReadBack.h"
#include "ShopFixture.h"
#include "TwoTills.h"
#include "admin/SalesFigures.h"
#include "data/Clock.h"
#include "data/DbError.h"
#include "data/Members.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "export/ExportTask.h"
#include "ledger/LiabilityReport.h"
#include "ledger/ShiftReport.h"
#include "ledger/StoredValueSheet.h"
#include "members/MemberRegister.h"
#include "members/Redemption.h"
#include "members/TopUp.h"
#include "returns/SaleReturns.h"
#include "till/ReceiptLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace vxr;
using namespace vxr::test;

namespace {

// One row of User_Ledger as ledgerOf reads it back. Each Money field holds the column read through
// Query::money. The tests expect 0 in the sale, cash and return IDs of a row that belongs to no
// such record.
struct LedgerRow
{
    qint64 id = 0;
    QString kind;
    // The change and the balance after it, for stored value and for points. verifyChain requires
    // each After to equal the running sum of the Changes up to and including its row.
    Money storedChange, storedAfter, pointsChange, pointsAfter, pointsShort;
    qint64 saleId = 0, cashId = 0, returnId = 0, adminId = 0;
    QString adminName;
    QDateTime at;
};

// The member's ledger rows, oldest first.
QList<LedgerRow> ledgerOf(const Database &db, qint64 memberId)
{
    // Rows are ordered by LedgerID rather than LedgerDate, so rows written at the same clock time
    // keep the order they were inserted in. verifyChain depends on that order.
    Query q(db,
            QStringLiteral("select LedgerID, Kind, ChuZhiChange, ChuZhiAfter, JifenChange, "
                           "JifenAfter, JifenShort, SaleID, CashID, ReturnID, AdminID, AdminName, "
                           "LedgerDate from User_Ledger where UserID = :id order by LedgerID"));
    q.bind(QStringLiteral(":id"), memberId).exec();
    QList<LedgerRow> rows;
    while (q.next()) {
        LedgerRow r;
        r.id = q.integer(QStringLiteral("LedgerID"));
        r.kind = q.text(QStringLiteral("Kind"));
        r.storedChange = q.money(QStringLiteral("ChuZhiChange"));
        r.storedAfter = q.money(QStringLiteral("ChuZhiAfter"));
        r.pointsChange = q.money(QStringLiteral("JifenChange"));
        r.pointsAfter = q.money(QStringLiteral("JifenAfter"));
        r.pointsShort = q.money(QStringLiteral("JifenShort"));
        r.saleId = q.integer(QStringLiteral("SaleID"));
        r.cashId = q.integer(QStringLiteral("CashID"));
        r.returnId = q.integer(QStringLiteral("ReturnID"));
        r.adminId = q.integer(QStringLiteral("AdminID"));
        r.adminName = q.text(QStringLiteral("AdminName"));
        r.at = q.dateTime(QStringLiteral("LedgerDate"));
        rows.append(r);
    }
    return rows;
}

// Every row follows from the one before it, and the last one is the balance:
// the ledger explains the member's balances completely.
void verifyChain(const Database &db, qint64 memberId, const Balances &now)
{
    // The running sums start at a default Money, the zero the tests compare empty balances with.
    // So the first row's After must equal its own Change, which is what the upgrade's opening rows
    // hold.
    Money stored, points;
    for (const LedgerRow &r : ledgerOf(db, memberId)) {
        stored += r.storedChange;
        points += r.pointsChange;
        // A failing QCOMPARE returns from this helper only; the calling test goes on running but
        // is already marked as failed.
        QCOMPARE(r.storedAfter, stored);
        QCOMPARE(r.pointsAfter, points);
    }
    // A member with no rows passes only if both balances are zero. The deletion case relies on
    // this by passing an empty Balances for a member that no longer exists.
    QCOMPARE(stored, now.storedValue);
    QCOMPARE(points, now.points);
}

// Counts the rows of all members. A posting that wrote an extra row for some other member
// therefore still changes this count.
qint64 ledgerRows(ShopFixture &s)
{
    return s.number(QStringLiteral("select count(*) as n from User_Ledger"));
}

// Selects which posting a data row drives. It is stored in the data table as an int and cast back
// with Change(change).
enum class Change { TopUp, MemberSale, RetailSale, Redemption, Deletion };

} // namespace

// Each slot builds its own ShopFixture, so no test depends on a database another test left behind.
// Each _data slot feeds the test of the same name one row at a time.
class TestLedgerCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachChangeWritesOneRow_data();
    void eachChangeWritesOneRow();
    void aFailedPostingLeavesNeitherChangeNorRow_data();
    void aFailedPostingLeavesNeitherChangeNorRow();
    void ledgerRowsCannotBeChangedOrDeleted();
    void twoTillsAtOnceKeepOneLedger();
    void upgradeFromVersion3OpensTheLedgerAtTheBalances();
    void liabilityOfAFixedHistory();
    void reconciliationListsBalancesChangedBehindTheProgram();
    void shiftReportOfAFixedDay();
    void shiftSlipShowsTheFigures();
    void shiftReportByTender();
    void takingsPerDaySplitCashAndCard();
};

// Each row gives the expected ledger row for one kind of change on member 8001: the kind text, the
// stored-value and points changes with the balances after them, and which of sale or cash ID the
// row must carry. The figures are strings, turned into Money by money() when compared.
void TestLedgerCore::eachChangeWritesOneRow_data()
{
    // Member 8001 of the sample shop starts with 300 stored value, 120 points.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("storedChange");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("pointsChange");
    QTest::addColumn<QString>("pointsAfter");
    QTest::addColumn<QString>("belongsTo"); // sale, cash or nothing

    // Top-up: 300 + 50 = 350 stored value, points untouched at 120, and no sale or cash record.
    QTest::newRow("top-up 50") << int(Change::TopUp) << QStringLiteral("充值") << "50"
                               << "350"
                               << "0"
                               << "120"
                               << "";
    // Two pieces at 10 with 3 points each, 5 of the 20 from the card.
    QTest::newRow("member sale") << int(Change::MemberSale) << QStringLiteral("消费") << "-5"
                                 << "295"
                                 << "6"
                                 << "126"
                                 << "sale";
    // Article 2 at 219, points 219 / 100 × 1 = 2, 20 from the card.
    QTest::newRow("retail sale") << int(Change::RetailSale) << QStringLiteral("零售") << "-20"
                                 << "280"
                                 << "2"
                                 << "122"
                                 << "sale";
    // Redeeming goods worth 30 for 30 points leaves stored value at 300, takes points to 120 − 30
    // = 90, and the row points at the cash record the redemption returns.
    QTest::newRow("redemption of 30 points")
            << int(Change::Redemption) << QStringLiteral("兑分") << "0"
            << "300"
            << "-30"
            << "90"
            << "cash";
    // Deleting the member writes off the whole of both balances, 300 and 120, so both Afters are
    // zero.
    QTest::newRow("deletion writes the balances off")
            << int(Change::Deletion) << QStringLiteral("销户") << "-300"
            << "0"
            << "-120"
            << "0"
            << "";
}

// Posts the one change named by the data row and checks that exactly one ledger row was added, as
// the member's newest. That row must match the expected figures, operator and clock time. Then the
// whole chain must still explain the member's balances.
void TestLedgerCore::eachChangeWritesOneRow()
{
    QFETCH(int, change);
    QFETCH(QString, kind);
    QFETCH(QString, storedChange);
    QFETCH(QString, storedAfter);
    QFETCH(QString, pointsChange);
    QFETCH(QString, pointsAfter);
    QFETCH(QString, belongsTo);

    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const qint64 before = ledgerRows(s);
    // last() needs 8001 to have at least one ledger row in the sample shop already; the deletion
    // case shows it has exactly one.
    const qint64 lastBefore = ledgerOf(s.db(), member).last().id;

    qint64 saleId = 0, cashId = 0;
    // Only the sale and redemption postings return an ID. Top-up and deletion leave both IDs at 0,
    // which is what the belongsTo column of those rows expects.
    switch (Change(change)) {
    case Change::TopUp:
        posted.topUp(member, "50");
        break;
    case Change::MemberSale:
        saleId = posted.memberSale(QStringLiteral("8001"), QStringLiteral("10x2@3"), "5");
        break;
    case Change::RetailSale:
        saleId = posted.retailSale(member, QStringLiteral("2x1@219"), "20");
        break;
    case Change::Redemption:
        cashId = posted.redeem(member, "30", "30");
        break;
    case Change::Deletion:
        QVERIFY(MemberRegister(s.db()).remove(member, posted.cashier(1)));
        break;
    }

    // Counted over the whole table, so a second row anywhere, for this member or another, fails
    // the test.
    QCOMPARE(ledgerRows(s), before + 1);
    const QList<LedgerRow> rows = ledgerOf(s.db(), member);
    const LedgerRow &row = rows.last();
    // The new row must get a higher ID than the member's earlier rows; ledgerOf's ordering by ID
    // depends on this.
    QVERIFY(row.id > lastBefore);
    QCOMPARE(row.kind, kind);
    QCOMPARE(row.storedChange, money(qPrintable(storedChange)));
    QCOMPARE(row.storedAfter, money(qPrintable(storedAfter)));
    QCOMPARE(row.pointsChange, money(qPrintable(pointsChange)));
    QCOMPARE(row.pointsAfter, money(qPrintable(pointsAfter)));
    QCOMPARE(row.pointsShort, Money());
    // The row must carry the ID of its own sale or cash record and 0 in the other. For a row that
    // belongs to neither, both must be 0.
    QCOMPARE(row.saleId, belongsTo == QLatin1String("sale") ? saleId : 0);
    QCOMPARE(row.cashId, belongsTo == QLatin1String("cash") ? cashId : 0);
    // Catches a posting that returned 0 as its ID: the two comparisons above would then pass with
    // 0 == 0.
    if (!belongsTo.isEmpty())
        QVERIFY(saleId + cashId > 0);
    // Every posting in the rows is expected under operator 1, named admin by the fixture. None of
    // them moves the clock, so the row's time must be the fixture clock's current value.
    QCOMPARE(row.adminId, 1);
    QCOMPARE(row.adminName, QStringLiteral("admin"));
    QCOMPARE(row.at, s.clock.now());

    if (Change(change) == Change::Deletion) {
        // byId no longer finds the member after remove, yet its ledger rows can still be read by
        // member ID.
        QVERIFY(!Members(s.db()).byId(member));
        // The rows stay, and add up to nothing left on the card.
        QCOMPARE(rows.size(), 2);
        // Two rows: the one 8001 had before, and the deletion. Its −300 and −120 bring both
        // running sums back to zero.
        verifyChain(s.db(), member, Balances());
    } else {
        verifyChain(s.db(), member, posted.balances(member));
    }
    // An empty list means the posting left no member's stored balances out of step with that
    // member's ledger.
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

// Each row pairs a posting with a table whose inserts will be refused. Each posting named here
// writes to that table, so every row must end in a DbError.
void TestLedgerCore::aFailedPostingLeavesNeitherChangeNorRow_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("failingTable");
    // The sale lines are written after the ledger row: its failure must take
    // the row back with the sale.
    QTest::newRow("top-up, ledger refused") << int(Change::TopUp) << "User_Ledger";
    QTest::newRow("member sale, lines refused") << int(Change::MemberSale) << "S_SaleDetail";
    QTest::newRow("member sale, ledger refused") << int(Change::MemberSale) << "User_Ledger";
    QTest::newRow("retail sale, lines refused") << int(Change::RetailSale) << "S_SaleDetail";
    QTest::newRow("redemption, ledger refused") << int(Change::Redemption) << "User_Ledger";
    QTest::newRow("deletion, ledger refused") << int(Change::Deletion) << "User_Ledger";
}

void TestLedgerCore::aFailedPostingLeavesNeitherChangeNorRow()
{
    QFETCH(int, change);
    QFETCH(QString, failingTable);

    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const Balances before = posted.balances(member);
    const qint64 rowsBefore = ledgerRows(s);
    const qint64 sales = s.number(QStringLiteral("select count(*) as n from S_Sale"));

    // From here on, any insert into failingTable throws DbError until allowInserts below.
    s.t.failInsertsInto(failingTable);
    try {
        switch (Change(change)) {
        case Change::TopUp:
            posted.topUp(member, "50");
            break;
        case Change::MemberSale:
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("10x2@3"), "5");
            break;
        case Change::RetailSale:
            posted.retailSale(member, QStringLiteral("2x1@219"), "20");
            break;
        case Change::Redemption:
            posted.redeem(member, "30", "30");
            break;
        case Change::Deletion:
            MemberRegister(s.db()).remove(member, posted.cashier(1));
            break;
        }
        // Reached only if the posting returned normally; a refused insert must come out of the
        // posting as a DbError.
        QFAIL("the posting went through");
    } catch (const DbError &) { }
    // Inserts are allowed again here, so the checks and the top-up below run against a normally
    // working database.
    s.t.allowInserts(failingTable);

    // All three of the member's totals must be exactly as before: the posting is undone as a
    // whole, not just its ledger row.
    const Balances after = posted.balances(member);
    QCOMPARE(after.storedValue, before.storedValue);
    QCOMPARE(after.points, before.points);
    QCOMPARE(after.spending, before.spending);
    QCOMPARE(ledgerRows(s), rowsBefore);
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Sale")), sales);
    // The count must be 0 after every case, so any cash record here is one left behind by the
    // failed redemption.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from User_Cash")), 0);
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());

    // The same change goes through afterwards, once.
    posted.topUp(member, "1");
    QCOMPARE(ledgerRows(s), rowsBefore + 1);
    verifyChain(s.db(), member, posted.balances(member));
}

// Both an update and a delete of ledger rows must be refused with a DbError, leaving the row count
// unchanged.
void TestLedgerCore::ledgerRowsCannotBeChangedOrDeleted()
{
    ShopFixture s;
    const qint64 rows = ledgerRows(s);
    QVERIFY(rows > 0);
    for (const char *sql :
         { "update User_Ledger set ChuZhiChange = 0", "delete from User_Ledger" }) {
        // The statements go straight through Query, outside any posting class, so the refusal has
        // to come from the database itself.
        QVERIFY_THROWS_EXCEPTION(DbError, Query(s.db(), QString::fromLatin1(sql)).exec());
    }
    QCOMPARE(ledgerRows(s), rows);
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

void TestLedgerCore::twoTillsAtOnceKeepOneLedger()
{
    // Till A tops member 8003 up again and again while till B tops up and
    // redeems points for the same member: every change is in the ledger once,
    // each row's balance follows from the one before, the last is the balance.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8003"));
    // 100 points to redeem from.
    BalanceChange points;
    points.memberId = member;
    // The 100 points are applied as an Opening change before rowsBefore is counted. The 3 × rounds
    // check below therefore counts only the tills' rows.
    points.kind = ledger::Opening;
    points.points = money("100");
    MemberBalances(s.db()).apply(points, posted.cashier(1));
    const qint64 rowsBefore = ledgerRows(s);

    const int rounds = 15;
    // onTwoTillsAtOnce runs the lambda once per till, each with its own Database. Each till builds
    // its own TopUp and Redemption over that connection.
    const QList<TillOutcome> outcomes = onTwoTillsAtOnce(s.t, [&](const Database &db, int till) {
        const TopUp topUp(db);
        const Redemption redemption(db);
        const Cashier by { till, QStringLiteral("till"), 2, s.clock.now() };
        // Till 1 writes 15 top-ups of 10. Till 2 writes 15 top-ups of 1 and 15 redemptions of 2
        // points each, 45 ledger rows in all.
        for (int round = 0; round < rounds; ++round) {
            if (till == 1) {
                topUp.add(member, money("10"), by);
                continue;
            }
            topUp.add(member, money("1"), by);
            RedemptionRequest r;
            r.memberId = member;
            r.card = QStringLiteral("8003");
            r.goods = QStringLiteral("袜子");
            r.value = money("2");
            r.points = money("2");
            r.admin = QStringLiteral("till");
            redemption.redeem(r, by);
        }
    });
    // Both tills must report a committed outcome; the counts below assume no posting was lost.
    QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));

    QCOMPARE(ledgerRows(s), rowsBefore + 3 * rounds);
    // 100 + 15 × 10 + 15 × 1; 100 − 15 × 2.
    const Balances now = posted.balances(member);
    QCOMPARE(now.storedValue, money("265"));
    QCOMPARE(now.points, money("70"));
    // The chain check catches two tills that read the same balance and both wrote an After from
    // it: their Afters would repeat instead of following one another.
    verifyChain(s.db(), member, now);
    QVERIFY(LiabilityReport(s.db()).mismatches().isEmpty());
}

// Turns the sample shop into a version 3 database and runs the upgrade. The upgrade must add the
// ledger, with one opening row per member carrying that member's balances, and must also add the
// returns tables.
void TestLedgerCore::upgradeFromVersion3OpensTheLedgerAtTheBalances()
{
    ShopFixture s;
    // A database of version 3: no ledger, and balances the sample shop did not start with.
    s.t.exec(QStringLiteral("drop table User_Ledger"));
    s.t.exec(QStringLiteral("drop table S_ReturnDetail"));
    s.t.exec(QStringLiteral("drop table S_Return"));
    // Dropping the tables and lowering Version is what makes schema::upgrade treat the database as
    // version 3.
    s.t.exec(QStringLiteral("update VxrSchema set Version = 3"));
    // The balances change only after the ledger is gone, so the opening rows must be taken from
    // User_Info as it stands.
    s.t.exec(QStringLiteral("update User_Info set User_ChuZhi = 12.34 where User_Card = '8002'"));
    s.t.exec(QStringLiteral("update User_Info set User_Num = 7 where User_Card = '8006'"));

    // upgrade returns the version the database was at before it ran: 3 here, and CurrentVersion
    // when it runs again below.
    QCOMPARE(schema::upgrade(s.db()), 3);
    QCOMPARE(schema::version(s.db()), schema::CurrentVersion);

    // One opening row per member, equal to the member's balances.
    QCOMPARE(ledgerRows(s), 12LL);
    QCOMPARE(s.number(QStringLiteral("select count(distinct UserID) as n from User_Ledger")), 12LL);
    // Every opening row must carry its member's card and have each Change equal to its After, so a
    // member's history starts from that row alone.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from User_Ledger l join User_Info u "
                                     "on u.User_ID = l.UserID where l.Kind = '期初' and "
                                     "l.UserCard = u.User_Card and l.ChuZhiChange = l.ChuZhiAfter "
                                     "and l.JifenChange = l.JifenAfter")),
             12LL);
    for (const char *card : { "8002", "8006" }) {
        const qint64 member = PostedSales(s).memberId(QString::fromLatin1(card));
        verifyChain(s.db(), member, PostedSales(s).balances(member));
    }
    // The sample shop's 3130.5 with 8002's nothing become 12.34; points 1897 and 7.
    const LiabilityReport report(s.db());
    // storedValueHeld follows what the members hold, while the liability's end follows the ledger.
    // Straight after the upgrade both must give the same totals.
    QCOMPARE(report.storedValueHeld(), money("3142.84"));
    QCOMPARE(report.pointsHeld(), money("1904"));
    // Dates far on each side cover every opening row, whatever day the clock gave them.
    const Liability l = report.liability(QDate(2000, 1, 1), QDate(2100, 1, 1));
    QCOMPARE(l.storedValueAtEnd(), money("3142.84"));
    QCOMPARE(l.pointsAtEnd(), money("1904"));
    QVERIFY(report.mismatches().isEmpty());

    // The returns' tables are there, empty.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return r join S_ReturnDetail d "
                                     "on d.ReturnID = r.ReturnID")),
             0LL);

    // Upgrading again writes nothing more; the ledger is append-only again.
    QCOMPARE(schema::upgrade(s.db()), schema::CurrentVersion);
    QCOMPARE(ledgerRows(s), 12LL);
    // After the upgrade, the recreated ledger must refuse deletes again.
    QVERIFY_THROWS_EXCEPTION(DbError, s.t.exec(QStringLiteral("delete from User_Ledger")));
}

// Builds one member's history on an empty shop, moving the fixture clock between postings. It then
// checks the liability totals, their split by day and by operator, a single day, the CSV export
// and a reversed range.
void TestLedgerCore::liabilityOfAFixedHistory()
{
    // A shop with one member and this history:
    //   03-13 10:00  operator 2 tops the card up by 100
    //   03-14 10:00  operator 1 sells 20 (60 points) and 10 (20 points), 30 paid from the card
    //   03-14 11:00  operator 1 refunds 10 to the card, taking back 20 points
    //   03-15 09:00  operator 2 redeems 50 points
    // Owed at the end: 100 − 30 + 10 = 80 stored value, 80 − 20 − 50 = 10 points.
    ShopFixture s(ShopFixture::Shop::Empty, QDateTime(QDate(2026, 3, 13), QTime(10, 0)));
    PostedSales posted(s);
    MemberFields fields;
    fields.card = QStringLiteral("9001");
    fields.name = QStringLiteral("测试");
    const qint64 member = MemberRegister(s.db()).create(fields);
    // The last argument picks the operator. Operator 2 is the one labelled sales in byOperator
    // below.
    posted.topUp(member, "100", 2);
    s.clock.set(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    const qint64 sale =
            posted.memberSale(QStringLiteral("9001"), QStringLiteral("20x1@60;10x1@20"), "30", 1);
    s.clock.set(QDateTime(QDate(2026, 3, 14), QTime(11, 0)));
    // The piece of 10 comes back; the sale took 30 from the card, so all 10 go back to it.
    ReturnRequest refund;
    refund.saleId = sale;
    // lines[1] is the sale's second line, the piece of 10, so the return is worth 10 and takes
    // back its 20 points.
    refund.pieces = { { SaleReturns(s.db()).load(sale).lines[1].saleDetailId, 1 } };
    // post reports how much went back to the card. All 10 do, because the card paid the whole
    // sale.
    QCOMPARE(SaleReturns(s.db()).post(refund, posted.cashier(1)).toCard, money("10"));
    s.clock.set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    posted.redeem(member, "50", "50", 2);

    const LiabilityReport report(s.db());
    const Liability all = report.liability(QDate(2026, 3, 13), QDate(2026, 3, 15));
    // Nothing is owed before the member's first posting, so each end figure is the sum of its
    // parts: 0 + 100 − 30 + 10 = 80, and 0 + 80 − 20 − 50 = 10.
    QCOMPARE(all.storedValueAtStart, Money());
    QCOMPARE(all.storedValue.topUps, money("100"));
    QCOMPARE(all.storedValue.sales, money("-30"));
    QCOMPARE(all.storedValue.returns, money("10"));
    QCOMPARE(all.storedValue.redemptions, Money());
    QCOMPARE(all.storedValue.writeOffs, Money());
    QCOMPARE(all.storedValueAtEnd(), money("80"));
    QCOMPARE(all.pointsAtStart, Money());
    QCOMPARE(all.points.sales, money("80"));
    QCOMPARE(all.points.returns, money("-20"));
    QCOMPARE(all.points.redemptions, money("-50"));
    QCOMPARE(all.pointsAtEnd(), money("10"));
    QCOMPARE(report.storedValueHeld(), all.storedValueAtEnd());
    QCOMPARE(report.pointsHeld(), all.pointsAtEnd());

    // By day, oldest first; by operator, in the order of their IDs.
    QCOMPARE(all.byDay.size(), 3);
    QCOMPARE(all.byDay[0].label, QStringLiteral("2026-03-13"));
    QCOMPARE(all.byDay[0].storedValue.total(), money("100"));
    QCOMPARE(all.byDay[1].label, QStringLiteral("2026-03-14"));
    QCOMPARE(all.byDay[1].storedValue.sales, money("-30"));
    QCOMPARE(all.byDay[1].storedValue.returns, money("10"));
    QCOMPARE(all.byDay[1].points.total(), money("60"));
    QCOMPARE(all.byDay[2].label, QStringLiteral("2026-03-15"));
    QCOMPARE(all.byDay[2].storedValue.total(), Money());
    QCOMPARE(all.byDay[2].points.redemptions, money("-50"));
    QCOMPARE(all.byOperator.size(), 2);
    QCOMPARE(all.byOperator[0].label, QStringLiteral("admin"));
    // admin's stored-value total is −30 + 10 = −20, and its points total is 80 − 20 = 60. The
    // top-up and the redemption were both operator 2's.
    QCOMPARE(all.byOperator[0].storedValue.total(), money("-20"));
    QCOMPARE(all.byOperator[0].points.total(), money("60"));
    QCOMPARE(all.byOperator[1].label, QStringLiteral("sales"));
    QCOMPARE(all.byOperator[1].storedValue.topUps, money("100"));
    QCOMPARE(all.byOperator[1].points.redemptions, money("-50"));

    // One day: what was owed before it starts it.
    const Liability day = report.liability(QDate(2026, 3, 14), QDate(2026, 3, 14));
    QCOMPARE(day.storedValueAtStart, money("100"));
    QCOMPARE(day.storedValue.topUps, Money());
    QCOMPARE(day.storedValueAtEnd(), money("80"));
    QCOMPARE(day.pointsAtStart, Money());
    QCOMPARE(day.pointsAtEnd(), money("60"));
    QCOMPARE(day.byDay.size(), 1);
    // Only operator 1 posted on 03-14, so the day splits into one day and one operator.
    QCOMPARE(day.byOperator.size(), 1);

    // The export: the four rows of the range, a blank row, the range and the
    // figures under the window's captions.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.csv"));
    const std::atomic_bool cancel { false };
    // Exports the three days' stored-value sheet as CSV. The cancel flag is never set, so run must
    // complete and return true.
    QVERIFY(ExportTask(s.t.settings(),
                       storedValueSheet(s.db(), QDate(2026, 3, 13), QDate(2026, 3, 15)), path,
                       ExportFormat::Csv)
                    .run(cancel));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll().mid(3)), &ok);
    QVERIFY(ok);
    // One header, the four ledger rows, a blank row, two rows for the range, fifteen figure rows
    // and one more: 24 records, indexed 0 to 23 below.
    QCOMPARE(records.size(), 1 + 4 + 1 + 2 + 15 + 1);
    QCOMPARE(records[0].mid(0, 8),
             strs({ "序号", "时间", "卡号", "类别", "储值变动", "储值余额", "积分变动",
                    "积分余额" }));
    // Column 8 is not checked; columns 9 and 10 hold the tender and its reference.
    QCOMPARE(records[0].mid(9, 2), strs({ "支付方式", "参考号" }));
    // The top-up was paid in cash; the other rows have no tender of their own.
    QCOMPARE(records[1].mid(9, 2), strs({ "现金", "" }));
    QCOMPARE(records[2].mid(9, 2), strs({ "", "" }));
    // Stored value prints with two decimals and points as whole numbers. The Afters follow the
    // running sums 100, 70, 80, 80 and 80, 80, 60, 10.
    QCOMPARE(records[1].mid(2, 6), strs({ "9001", "充值", "100.00", "100.00", "0", "0" }));
    QCOMPARE(records[2].mid(2, 6), strs({ "9001", "消费", "-30.00", "70.00", "80", "80" }));
    QCOMPARE(records[3].mid(2, 6), strs({ "9001", "退货", "10.00", "80.00", "-20", "60" }));
    QCOMPARE(records[4].mid(2, 6), strs({ "9001", "兑分", "0.00", "80.00", "-50", "10" }));
    // The figure rows are caption and value pairs. Opening stored value is 0.00 because the range
    // starts at the member's first posting.
    QCOMPARE(records[8], strs({ "期初储值：", "0.00" }));
    QCOMPARE(records[14], strs({ "期末储值：", "80.00" }));
    QCOMPARE(records[21], strs({ "期末积分：", "10" }));
    QCOMPARE(records[22], strs({ "余额与明细不符的会员：", "0" }));
    QCOMPARE(records[23], strs({ "充值（现金）：", "100.00" }));

    // A range that ends before it starts has nothing in it.
    const Liability none = report.liability(QDate(2026, 3, 15), QDate(2026, 3, 13));
    QVERIFY(none.byDay.isEmpty());
    QCOMPARE(none.storedValue.total(), Money());
}

// Changes two balances directly in User_Info, bypassing the program's postings. mismatches() must
// then list both members with each side of the difference, while the liability keeps following the
// ledger.
void TestLedgerCore::reconciliationListsBalancesChangedBehindTheProgram()
{
    ShopFixture s;
    const LiabilityReport report(s.db());
    QVERIFY(report.mismatches().isEmpty());

    // Another program adds 50 to 8003's card and takes 2 points from 8005.
    s.t.exec(QStringLiteral("update User_Info set User_ChuZhi = 150 where User_Card = '8003'"));
    s.t.exec(QStringLiteral("update User_Info set User_Num = 10 where User_Card = '8005'"));
    // report was built before the updates and still sees them, so mismatches() reads the database
    // when it is called, not when the report is constructed.
    const QList<BalanceMismatch> list = report.mismatches();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].card, QStringLiteral("8003"));
    QCOMPARE(list[0].name, QStringLiteral("李娜"));
    QCOMPARE(list[0].storedValue, money("150"));
    QCOMPARE(list[0].storedValueInLedger, money("100"));
    // 8003 differs only in stored value, so its points must agree on both sides; likewise 8005
    // differs only in points.
    QCOMPARE(list[0].points, list[0].pointsInLedger);
    QCOMPARE(list[1].card, QStringLiteral("8005"));
    QCOMPARE(list[1].storedValue, list[1].storedValueInLedger);
    QCOMPARE(list[1].points, money("10"));
    QCOMPARE(list[1].pointsInLedger, money("12"));
    // The liability follows the ledger; what the members hold differs by the 50.
    const Liability l = report.liability(QDate(2000, 1, 1), QDate(2100, 1, 1));
    // The held total follows User_Info and the liability follows the ledger, so the 50 added
    // outside the program is exactly the gap. 8005's points do not enter this stored-value
    // difference.
    QCOMPARE(report.storedValueHeld() - l.storedValueAtEnd(), money("50"));
}

// Posts operator 1's and operator 2's day on 03-14, the sample shop's clock date, and one top-up
// on 03-15. It then checks each operator's figures for each day.
void TestLedgerCore::shiftReportOfAFixedDay()
{
    // 03-14, operator 1: a member sale of 50 (20 from the card), a walk-in's
    // retail sale of 219 in cash, 25 of the first refunded in cash, a top-up
    // of 200 and a redemption of goods worth 40 with 30 points and 10 in cash. Operator 2 sells 10
    // that day; on 03-15 operator 1 tops up 5.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 sale =
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("25x2@0"), "20", 1);
    // Member 0 makes this a walk-in sale with nothing from a card, so all 219 is cash.
    posted.retailSale(0, QStringLiteral("2x1@219"), "0", 1);
    // One piece of 25 comes back, refunded in cash.
    ReturnRequest refund;
    refund.saleId = sale;
    refund.pieces = { { SaleReturns(s.db()).load(sale).lines[0].saleDetailId, 1 } };
    // allCash sends all 25 back in cash, so the refund counts in refundsCash.
    refund.allCash = true;
    SaleReturns(s.db()).post(refund, posted.cashier(1));
    posted.topUp(posted.memberId(QStringLiteral("8003")), "200", 1);
    posted.redeem(posted.memberId(QStringLiteral("8004")), "40", "30", 1);
    posted.memberSale(QStringLiteral("8002"), QStringLiteral("10x1@0"), "0", 2);
    s.clock.set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    posted.topUp(posted.memberId(QStringLiteral("8003")), "5", 1);

    const ShiftReport report(s.db());
    const ShiftFigures one = report.figures(1, QDate(2026, 3, 14));
    QCOMPARE(one.sales, 2LL);
    // Two sales, 50 + 219 = 269. Operator 2's sale and the top-ups are not counted as operator 1's
    // sales.
    QCOMPARE(one.salesAmount, money("269"));
    QCOMPARE(one.card, money("20"));
    // Cash is the sales amount less what the card paid: 30 of the member sale plus 219.
    QCOMPARE(one.cash, money("249"));
    QCOMPARE(one.topUps, money("200"));
    QCOMPARE(one.redemptionCash, money("10"));
    QCOMPARE(one.refundsCash, money("25"));
    // The drawer adds cash sales, cash top-ups and the cash part of redemptions, and takes away
    // cash refunds: 249 + 200 + 10 − 25 = 434.
    QCOMPARE(one.drawer(), money("434"));

    const ShiftFigures two = report.figures(2, QDate(2026, 3, 14));
    QCOMPARE(two.sales, 1LL);
    QCOMPARE(two.cash, money("10"));
    // Figures are kept per operator. Operator 2's 10 in cash is not in operator 1's drawer, and
    // operator 2's drawer holds only that 10.
    QCOMPARE(two.drawer(), money("10"));

    const ShiftFigures next = report.figures(1, QDate(2026, 3, 15));
    QCOMPARE(next.sales, 0LL);
    QCOMPARE(next.topUps, money("5"));
    // A new day starts from zero for the same operator, so only the top-up of 5 is in the drawer.
    QCOMPARE(next.drawer(), money("5"));
}

// Builds a slip directly from hand-set figures, the same as operator 1's day above. It checks the
// slip's lines, their order and the two paper widths.
void TestLedgerCore::shiftSlipShowsTheFigures()
{
    ShopFixture s;
    ShiftFigures f;
    f.sales = 2;
    f.salesAmount = money("269");
    f.card = money("20");
    f.cash = money("249");
    f.topUps = money("200");
    f.redemptionCash = money("10");
    f.refundsCash = money("25");
    const QDateTime printed(QDate(2026, 3, 14), QTime(21, 5, 7));
    // The last argument chooses the paper: false gives the 58 mm slip, true the 80 mm one checked
    // at the end.
    const ReceiptLayout slip = ShiftReport::slip(s.settings, { 1, QStringLiteral("admin") },
                                                 QDate(2026, 3, 14), f, printed, false);
    QStringList texts;
    for (const ReceiptLine &line : slip.lines())
        texts << line.text.simplified();
    QCOMPARE(slip.paperWidthMm(), 58);
    // The slip's second line carries the shop's title from settings.
    QCOMPARE(texts.value(1), s.settings.Biaoti.simplified());
    // The operator's ID prints as three digits. The drawer line, 434.00, is not set on f, so the
    // slip must work it out from the other figures.
    for (const char *expected :
         { "收银员：001 admin", "日期：2026-03-14", "销售笔数 2", "销售金额 269.00",
           "储值卡收款 20.00", "现金收款 249.00", "充值收现金 200.00", "兑分加现金 10.00",
           "退货退现金 25.00", "应有现金 434.00" })
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    // The expected cash in the drawer must come after the cash-refund line.
    QVERIFY(texts.indexOf(QStringLiteral("应有现金 434.00"))
            > texts.indexOf(QStringLiteral("退货退现金 25.00")));
    QVERIFY(texts.contains(QStringLiteral("时间：") + printed.toString(ReceiptLayout::TimeFormat)));
    QCOMPARE(ShiftReport::slip(s.settings, { 1, QStringLiteral("admin") }, QDate(2026, 3, 14), f,
                               printed, true)
                     .paperWidthMm(),
             80);
}

// Pays sales and top-ups across several tenders. The shift figures, the per-tender breakdown, the
// slip, the day's takings and the top-ups by tender must all share the money out the same way.
void TestLedgerCore::shiftReportByTender()
{
    // 03-14, operator 1: 8001 pays 357 with 100 from the card, 200 by WeChat
    // and 57 in cash; a walk-in pays 219 with 200 by bank card and 19 in cash;
    // 8003 pays 50 with 30 by WeChat and hands over 40 in cash (20 change).
    // 8003 tops up 100 by Alipay, 8002 50 in cash. One piece of 150 of the
    // first sale comes back: 100 to the card, 50 to WeChat.
    ShopFixture s;
    PostedSales posted(s);
    // After 100 from the card and 200 by the named tender, 357 − 100 − 200 = 57 is left as cash.
    const qint64 first = posted.memberSale(QStringLiteral("8001"), QStringLiteral("150x2@0;57x1@0"),
                                           "100", 1, posted.tender(QStringLiteral("微信"), "200"));
    posted.retailSale(0, QStringLiteral("2x1@219"), "0", 1,
                      posted.tender(QStringLiteral("银行卡"), "200", QStringLiteral("6222")));
    // The last argument is the cash handed over: 40 against the 20 still owed, so 20 goes back as
    // change and only 20 counts as cash.
    posted.memberSale(QStringLiteral("8003"), QStringLiteral("50x1@0"), "0", 1,
                      posted.tender(QStringLiteral("微信"), "30"), "40");
    posted.topUp(posted.memberId(QStringLiteral("8003")), "100", 1,
                 posted.tender(QStringLiteral("支付宝"), "100"));
    posted.topUp(posted.memberId(QStringLiteral("8002")), "50", 1);
    ReturnRequest back;
    back.saleId = first;
    back.pieces = { { SaleReturns(s.db()).load(first).lines[0].saleDetailId, 1 } };
    SaleReturns(s.db()).post(back, posted.cashier(1));

    const ShiftFigures f = ShiftReport(s.db()).figures(1, QDate(2026, 3, 14));
    // 357 + 219 + 50 = 626.
    QCOMPARE(f.sales, 3LL);
    QCOMPARE(f.salesAmount, money("626"));
    QCOMPARE(f.card, money("100"));
    QCOMPARE(f.cash, money("96")); // 57 + 19 + 20
    // Only the cash top-up counts here. The other top-up shows up under its tender in byTender and
    // topUpsByTender instead.
    QCOMPARE(f.topUps, money("50"));
    // The returned piece went back to the card and to the first sale's other tender, none of it in
    // cash, so the drawer is untouched by it.
    QCOMPARE(f.refundsCash, Money());
    // 96 in cash from sales plus 50 in cash top-ups.
    QCOMPARE(f.drawer(), money("146"));
    QStringList byTender;
    for (const TenderTakings &t : f.byTender)
        byTender << QStringLiteral("%1 %2 %3 %4")
                            .arg(t.tender.name, t.sales.toGeneralText(), t.topUps.toGeneralText(),
                                 t.refunds.toGeneralText());
    // Each entry is tender, sales, top-ups and refunds. The card took 100 and refunded 100, and
    // the 230 is the 200 and the 30 of two sales under one tender.
    QCOMPARE(byTender,
             strs({ "现金 96 50 0", "储值卡 100 0 100", "银行卡 200 0 0", "微信 230 0 50",
                    "支付宝 0 100 0" }));

    // The slip: the described lines, then what went outside the drawer.
    const ReceiptLayout slip =
            ShiftReport::slip(s.settings, { 1, QStringLiteral("admin") }, QDate(2026, 3, 14), f,
                              QDateTime(QDate(2026, 3, 14), QTime(21, 0)), false);
    QStringList texts;
    for (const ReceiptLine &line : slip.lines())
        texts << line.text.simplified();
    for (const char *expected :
         { "现金收款 96.00", "应有现金 146.00", "储值卡退款 100.00", "银行卡收款 200.00",
           "微信收款 230.00", "微信退款 50.00", "支付宝充值 100.00" })
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

    // The chart's day: what each tender took of the sales.
    const QList<DayTakings> days =
            SalesFigures(s.db()).takingsPerDay(QDate(2026, 3, 14), QDate(2026, 3, 14));
    QCOMPARE(days.size(), 1);
    // The takings are gross: the 150 returned later is not taken off the 626, nor off any tender.
    QCOMPARE(days[0].amount, money("626"));
    QCOMPARE(days[0].card, money("100"));
    // Tenders other than cash and the card are listed separately. The top-up by another tender is
    // not takings, so only two appear.
    QCOMPARE(days[0].others.size(), 2);
    QCOMPARE(days[0].others[0].tender.name, QStringLiteral("银行卡"));
    QCOMPARE(days[0].others[0].amount, money("200"));
    QCOMPARE(days[0].others[1].tender.name, QStringLiteral("微信"));
    QCOMPARE(days[0].others[1].amount, money("230"));
    QCOMPARE(days[0].cash, money("96"));

    // The stored-value report: the top-ups by tender.
    const Liability l = LiabilityReport(s.db()).liability(QDate(2026, 3, 14), QDate(2026, 3, 14));
    // Only top-ups enter this list, by tender: 50 in cash and 100 by the other tender.
    QCOMPARE(l.topUpsByTender.size(), 2);
    QCOMPARE(l.topUpsByTender[0].tender.name, QStringLiteral("现金"));
    QCOMPARE(l.topUpsByTender[0].amount, money("50"));
    QCOMPARE(l.topUpsByTender[1].tender.name, QStringLiteral("支付宝"));
    QCOMPARE(l.topUpsByTender[1].amount, money("100"));
}

// Checks three days of takings, one of them empty, and their sum into a single month.
void TestLedgerCore::takingsPerDaySplitCashAndCard()
{
    // 03-14: 50 with 20 from the card, a walk-in's 219 in cash; 03-15: 10 all
    // from the card, and a top-up that is no takings.
    ShopFixture s;
    PostedSales posted(s);
    posted.memberSale(QStringLiteral("8001"), QStringLiteral("25x2@0"), "20");
    posted.retailSale(0, QStringLiteral("2x1@219"), "0");
    s.clock.set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    // A sale to member 8003 through retailSale, paid entirely from the card.
    posted.retailSale(posted.memberId(QStringLiteral("8003")), QStringLiteral("1x1@10"), "10");
    posted.topUp(posted.memberId(QStringLiteral("8003")), "100");

    const QList<DayTakings> days =
            SalesFigures(s.db()).takingsPerDay(QDate(2026, 3, 14), QDate(2026, 3, 16));
    // Every day of the range has an entry, including 03-16, which had no postings.
    QCOMPARE(days.size(), 3);
    QCOMPARE(days[0].amount, money("269"));
    QCOMPARE(days[0].card, money("20"));
    // The 30 of the member sale not paid from the card, plus the walk-in's 219.
    QCOMPARE(days[0].cash, money("249"));
    QCOMPARE(days[1].amount, money("10"));
    QCOMPARE(days[1].card, money("10"));
    QCOMPARE(days[1].cash, Money());
    // The empty day still has its entry, with zero amounts.
    QCOMPARE(days[2].amount, Money());
    QCOMPARE(days[2].card, Money());
    // perMonth sums the days of each month: 269 + 10 + 0 = 279, and 20 + 10 + 0 = 30 from the
    // card.
    const QList<DayTakings> month = SalesFigures::perMonth(days);
    QCOMPARE(month.size(), 1);
    QCOMPARE(month[0].amount, money("279"));
    QCOMPARE(month[0].card, money("30"));
}

QTEST_GUILESS_MAIN(TestLedgerCore)
#include "tst_ledger_core.moc"
