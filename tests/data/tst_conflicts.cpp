// A posting that meets another till: which failures are tried again, how often,
// and what the operator is told when the conflict stays.

#include "TestDatabase.h"
#include "data/DbError.h"
#include "data/RetryOnConflict.h"
#include "data/Transaction.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// A posting that fails with the codes given, one a try, and then gives 7.
struct FailingPosting
{
    QStringList codes;
    int tries = 0;

    int operator()()
    {
        const int now = tries++;
        if (now < codes.size())
            throw DbError(QStringLiteral("database text %1").arg(now), DbFault::Failed, {},
                          codes[now]);
        return 7;
    }
};

// What retryOnConflict made of the posting: its result or the message raised.
QString outcomeOf(const Database &db, FailingPosting &posting)
{
    try {
        return QString::number(retryOnConflict(db, [&] { return posting(); }));
    } catch (const DbError &e) {
        return e.message();
    }
}

} // namespace

class TestConflicts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void triedAgain_data();
    void triedAgain();
    void neverInsideAnOuterTransaction();
    void notAfterWaitingTheBusyTimeoutOut();
};

void TestConflicts::triedAgain_data()
{
    QTest::addColumn<QString>("codes"); // thrown one a try, then the posting goes through
    QTest::addColumn<int>("tries");
    QTest::addColumn<QString>("outcome");

    const QString conflict = QStringLiteral("另一台收银机正在处理同一会员或商品，请稍后再试。");
    QTest::newRow("through at once") << "" << 1 << "7";
    QTest::newRow("deadlock twice, then through") << "40P01 40P01" << 3 << "7";
    QTest::newRow("serialization failure") << "40001" << 2 << "7";
    QTest::newRow("SQLite busy without waiting (stale snapshot)") << "517" << 2 << "7";
    QTest::newRow("SQLite locked") << "6" << 2 << "7";
    QTest::newRow("deadlock three times, then through") << "40P01 40001 40P01" << 4 << "7";
    // After three more tries the operator is told, in the program's words.
    QTest::newRow("deadlock every time") << "40P01 40P01 40P01 40P01 40P01" << 4 << conflict;
    // A busy database keeps its own message ("database busy").
    QTest::newRow("busy every time") << "5 5 5 5 5" << 4 << "database text 3";
    QTest::newRow("a broken rule is no conflict") << "23505" << 1 << "database text 0";
    QTest::newRow("SQLite constraint is no conflict") << "19" << 1 << "database text 0";
    QTest::newRow("the program's own failure") << "-" << 1 << "database text 0";
}

void TestConflicts::triedAgain()
{
    QFETCH(QString, codes);
    QFETCH(int, tries);
    QFETCH(QString, outcome);

    TestDatabase t(false);
    // "-" stands for a failure without a code.
    QStringList thrown = codes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    thrown.replaceInStrings(QStringLiteral("-"), QString());
    FailingPosting posting { thrown };
    QCOMPARE(outcomeOf(t.db(), posting), outcome);
    QCOMPARE(posting.tries, tries);
    QCOMPARE(t.db().transactionDepth(), 0);
}

void TestConflicts::neverInsideAnOuterTransaction()
{
    // The outer transaction is the one that failed; only its owner can run it again.
    TestDatabase t(false);
    Transaction outer(t.db());
    FailingPosting posting { { QStringLiteral("40P01") } };
    QCOMPARE(outcomeOf(t.db(), posting), QStringLiteral("database text 0"));
    QCOMPARE(posting.tries, 1);
}

void TestConflicts::notAfterWaitingTheBusyTimeoutOut()
{
    // A till that waited as long as the busy timeout allows is told at once.
    TestDatabase t(false);
    ConnectionSettings impatient = t.settings();
    impatient.busyTimeoutMs = 0;
    const Database db(impatient, QStringLiteral("impatient"));
    FailingPosting posting { { QStringLiteral("5"), QStringLiteral("5") } };
    QCOMPARE(outcomeOf(db, posting), QStringLiteral("database text 0"));
    QCOMPARE(posting.tries, 1);
}

QTEST_GUILESS_MAIN(TestConflicts)
#include "tst_conflicts.moc"
