// A posting is in the database once: tried again after its answer was lost (the
// server restarted, the share went away), the till finds it instead of posting
// it twice; cut off before it went in, it is not there at all, the member's
// order lines stay, and it goes in once when tried again. Whose answer to its
// commit was lost, the till says whether it went in only once it knows; and
// through a row of server restarts while two tills post, every posting a till
// calls saved is in once and every one it calls not saved is not there.

#include "EscapedExceptions.h"
#include "Outage.h"
#include "PostedSales.h"
#include "ShopFixture.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "members/Redemption.h"
#include "members/TopUp.h"
#include "retail/RetailPosting.h"
#include "returns/SaleReturns.h"
#include "sales/SalePosting.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <array>
#include <atomic>
#include <functional>
#include <latch>
#include <optional>
#include <thread>

using namespace vxr;
using namespace vxr::test;

namespace {

enum class Posting { MemberSale, RetailSale, Return, TopUp, Redemption };

// What the postings of the test write, for proving that nothing was written
// twice: sales, returns, redemptions, ledger rows, member 8001's stored value
// and points, the counters of article 2.
QString footprint(const Database &db)
{
    Query q(db,
            QStringLiteral(
                    "select (select count(*) from S_Sale) as sales, (select count(*) from "
                    "S_Return) as returns_, (select count(*) from User_Cash) as redeemed, "
                    "(select count(*) from User_Ledger) as ledger, "
                    "(select count(*) from S_Order) as open_lines, u.User_ChuZhi as stored, "
                    "u.User_Num as points, h.Pro_AllSaleNum as sold, h.Pro_AllCunNum as stock "
                    "from User_Info u, Pro_Huo h where u.User_Card = '8001' and h.Pro_HuoID = 2"));
    q.exec();
    q.next();
    QStringList values;
    for (const char *field : { "sales", "returns_", "redeemed", "ledger", "open_lines", "stored",
                               "points", "sold", "stock" })
        values << q.text(QLatin1String(field));
    return values.join(QLatin1Char(' '));
}

QString footprint(ShopFixture &s)
{
    return footprint(s.db());
}

// Whether the posting with that mark is in the database, asked on a connection
// of its own.
bool markIn(const ShopFixture &s, const QString &key)
{
    const auto db = s.t.connectAgain(QStringLiteral("mark %1").arg(key));
    Query q(*db, QStringLiteral("select count(*) as n from VxrPosting where PostingKey = :k"));
    q.bind(QStringLiteral(":k"), key).exec();
    return q.next() && q.integer(QStringLiteral("n")) == 1;
}

// One posting of the kind asked, made ready on the main connection: post() posts
// it (always the same request, with the same mark) and returns what it made.
struct Prepared
{
    std::function<qint64()> post;
};

Prepared prepare(ShopFixture &s, PostedSales &posted, Posting kind)
{
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    switch (kind) {
    case Posting::MemberSale: {
        const PaymentRequest p =
                posted.memberOrder(QStringLiteral("8001"), QStringLiteral("120x2@12"), "40");
        return { [&s, p] { return SalePosting(s.db(), s.clock).post(p, 1); } };
    }
    case Posting::RetailSale: {
        const RetailPaymentRequest p = posted.retailBill(member, QStringLiteral("2x2@99"), "50");
        return { [&s, p] { return RetailPosting(s.db(), s.clock).post(p, 1); } };
    }
    case Posting::Return: {
        const qint64 sale = posted.retailSale(member, QStringLiteral("2x3@99"), "99");
        ReturnRequest r;
        r.saleId = sale;
        r.pieces = { { SaleReturns(s.db()).load(sale).lines[0].saleDetailId, 2 } };
        return { [&s, &posted, r] {
            return SaleReturns(s.db()).post(r, posted.cashier(2)).returnId;
        } };
    }
    case Posting::TopUp: {
        const PostingMark mark;
        return { [&s, &posted, member, mark] {
            TopUp(s.db()).add(member, money("50"), posted.cashier(1), Tender(), {}, mark);
            return mark.posted(s.db()).value_or(0);
        } };
    }
    case Posting::Redemption: {
        const RedemptionRequest r = posted.redemption(member, "30", "20");
        return { [&s, &posted, r] {
            return Redemption(s.db()).redeem(r, posted.cashier(1)).cashId;
        } };
    }
    }
    return {};
}

// The key of the mark the prepared posting will write: the one mark written
// since `since`.
QString newestMark(ShopFixture &s, const QStringList &since)
{
    Query q(s.db(), QStringLiteral("select PostingKey from VxrPosting"));
    q.exec();
    while (q.next()) {
        const QString key = q.text(QStringLiteral("PostingKey"));
        if (!since.contains(key))
            return key;
    }
    return {};
}

QStringList marks(ShopFixture &s)
{
    Query q(s.db(), QStringLiteral("select PostingKey from VxrPosting"));
    q.exec();
    QStringList keys;
    while (q.next())
        keys << q.text(QStringLiteral("PostingKey"));
    return keys;
}

enum class Fate { In, NotIn };

// Until `done`, whether the server session waits for a lock.
bool waitsForLock(const Database &db, qint64 pid)
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        Query q(db,
                QStringLiteral("select count(*) as n from pg_stat_activity where pid = :pid "
                               "and wait_event_type = 'Lock'"));
        q.bind(QStringLiteral(":pid"), pid).exec();
        if (q.next() && q.integer(QStringLiteral("n")) > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

class TestPostingsOnce : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void triedAgainAfterTheAnswerWasLost_data();
    void triedAgainAfterTheAnswerWasLost();
    void cutOffThenTriedAgain_data();
    void cutOffThenTriedAgain();
    void lostAnswerToTheCommitIsAskedAfter_data();
    void lostAnswerToTheCommitIsAskedAfter();
    void restartsWhileTwoTillsPost();
};

void TestPostingsOnce::triedAgainAfterTheAnswerWasLost_data()
{
    QTest::addColumn<Posting>("kind");
    QTest::newRow("member sale") << Posting::MemberSale;
    QTest::newRow("retail sale") << Posting::RetailSale;
    QTest::newRow("return") << Posting::Return;
    QTest::newRow("top-up") << Posting::TopUp;
    QTest::newRow("redemption") << Posting::Redemption;
}

void TestPostingsOnce::triedAgainAfterTheAnswerWasLost()
try {
    QFETCH(Posting, kind);
    ShopFixture s;
    PostedSales posted(s);
    const Prepared posting = prepare(s, posted, kind);
    const QString before = footprint(s);

    // The posting went in, but the till never heard so and offers it again.
    const qint64 made = posting.post();
    QVERIFY(made > 0);
    const QString once = footprint(s);
    QVERIFY(once != before);
    QCOMPARE(posting.post(), made);
    QCOMPARE(footprint(s), once);
}
VXR_FAIL_ON_ESCAPE

void TestPostingsOnce::cutOffThenTriedAgain_data()
{
    triedAgainAfterTheAnswerWasLost_data();
}

void TestPostingsOnce::cutOffThenTriedAgain()
try {
    QFETCH(Posting, kind);
    Outage outage;
    ShopFixture s;
    PostedSales posted(s);
    const Prepared posting = prepare(s, posted, kind);
    const QString before = footprint(s);

    outage.begin();
    try {
        posting.post();
        QFAIL("a posting went in while the database was away");
    } catch (const DbError &e) {
        QVERIFY2(e.connectionLost(), e.what());
        QVERIFY(!e.detail().isEmpty());
    }
    outage.end();
    // Nothing of it is there; the member's open lines are still on the till.
    QCOMPARE(footprint(s), before);

    const qint64 made = posting.post();
    QVERIFY(made > 0);
    const QString once = footprint(s);
    QVERIFY(once != before);
    QCOMPARE(posting.post(), made);
    QCOMPARE(footprint(s), once);
}
VXR_FAIL_ON_ESCAPE

void TestPostingsOnce::lostAnswerToTheCommitIsAskedAfter_data()
{
    QTest::addColumn<Posting>("kind");
    QTest::addColumn<Fate>("fate");
    const QList<std::pair<const char *, Posting>> kinds {
        { "member sale", Posting::MemberSale }, { "retail sale", Posting::RetailSale },
        { "return", Posting::Return },          { "top-up", Posting::TopUp },
        { "redemption", Posting::Redemption },
    };
    for (const auto &[name, kind] : kinds) {
        // A shop file's commit is done or not done when the call returns: the
        // one way to lose its answer is to lose the file while it commits.
        if (engineUnderTest() == DatabaseKind::Server)
            QTest::addRow("%s, went in", name) << kind << Fate::In;
        QTest::addRow("%s, did not go in", name) << kind << Fate::NotIn;
    }
}

void TestPostingsOnce::lostAnswerToTheCommitIsAskedAfter()
{
    QFETCH(Posting, kind);
    QFETCH(Fate, fate);
    const bool server = engineUnderTest() == DatabaseKind::Server;
    std::optional<Outage> outage;
    if (!server)
        outage.emplace();
    ShopFixture s;
    PostedSales posted(s);
    const Prepared posting = prepare(s, posted, kind);
    const QString before = footprint(s);
    const QStringList marksBefore = marks(s);

    std::latch held(1);
    std::thread other;
    if (server) {
        // The server takes its time over this commit (a check that waits for a
        // lock the test holds), and meanwhile the till's link is cut: the commit
        // is still on its way when the till asks after it. Then it goes in, or
        // the server ends the session and it does not.
        s.t.exec(QStringLiteral(
                "CREATE FUNCTION vxr_test_slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN PERFORM pg_advisory_xact_lock_shared(4711); RETURN NULL; END $$"));
        s.t.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER vxr_test_slow_commit AFTER INSERT ON "
                                "VxrPosting DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                                "FUNCTION vxr_test_slow_commit()"));
        Query pid(s.db(), QStringLiteral("select pg_backend_pid() as pid"));
        pid.exec();
        QVERIFY(pid.next());
        const qint64 till = pid.integer(QStringLiteral("pid"));
        other = std::thread([&s, &held, till, fate] {
            const auto db = s.t.connectAgain(QStringLiteral("holder"));
            Query(*db, QStringLiteral("select pg_advisory_lock(4711)")).exec();
            held.count_down();
            if (!waitsForLock(*db, till))
                return;
            cutLink(s.db());
            // The till asks after it a few times while it is still on its way.
            QThread::msleep(1500);
            if (fate == Fate::In)
                Query(*db, QStringLiteral("select pg_advisory_unlock(4711)")).exec();
            else
                Query(*db, QStringLiteral("select pg_terminate_backend(:pid)"))
                        .bind(QStringLiteral(":pid"), till)
                        .exec();
        });
    } else {
        // The file's share goes away as the commit starts, and is back a
        // second later, while the till asks.
        s.db().setStatementTrace([&](const QString &sql, const Database::Bindings &, qint64) {
            if (sql != QLatin1String("COMMIT"))
                return;
            outage->begin();
            other = std::thread([&outage] {
                QThread::msleep(1000);
                outage->end();
            });
        });
        held.count_down();
    }
    held.wait();

    std::optional<qint64> made;
    QString told;
    try {
        made = posting.post();
    } catch (const DbError &e) {
        told = e.message();
    }
    s.db().setStatementTrace({});
    other.join();

    const QString key = newestMark(s, marksBefore);
    if (fate == Fate::In) {
        // Saved, and said so by the posting's own way of finishing.
        QVERIFY2(made && *made > 0, qPrintable(told));
        QVERIFY(footprint(s) != before);
        QVERIFY(markIn(s, key));
    } else {
        QCOMPARE(told, texts::NotSavedConnectionLost);
        QCOMPARE(footprint(s), before);
        QVERIFY(key.isEmpty());
    }
    // Tried again it is in once.
    const QString once = footprint(s) == before ? QString() : footprint(s);
    const qint64 again = posting.post();
    QVERIFY(again > 0);
    if (made)
        QCOMPARE(again, *made);
    if (!once.isEmpty())
        QCOMPARE(footprint(s), once);
    QCOMPARE(posting.post(), again);
}

namespace {

// What one till did in the row of restarts: each posting it reported saved (with
// its mark), each it reported not saved.
struct TillRecord
{
    QStringList saved, notSaved;
    QStringList savedSales, savedTopUps, savedRedemptions;
    QString unexpected; // anything the till was told that no posting should say
};

} // namespace

void TestPostingsOnce::restartsWhileTwoTillsPost()
{
    Outage outage;
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    // Points for every redemption of the run.
    s.t.exec(QStringLiteral("update User_Info set User_Num = 100000 where User_Card = '8001'"));
    constexpr int bills = 80;
    std::array<QList<RetailPaymentRequest>, 2> prepared;
    for (auto &till : prepared)
        for (int i = 0; i < bills; ++i)
            till << posted.retailBill(member, QStringLiteral("2x1@99"), "0");
    const Cashier cashier = posted.cashier(1);
    RedemptionRequest redemptionOf3 = posted.redemption(member, "3", "2");
    const QString before = footprint(s);
    const qint64 marksBefore = marks(s).size();

    std::atomic<bool> stop { false };
    std::array<TillRecord, 2> records;
    auto till = [&](int number) {
        TillRecord &record = records[size_t(number)];
        const auto db = s.t.connectAgain(QStringLiteral("till %1").arg(number));
        int nextBill = 0;
        for (int turn = 0; !stop && nextBill < bills; ++turn) {
            const int kind = (turn + number) % 3;
            RetailPaymentRequest sale;
            RedemptionRequest redemption;
            PostingMark mark;
            if (kind == 0) {
                sale = prepared[size_t(number)][nextBill];
                sale.mark = mark;
            } else if (kind == 2) {
                redemption = redemptionOf3;
                redemption.mark = mark;
            }
            // The same posting (the same mark) is tried again while the till
            // cannot tell whether it went in, as the windows do.
            for (int tries = 0;; ++tries) {
                try {
                    if (kind == 0)
                        RetailPosting(*db, s.clock).post(sale, 1);
                    else if (kind == 1)
                        TopUp(*db).add(member, money("10"), cashier, Tender(), {}, mark);
                    else
                        Redemption(*db).redeem(redemption, cashier);
                    record.saved << mark.key();
                    (kind == 0           ? record.savedSales
                             : kind == 1 ? record.savedTopUps
                                         : record.savedRedemptions)
                            << mark.key();
                    if (kind == 0)
                        ++nextBill;
                    break;
                } catch (const DbError &e) {
                    if (e.fault() == DbFault::CommitUnknown && tries < 100) {
                        QThread::msleep(50);
                        continue;
                    }
                    if (e.fault() == DbFault::Unreachable || e.fault() == DbFault::Busy) {
                        record.notSaved << mark.key();
                        // A sale not saved leaves its bill on the till, for a new try.
                        QThread::msleep(20);
                        break;
                    }
                    record.unexpected = QString::fromUtf8(e.what());
                    return;
                } catch (const std::exception &e) {
                    record.unexpected = QString::fromUtf8(e.what());
                    return;
                }
            }
        }
    };
    std::thread one(till, 0);
    std::thread two(till, 1);
    constexpr int restarts = 8;
    for (int i = 0; i < restarts; ++i) {
        QThread::msleep(300 + 97 * (i % 4));
        outage.blip();
    }
    QThread::msleep(300);
    stop = true;
    one.join();
    two.join();

    int saved = 0;
    for (const TillRecord &record : records) {
        QVERIFY2(record.unexpected.isEmpty(), qPrintable(record.unexpected));
        for (const QString &key : record.saved)
            QVERIFY2(markIn(s, key), qPrintable(QStringLiteral("saved, not in: ") + key));
        for (const QString &key : record.notSaved)
            QVERIFY2(!markIn(s, key), qPrintable(QStringLiteral("not saved, in: ") + key));
        saved += int(record.saved.size());
    }
    QVERIFY2(saved >= 10, "the tills hardly posted between the restarts");
    qInfo("%d restarts: %d postings saved, %d not saved", restarts, saved,
          int(records[0].notSaved.size() + records[1].notSaved.size()));
    // Once each: as many rows as postings called saved, and the money they moved.
    const auto count = [&](const QString &sql) {
        const auto db = s.t.connectAgain(QStringLiteral("count"));
        Query q(*db, sql);
        q.exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    };
    const qint64 sales = records[0].savedSales.size() + records[1].savedSales.size();
    const qint64 topUps = records[0].savedTopUps.size() + records[1].savedTopUps.size();
    const qint64 redemptions =
            records[0].savedRedemptions.size() + records[1].savedRedemptions.size();
    QCOMPARE(count(QStringLiteral("select count(*) as n from S_Sale")),
             before.section(QLatin1Char(' '), 0, 0).toLongLong() + sales);
    QCOMPARE(count(QStringLiteral("select count(*) as n from User_Cash")),
             before.section(QLatin1Char(' '), 2, 2).toLongLong() + redemptions);
    QCOMPARE(count(QStringLiteral("select count(*) as n from VxrPosting")),
             marksBefore + sales + topUps + redemptions);
    const auto db = s.t.connectAgain(QStringLiteral("stored value"));
    QCOMPARE(money(footprint(*db).section(QLatin1Char(' '), 5, 5)).toGeneralText(),
             (money(before.section(QLatin1Char(' '), 5, 5)) + Money::fromWhole(10 * topUps))
                     .toGeneralText());
}

QTEST_GUILESS_MAIN(TestPostingsOnce)
#include "tst_postings_once.moc"
