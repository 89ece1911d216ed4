// PostgreSQL locks row by row, so the order in which a posting takes its rows
// decides whether two tills can deadlock. A posting that touches a member and an
// article waits for the member's row before it touches any article: while
// another till holds the member, the article is still free. A till stopped in
// the middle of a posting lets go of the member within a minute.

#include "PostedSales.h"
#include "ShopFixture.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "members/TopUp.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "returns/SaleReturns.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace vxr;
using namespace vxr::test;

namespace {

// A retail bill of one piece of article 2 for the member, paid from the card.
RetailPaymentRequest billOfArticle2(ShopFixture &s, qint64 member)
{
    const RetailBills bills(s.db());
    NewRetailLine l;
    l.billNo = bills.newBillNo(s.clock.now().date());
    l.billDate = s.clock.now().date();
    l.barcode = QStringLiteral("69200212");
    l.scannedBarcodeId = bills.articleByBarcode(l.barcode).barcodeId;
    l.adminId = 1;
    l.productName = QStringLiteral("直筒牛仔裤");
    l.price = money("10");
    l.salePrice = money("10");
    l.quantity = 1;
    bills.addLine(l);
    RetailPaymentRequest p;
    p.billNo = l.billNo;
    p.memberBill = true;
    p.memberId = member;
    p.amountDue = money("10");
    p.pieces = 1;
    p.storedValue = money("300");
    p.cardAmount = money("10");
    return p;
}

// Whether the backend waits for a lock, within a few seconds.
bool waitsForALock(const Database &db, qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        Query q(db,
                QStringLiteral("select count(*) as n from pg_stat_activity where pid = :pid and "
                               "wait_event_type = 'Lock'"));
        q.bind(QStringLiteral(":pid"), pid).exec();
        if (q.next() && q.integer(QStringLiteral("n")) > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class TestLockOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memberBeforeArticles_data();
    void memberBeforeArticles();
    void tillStoppedMidPostingFreesTheMember();
};

void TestLockOrder::memberBeforeArticles_data()
{
    QTest::addColumn<bool>("isReturn");
    QTest::newRow("a retail sale") << false;
    QTest::newRow("a return of a retail line") << true;
}

void TestLockOrder::memberBeforeArticles()
{
    QFETCH(bool, isReturn);
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const RetailPaymentRequest bill = billOfArticle2(s, member);
    qint64 sale = 0, saleLine = 0;
    if (isReturn) {
        sale = posted.retailSale(member, QStringLiteral("2x1@10"), "10");
        saleLine = SaleReturns(s.db()).load(sale).lines[0].saleDetailId;
    }

    // Another till holds the member's row.
    const std::unique_ptr<Database> holder = s.t.connectAgain(QStringLiteral("holder"));
    auto holding = std::make_unique<Transaction>(*holder);
    MemberBalances(*holder).hold(member);

    std::atomic<qint64> pid { 0 };
    QString failure;
    std::thread till([&] {
        try {
            const std::unique_ptr<Database> db = s.t.connectAgain(QStringLiteral("till"));
            Query q(*db, QStringLiteral("select pg_backend_pid() as n"));
            q.exec();
            q.next();
            pid = q.integer(QStringLiteral("n"));
            if (isReturn) {
                ReturnRequest r;
                r.saleId = sale;
                r.pieces = { { saleLine, 1 } };
                SaleReturns(*db).post(r, posted.cashier(2));
            } else {
                RetailPosting(*db, s.clock).post(bill, 1);
            }
        } catch (const UserError &e) {
            failure = e.message();
        }
    });
    QElapsedTimer started;
    started.start();
    while (pid == 0 && started.elapsed() < 5000)
        QThread::msleep(5);
    const bool waiting = waitsForALock(s.db(), pid);

    // While the posting waits, a third till takes article 2 at once.
    bool articleFree = false;
    {
        const std::unique_ptr<Database> other = s.t.connectAgain(QStringLiteral("other"));
        Transaction tx(*other);
        try {
            Query(*other,
                  QStringLiteral("select Pro_HuoID from Pro_Huo where Pro_HuoID = 2 for update "
                                 "nowait"))
                    .exec();
            articleFree = true;
        } catch (const DbError &) { }
    }
    holding->commit();
    holding.reset();
    till.join();

    QVERIFY(waiting);
    QVERIFY(articleFree);
    QCOMPARE(failure, QString());
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return")), isReturn ? 1 : 0);
}

namespace {

// The till in a process of its own (this program started again with
// VXR_TEST_HOLD_MEMBER): it begins a posting for the member, takes the
// member's row, says "held" and goes no further.
int holdMember(qint64 member)
{
    Database db(ConnectionSettings::fromEnvironment(), QStringLiteral("stopped till"));
    db.open();
    Transaction tx(db);
    MemberBalances(db).hold(member);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

} // namespace

void TestLockOrder::tillStoppedMidPostingFreesTheMember()
{
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));

    QProcess stopped;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VXR_TEST_HOLD_MEMBER"), QString::number(member));
    env.insert(QStringLiteral("VXR_DB_KIND"), QStringLiteral("server"));
    stopped.setProcessEnvironment(env);
    stopped.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(stopped.waitForStarted());
    QVERIFY(stopped.waitForReadyRead(30000));
    QCOMPARE(stopped.readLine().trimmed(), QByteArrayLiteral("held"));
    // The till's program stops in the middle of the posting (hung, or its
    // machine asleep): its link to the server stays up.
    ::kill(pid_t(stopped.processId()), SIGSTOP);

    // The operator at another till tries the member's top-up again until it goes.
    QElapsedTimer clock;
    clock.start();
    QString lastRefusal;
    bool done = false;
    while (!done && clock.elapsed() < 70000) {
        try {
            TopUp(s.db()).add(member, money("10"), posted.cashier(1), Tender());
            done = true;
        } catch (const DbError &e) {
            QCOMPARE(e.fault(), DbFault::Busy);
            lastRefusal = e.message();
        }
    }
    ::kill(pid_t(stopped.processId()), SIGKILL);
    stopped.waitForFinished();
    QVERIFY2(done,
             qPrintable(QStringLiteral("still refused after %1 s: %2")
                                .arg(clock.elapsed() / 1000)
                                .arg(lastRefusal)));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VXR_TEST_HOLD_MEMBER"))
        return holdMember(qEnvironmentVariable("VXR_TEST_HOLD_MEMBER").toLongLong());
    TestLockOrder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lock_order.moc"
