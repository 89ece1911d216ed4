// The connection riding through the database going away for a moment: the
// PostgreSQL server restarted, or the SQLite file's share gone and back. The next
// step opens the connection again, work cut off is not half-written, and while
// the database cannot be reached the step says so in the program's words.

#include "Outage.h"
#include "TestDatabase.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "data/Transaction.h"

#include <QDir>
#include <QTest>

#include <functional>

using namespace vxr;
using namespace vxr::test;

namespace {

qint64 stores(const Database &db)
{
    Query q(db, QStringLiteral("select count(*) as n from SL_Store"));
    q.exec();
    q.next();
    return q.integer(QStringLiteral("n"));
}

void addStore(const Database &db, const QString &name)
{
    Query(db, QStringLiteral("insert into SL_Store (StoreName) values (:n)"))
            .bind(QStringLiteral(":n"), name)
            .exec();
}

// What the operator is told while the database cannot be reached.
QString unreachableMessage(const TestDatabase &t)
{
    const ConnectionSettings s = t.settings();
    if (s.kind == DatabaseKind::Server)
        return texts::ServerUnreachable;
    return texts::fileUnreachable(
            QDir::toNativeSeparators(QFileInfo(s.filePath).absoluteFilePath()));
}

// The step fails with the program's message and the driver's text as detail.
void expectUnreachable(const TestDatabase &t, const std::function<void()> &step,
                       DbFault fault = DbFault::Unreachable)
{
    try {
        step();
        QFAIL("the step worked while the database was away");
    } catch (const DbError &e) {
        QVERIFY2(e.fault() == fault, e.what());
        QCOMPARE(e.message(),
                 fault == DbFault::CommitUnknown ? texts::CommitUnknown : unreachableMessage(t));
        QVERIFY2(!e.detail().isEmpty() && e.detail() != e.message(), qPrintable(e.detail()));
    }
}

enum class FirstStep { Read, Posting };

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextStepAfterARestartWorks_data();
    void nextStepAfterARestartWorks();
    void whileAwayEachStepSaysSoAndTriesAgain();
    void postingCutOffIsNotWritten();
    void commitWhoseAnswerWasLost();
    void readSnapshotIsNotContinuedOnANewConnection();
};

void TestReconnect::nextStepAfterARestartWorks_data()
{
    QTest::addColumn<FirstStep>("first");
    QTest::newRow("a read") << FirstStep::Read;
    QTest::newRow("a posting") << FirstStep::Posting;
}

void TestReconnect::nextStepAfterARestartWorks()
{
    QFETCH(FirstStep, first);
    Outage outage;
    TestDatabase t;
    addStore(t.db(), QStringLiteral("总店"));
    // Each text below is prepared and kept before the restart.
    QCOMPARE(stores(t.db()), 1);
    {
        Transaction tx(t.db());
        addStore(t.db(), QStringLiteral("东门店"));
        tx.commit();
    }

    outage.blip();

    if (first == FirstStep::Read) {
        QCOMPARE(stores(t.db()), 2);
    } else {
        Transaction tx(t.db());
        addStore(t.db(), QStringLiteral("西门店"));
        tx.commit();
    }
    QVERIFY(!t.db().isLost());
    // Both kinds of step go on working on the new connection.
    {
        Transaction tx(t.db());
        addStore(t.db(), QStringLiteral("南门店"));
        tx.commit();
    }
    QCOMPARE(stores(t.db()), first == FirstStep::Read ? 3 : 4);
}

void TestReconnect::whileAwayEachStepSaysSoAndTriesAgain()
{
    Outage outage;
    TestDatabase t;
    QCOMPARE(stores(t.db()), 0);

    outage.begin();
    expectUnreachable(t, [&] { stores(t.db()); });
    // Still away: the next step tries again and says so again, a posting too.
    expectUnreachable(t, [&] {
        Transaction tx(t.db());
        addStore(t.db(), QStringLiteral("总店"));
        tx.commit();
    });
    expectUnreachable(t, [&] { stores(t.db()); });
    QVERIFY(t.db().isLost());

    outage.end();
    QCOMPARE(stores(t.db()), 0);
    addStore(t.db(), QStringLiteral("总店"));
    QCOMPARE(stores(t.db()), 1);
}

void TestReconnect::postingCutOffIsNotWritten()
{
    Outage outage;
    TestDatabase t;
    try {
        Transaction tx(t.db());
        addStore(t.db(), QStringLiteral("总店"));
        // The server restarts (the share goes and comes back) half-way.
        outage.blip();
        addStore(t.db(), QStringLiteral("东门店"));
        tx.commit();
        QFAIL("a posting went through a restart");
    } catch (const DbError &e) {
        // The server refuses the next statement; SQLite, which needs the file
        // again only to commit, refuses the commit.
        QVERIFY2(e.connectionLost(), e.what());
        QCOMPARE(e.message(),
                 e.fault() == DbFault::CommitUnknown ? texts::CommitUnknown
                                                     : unreachableMessage(t));
        QVERIFY(!e.detail().isEmpty());
    }
    QCOMPARE(t.db().transactionDepth(), 0);
    // Nothing of it is there; the same posting once more is written once.
    QCOMPARE(stores(t.db()), 0);
    {
        Transaction tx(t.db());
        addStore(t.db(), QStringLiteral("总店"));
        addStore(t.db(), QStringLiteral("东门店"));
        tx.commit();
    }
    QCOMPARE(stores(t.db()), 2);
}

void TestReconnect::commitWhoseAnswerWasLost()
{
    Outage outage;
    TestDatabase t;
    expectUnreachable(
            t,
            [&] {
                Transaction tx(t.db());
                addStore(t.db(), QStringLiteral("总店"));
                outage.begin();
                tx.commit();
            },
            DbFault::CommitUnknown);
    outage.end();
    // Here the database never got the commit; a caller that was told the
    // outcome is unknown looks before it posts again.
    QCOMPARE(stores(t.db()), 0);
    QVERIFY(!t.db().isLost());
}

void TestReconnect::readSnapshotIsNotContinuedOnANewConnection()
{
    Outage outage;
    TestDatabase t;
    addStore(t.db(), QStringLiteral("总店"));
    {
        const ReadSnapshot snapshot(t.db());
        QCOMPARE(stores(t.db()), 1);
        // Another till adds a store after the snapshot's moment.
        addStore(*t.connectAgain(QStringLiteral("other till")), QStringLiteral("东门店"));
        outage.blip();
        // A read inside the snapshot is never asked again on a new connection,
        // which would see another moment: it sees the snapshot (SQLite still has
        // its pages), or fails in words (the server's session is gone).
        try {
            QCOMPARE(stores(t.db()), 1);
            QCOMPARE(t.settings().kind, DatabaseKind::File);
        } catch (const DbError &e) {
            QCOMPARE(t.settings().kind, DatabaseKind::Server);
            QVERIFY2(e.fault() == DbFault::Unreachable, e.what());
            QCOMPARE(e.message(), unreachableMessage(t));
        }
    }
    QCOMPARE(stores(t.db()), 2);
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
