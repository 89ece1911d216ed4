// Statements sent together: they run in the order added, each gives its own
// rows changed and returned key, values arrive as bound, and the first failure
// stops the rest, leaves the connection usable and carries the engine's code.

#include "TestDatabase.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/StatementBatch.h"
#include "data/Transaction.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Tests StatementBatch: each test fills SL_Store, queues statements with add and bind, runs them
// all with one exec, then checks each statement's rowsAffected and returnedKey and reads the table
// back through storeNames and count. The first test runs the batch inside a Transaction and checks
// that later statements see earlier ones' rows. The second runs each value of a data table through
// two statements that share the :n placeholder. The third breaks a unique index partway through,
// catches DbError, and then runs a fresh batch on the same connection. storeNames shows a NULL
// name as "<null>" so data rows can expect it.
QStringList storeNames(const Database &db)
{
    Query q(db, QStringLiteral("select StoreName from SL_Store order by StoreID"));
    q.exec();
    QStringList names;
    while (q.next())
        names << (q.value(QStringLiteral("StoreName")).isNull()
                          ? QStringLiteral("<null>")
                          : q.value(QStringLiteral("StoreName")).toString());
    return names;
}

// Reads column n of the first row, so every caller aliases its count as n; gives -1 when the query
// returns no row at all.
int count(const Database &db, const QString &sql)
{
    Query q(db, sql);
    q.exec();
    return q.next() ? int(q.integer(QStringLiteral("n"))) : -1;
}

} // namespace

class TestStatementBatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statementsRunInOrderEachWithItsOwnAnswer();
    void valuesArriveAsBound_data();
    void valuesArriveAsBound();
    void theFirstFailureStopsTheRest();
};

void TestStatementBatch::statementsRunInOrderEachWithItsOwnAnswer()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('甲'), ('乙')"));
    Transaction tx(t.db());
    // Built inside tx, so every statement below is undone unless the commit after exec is reached.
    StatementBatch batch(t.db());
    StatementBatch::Statement &added = batch.add(
            QStringLiteral("insert into SL_Store (StoreName, StoreShow) values (:name, 0) "
                           "returning StoreID"));
    added.bind(QStringLiteral(":name"), QStringLiteral("丙"));
    // Sees the row added just before it: the statements run one after another.
    StatementBatch::Statement &hidden = batch.add(QStringLiteral(
            "update SL_Store set StoreName = StoreName || :mark where StoreShow = 0"));
    hidden.bind(QStringLiteral(":mark"), QStringLiteral("*"));
    // No store is named 丁, so this delete matches nothing; without RETURNING its returnedKey stays
    // 0.
    StatementBatch::Statement &none =
            batch.add(QStringLiteral("delete from SL_Store where StoreName = :name"));
    none.bind(QStringLiteral(":name"), QStringLiteral("丁"));
    StatementBatch::Statement &all =
            batch.add(QStringLiteral("update SL_Store set StoreShow = StoreShow + :step"));
    all.bind(QStringLiteral(":step"), 2);
    batch.exec();
    tx.commit();

    // 甲 and 乙 took keys 1 and 2, so the row inserted by the batch gets 3.
    QCOMPARE(added.returnedKey(), 3);
    QCOMPARE(added.rowsAffected(), 1);
    QCOMPARE(hidden.rowsAffected(), 1);
    QCOMPARE(none.rowsAffected(), 0);
    QCOMPARE(none.returnedKey(), 0);
    QCOMPARE(all.rowsAffected(), 3);
    QCOMPARE(storeNames(t.db()),
             (QStringList { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙*") }));
    // The update's step of 2 takes the two earlier rows from 1 to 3 and the batch's row from 0 to
    // 2. That leaves exactly 2 rows at 3.
    QCOMPARE(
            count(t.db(), QStringLiteral("select count(*) as n from SL_Store where StoreShow = 3")),
            2);
}

// Each row pairs the value bound to :name with the name storeNames should read back. A null
// QString and an invalid QVariant both store NULL, shown as "<null>", and a NUL character is
// expected to disappear.
void TestStatementBatch::valuesArriveAsBound_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("quotes and a backslash") << QVariant(QStringLiteral("O'Brien \\ \"x\" ;--"))
                                            << QStringLiteral("O'Brien \\ \"x\" ;--");
    QTest::newRow("a NUL is dropped")
            << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
            << QStringLiteral("ab");
    QTest::newRow("a null text") << QVariant(QMetaType::fromType<QString>())
                                 << QStringLiteral("<null>");
    QTest::newRow("no value") << QVariant() << QStringLiteral("<null>");
    QTest::newRow("a number") << QVariant(qint64(-42)) << QStringLiteral("-42");
    QTest::newRow("a placeholder's look-alike")
            << QVariant(QStringLiteral(":name")) << QStringLiteral(":name");
}

void TestStatementBatch::valuesArriveAsBound()
{
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    TestDatabase t;
    // Two statements, so that the server gets them together; the second has a
    // placeholder that begins like another (:n, :name), a quoted colon and a cast.
    StatementBatch batch(t.db());
    batch.add(QStringLiteral("insert into SL_Store (StoreName, StoreShow) values (:name, :n)"))
            .bind(QStringLiteral(":name"), value)
            .bind(QStringLiteral(":n"), 5);
    // The insert left StoreShow at 5, so this update changes exactly that row to 6. The quoted
    // ':n' is literal text and must stay unbound for the comparison to hold.
    batch.add(QStringLiteral("update SL_Store set StoreShow = CAST(:n AS INTEGER) + 1 where "
                             "StoreShow = :n and ':n' <> 'x'"))
            .bind(QStringLiteral(":n"), 5);
    batch.exec();
    QCOMPARE(storeNames(t.db()), QStringList { stored });
    // One row at 6 shows :n received 5 in both statements, even though :name starts with the same
    // letters.
    QCOMPARE(
            count(t.db(), QStringLiteral("select count(*) as n from SL_Store where StoreShow = 6")),
            1);
}

void TestStatementBatch::theFirstFailureStopsTheRest()
{
    TestDatabase t;
    t.exec(QStringLiteral("insert into SL_Store (StoreName) values ('甲')"));
    // The index is created after 甲 exists, so the batch's second insert of 甲 is the one that
    // breaks it.
    t.exec(QStringLiteral("create unique index vxr_test_store_name on SL_Store (StoreName)"));
    QString code;
    {
        // Never committed: leaving the block destroys tx, which is why 乙 must be gone in the
        // checks below.
        Transaction tx(t.db());
        StatementBatch batch(t.db());
        batch.add(QStringLiteral("insert into SL_Store (StoreName) values (:name)"))
                .bind(QStringLiteral(":name"), QStringLiteral("乙"));
        batch.add(QStringLiteral("insert into SL_Store (StoreName) values (:name)"))
                .bind(QStringLiteral(":name"), QStringLiteral("甲"));
        // Kept as a reference so its counter can be read after exec throws.
        StatementBatch::Statement &after =
                batch.add(QStringLiteral("update SL_Store set StoreShow = 7"));
        try {
            batch.exec();
            // Reached only if exec returned without throwing.
            QFAIL("the second insert broke the unique index");
        } catch (const DbError &e) {
            code = e.nativeCode();
        }
        // Zero shows that the update queued after the failing insert never ran.
        QCOMPARE(after.rowsAffected(), 0);
    }
    // The engine's own code of a broken unique constraint goes with the error.
    QCOMPARE(code, t.db().dialect().isSqlite() ? QString::number(2067) : QStringLiteral("23505"));
    // Rolled back with the transaction, and the connection goes on.
    QCOMPARE(storeNames(t.db()), QStringList { QStringLiteral("甲") });
    QCOMPARE(
            count(t.db(), QStringLiteral("select count(*) as n from SL_Store where StoreShow = 7")),
            0);
    // Runs with no Transaction on the connection that saw the failure. Its update finds 丙 by name,
    // so it changes only the row this batch inserts.
    StatementBatch again(t.db());
    again.add(QStringLiteral("insert into SL_Store (StoreName) values (:name)"))
            .bind(QStringLiteral(":name"), QStringLiteral("丙"));
    again.add(QStringLiteral("update SL_Store set StoreShow = 7 where StoreName = :name"))
            .bind(QStringLiteral(":name"), QStringLiteral("丙"));
    again.exec();
    QCOMPARE(storeNames(t.db()), (QStringList { QStringLiteral("甲"), QStringLiteral("丙") }));
}

QTEST_GUILESS_MAIN(TestStatementBatch)
#include "tst_statement_batch.moc"
