// The prepared statements a connection keeps for the next use of the same text:
// a cache that stays bounded, never hands one statement to two users, forgets
// everything when the connection opens anew, and runs writes that return rows.

#include "TestDatabase.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <sqlite3.h>

using namespace vxr;
using namespace vxr::test;

namespace {

// How many statements the cache keeps at most before it starts afresh.
constexpr int CacheCapacity = 256;

// The statements the connection holds prepared: those the cache keeps and those
// in use. Counted beside the cache, not through it.
int preparedStatements(const Database &db)
{
    if (auto *handle = static_cast<sqlite3 *>(db.sqliteHandle())) {
        int n = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s;
             s = sqlite3_next_stmt(handle, s))
            ++n;
        return n;
    }
    // Run unprepared, so the count does not count itself.
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("select count(*) from pg_prepared_statements")) || !q.next())
        qFatal("pg_prepared_statements cannot be read");
    return q.value(0).toInt();
}

void addStores(Database &db, const QStringList &names)
{
    for (const QString &name : names)
        Query(db, QStringLiteral("insert into SL_Store (StoreName) values (:name)"))
                .bind(QStringLiteral(":name"), name)
                .exec();
}

QStringList storeNames(const Database &db)
{
    Query q(db, QStringLiteral("select StoreName from SL_Store order by StoreID"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(QStringLiteral("StoreName"));
    return names;
}

} // namespace

class TestStatementCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFullCacheStartsAfresh();
    void theSameTextTwiceAtOnce();
    void reopeningForgetsEveryStatement_data();
    void reopeningForgetsEveryStatement();
    void aWriteThatReturnsRows_data();
    void aWriteThatReturnsRows();
    void aCommitWhileTheWriteIsHeld();
};

void TestStatementCache::aFullCacheStartsAfresh()
{
    TestDatabase t;
    addStores(t.db(), { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    const int before = preparedStatements(t.db());

    // A statement in use while the cache fills up and starts afresh: it is not
    // the cache's, so it reads on undisturbed.
    Query inUse(t.db(), QStringLiteral("select StoreName from SL_Store order by StoreID"));
    inUse.exec();
    QVERIFY(inUse.next());
    QCOMPARE(inUse.text(QStringLiteral("StoreName")), QStringLiteral("A"));

    // Texts with a value written in, as a grid filter builds them.
    const int texts = 4 * CacheCapacity;
    for (int i = 0; i < texts; ++i) {
        Query q(t.db(), QStringLiteral("select %1 as n").arg(i));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.integer(QStringLiteral("n")), qint64(i));
    }
    const int grown = preparedStatements(t.db()) - before;
    QVERIFY2(grown >= 1 && grown <= CacheCapacity + 1,
             qPrintable(QStringLiteral("%1 statements held after %2 texts").arg(grown).arg(texts)));

    QVERIFY(inUse.next());
    QCOMPARE(inUse.text(QStringLiteral("StoreName")), QStringLiteral("B"));
    QVERIFY(inUse.next());
    QCOMPARE(inUse.text(QStringLiteral("StoreName")), QStringLiteral("C"));
    QVERIFY(!inUse.next());

    // A text from before the fresh start is prepared again and runs.
    Query first(t.db(), QStringLiteral("select 0 as n"));
    first.exec();
    QVERIFY(first.next());
    QCOMPARE(first.integer(QStringLiteral("n")), qint64(0));
}

void TestStatementCache::theSameTextTwiceAtOnce()
{
    TestDatabase t;
    addStores(t.db(), { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    const QString text = QStringLiteral("select StoreName from SL_Store where StoreID >= :from "
                                        "order by StoreID");
    // Twice over: first both statements are new, then both come from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        Query outer(t.db(), text);
        outer.bind(QStringLiteral(":from"), 1).exec();
        QStringList seen;
        while (outer.next()) {
            QStringList inner;
            Query again(t.db(), text);
            again.bind(QStringLiteral(":from"), 2).exec();
            while (again.next())
                inner << again.text(QStringLiteral("StoreName"));
            QCOMPARE(inner, QStringList({ QStringLiteral("B"), QStringLiteral("C") }));
            seen << outer.text(QStringLiteral("StoreName"));
        }
        QCOMPARE(seen,
                 QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    }
}

void TestStatementCache::reopeningForgetsEveryStatement_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("opened again") << false;
    QTest::newRow("closed, then opened") << true;
}

void TestStatementCache::reopeningForgetsEveryStatement()
{
    QFETCH(bool, closeFirst);
    TestDatabase t;
    Database &db = t.db();
    addStores(db, { QStringLiteral("A") });
    QCOMPARE(storeNames(db), QStringList({ QStringLiteral("A") })); // both texts now cached

    // And a statement in use across the reopening.
    const QString countText = QStringLiteral("select count(*) as n from SL_Store");
    auto inUse = std::make_unique<Query>(db, countText);
    inUse->exec();
    QVERIFY(inUse->next());
    if (closeFirst)
        db.close();
    db.open();
    // Given back after the reopening: prepared on the old connection, so dropped.
    inUse.reset();

    // None of the three is used again. In a transaction of the new connection, a
    // statement of the old one would miss the store written here.
    Transaction tx(db);
    addStores(db, { QStringLiteral("B") });
    QCOMPARE(storeNames(db), QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
    Query count(db, countText);
    count.exec();
    QVERIFY(count.next());
    QCOMPARE(count.integer(QStringLiteral("n")), qint64(2));
    tx.commit();
    QCOMPARE(storeNames(*t.connectAgain(QStringLiteral("other till"))),
             QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
}

void TestStatementCache::aWriteThatReturnsRows_data()
{
    // On stores A, B and C (keys 1, 2, 3); the write runs once per value bound
    // to :v, the second time from the cache, both in one transaction.
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("returned"); // per run, the rows it returned, sorted
    QTest::addColumn<QStringList>("stores"); // after the commit, as another till sees them

    QTest::newRow("insert returns its key")
            << QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES (:v) RETURNING StoreID")
            << QStringList { QStringLiteral("D"), QStringLiteral("E") }
            << QStringList { QStringLiteral("4"), QStringLiteral("5") }
            << QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("E") };
    QTest::newRow("update returns each row it changed")
            << QStringLiteral("UPDATE SL_Store SET StoreName = StoreName || :v WHERE StoreID <> "
                              "2 RETURNING StoreName")
            << QStringList { QStringLiteral("1"), QStringLiteral("2") }
            << QStringList { QStringLiteral("A1,C1"), QStringLiteral("A12,C12") }
            << QStringList { QStringLiteral("A12"), QStringLiteral("B"), QStringLiteral("C12") };
    QTest::newRow("delete returns each row it removed, then none")
            << QStringLiteral("DELETE FROM SL_Store WHERE StoreName <> :v RETURNING StoreName")
            << QStringList { QStringLiteral("B"), QStringLiteral("B") }
            << QStringList { QStringLiteral("A,C"), QString() }
            << QStringList { QStringLiteral("B") };
}

void TestStatementCache::aWriteThatReturnsRows()
{
    QFETCH(QString, write);
    QFETCH(QStringList, values);
    QFETCH(QStringList, returned);
    QFETCH(QStringList, stores);
    TestDatabase t;
    addStores(t.db(), { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });

    QStringList got;
    {
        Transaction tx(t.db());
        for (const QString &value : values) {
            Query q(t.db(), write);
            q.bind(QStringLiteral(":v"), value).exec();
            QStringList rows;
            while (q.next())
                rows << q.value(0).toString();
            QCOMPARE(q.rowsAffected(), int(rows.size()));
            rows.sort();
            got << rows.join(QLatin1Char(','));
        }
        // Every row was read: nothing still runs that would stop the commit.
        tx.commit();
    }
    QCOMPARE(got, returned);
    QCOMPARE(storeNames(*t.connectAgain(QStringLiteral("other till"))), stores);
}

void TestStatementCache::aCommitWhileTheWriteIsHeld()
{
    // A posting reads the new key and commits with the insert still in scope;
    // the rows of a write are there in full even when the commit comes before
    // the last of them is read.
    TestDatabase t;
    addStores(t.db(), { QStringLiteral("A"), QStringLiteral("B") });
    Transaction tx(t.db());
    Query insert(t.db(),
                 QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES (:v) RETURNING StoreID"));
    insert.bind(QStringLiteral(":v"), QStringLiteral("C")).exec();
    QVERIFY(insert.next());
    QCOMPARE(insert.integer(QStringLiteral("StoreID")), qint64(3));
    Query removed(t.db(),
                  QStringLiteral("DELETE FROM SL_Store WHERE StoreID < 3 RETURNING StoreName"));
    removed.exec();
    QVERIFY(removed.next());
    QStringList names { removed.text(QStringLiteral("StoreName")) };
    tx.commit();
    while (removed.next())
        names << removed.text(QStringLiteral("StoreName"));
    names.sort();
    QCOMPARE(names, QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
    QCOMPARE(storeNames(*t.connectAgain(QStringLiteral("other till"))),
             QStringList({ QStringLiteral("C") }));
}

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statement_cache.moc"
