/*
 * Gives each test a fresh shop database: a SQLite file in a temporary folder, or, when the run
 * asks for PostgreSQL, a new schema in the test cluster. A separate admin connection creates that
 * schema and drops it again, and PGOPTIONS puts it in the search path of every later connection in
 * the process. After that, the normal Database code builds the tables. Trigger helpers let a test
 * make inserts into one table fail, and password hashes are cached so each distinct password is
 * hashed once per process.
 */
#include "TestDatabase.h"

#include "data/DbError.h"
#include "data/DemoShop.h"
#include "data/PasswordHash.h"
#include "data/Query.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace vxr::test {

namespace {

const QString &cachedHash(const QString &password)
{
    // The map is static, so hashing happens once for each distinct password in the whole process,
    // not once per test.
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end())
        it = hashes.insert(password, hashPassword(password));
    return *it;
}

// Numbers the schemas made in this process. Together with the process id, this keeps the names
// apart across processes.
int g_counter = 0;

void adminExec(const QString &sql)
{
    // A separate connection without the test's search path, to the cluster the
    // test reaches now (a test with a server of its own to restart points
    // PGHOST elsewhere).
    const QString name = QStringLiteral("vxr_test_admin");
    // Remembers the PGHOST this connection was opened for, so a change of host forces a reopen.
    static QString openedFor;
    QSqlDatabase db = QSqlDatabase::contains(name)
            ? QSqlDatabase::database(name, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    const auto reopen = [&] {
        db.close();
        openedFor = qEnvironmentVariable("PGHOST");
        if (!db.open())
            throw DbError(db.lastError().text());
        // Only the first statement fails the whole call. Any other failure falls through to one
        // retry on a new connection, and if that also fails it throws DbError with the retry's
        // error.
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    };
    if (!db.isOpen() || openedFor != qEnvironmentVariable("PGHOST"))
        reopen();
    {
        QSqlQuery q(db);
        if (q.exec(sql))
            return;
    }
    // That server was restarted and this connection is dead: once more on a new one.
    reopen();
    QSqlQuery again(db);
    if (!again.exec(sql))
        throw DbError(again.lastError().text());
}

} // namespace

DatabaseKind engineUnderTest()
{
    // Only the exact value "pg" selects the server; an unset or different value gives the SQLite
    // file.
    return qEnvironmentVariable("VXR_TEST_ENGINE") == QLatin1String("pg") ? DatabaseKind::Server
                                                                          : DatabaseKind::File;
}

bool preparePostgresEnvironment()
{
    // Leaves the environment untouched and returns false when no socket folder is named.
    const QString socketDir = qEnvironmentVariable("VXR_TEST_PG");
    if (socketDir.isEmpty())
        return false;
    qputenv("PGHOST", socketDir.toLocal8Bit());
    // PGUSER and PGDATABASE are defaulted only when empty, so values already set by the caller
    // win.
    if (qEnvironmentVariableIsEmpty("PGUSER"))
        qputenv("PGUSER", "postgres");
    if (qEnvironmentVariableIsEmpty("PGDATABASE"))
        qputenv("PGDATABASE", "postgres");
    return true;
}

TestDatabase::TestDatabase(bool withSchema)
{
    ConnectionSettings settings;
    settings.kind = engineUnderTest();
    if (settings.kind == DatabaseKind::Server) {
        if (!preparePostgresEnvironment())
            throw DbError(QStringLiteral("PostgreSQL was asked for (VXR_TEST_ENGINE=pg) but "
                                         "VXR_TEST_PG names no cluster"));
        // For example, process 4321 making its second database gives t_4321_2.
        m_schema =
                QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
        // Drops any earlier schema of the same name first, so leftovers from a crashed run cannot
        // make CREATE fail.
        adminExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        adminExec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        // This must be set before m_db is opened below, because libpq reads PGOPTIONS when a
        // connection starts. Later connections, such as those from connectAgain, land in the same
        // schema.
        qputenv("PGOPTIONS",
                QStringLiteral("-c search_path=%1 -c client_min_messages=warning")
                        .arg(m_schema)
                        .toLatin1());
    } else {
        settings.filePath = m_dir.filePath(QStringLiteral("VXR_Member.vxr"));
        settings.createFile = true;
    }
    m_db = std::make_unique<Database>(settings);
    m_db->open();
    if (withSchema)
        schema::create(*m_db, { QStringLiteral("admin"), cachedHash(adminPassword()) });
}

TestDatabase::~TestDatabase()
{
    // Closes the test's own connection before the schema is dropped under it.
    m_db.reset();
    if (!m_schema.isEmpty()) {
        try {
            // Errors are swallowed so the destructor never throws. The SQLite file goes away with
            // m_dir.
            adminExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        } catch (const DbError &) { }
    }
}

ConnectionSettings TestDatabase::settings() const
{
    ConnectionSettings s = m_db->settings();
    // Turns off file creation, so further connections open the existing database and do not make a
    // new one.
    s.createFile = false;
    return s;
}

std::unique_ptr<Database> TestDatabase::connectAgain(const QString &connectionName) const
{
    auto db = std::make_unique<Database>(settings(), connectionName);
    db->open();
    return db;
}

void TestDatabase::exec(const QString &sql)
{
    execute(*m_db, sql);
}

void TestDatabase::failInsertsInto(const QString &table)
{
    // SQLite takes the abort inside the trigger body. PostgreSQL needs a trigger function, and
    // CREATE OR REPLACE lets several tables share vxr_fail.
    if (m_db->dialect().isSqlite()) {
        exec(QStringLiteral("CREATE TRIGGER vxr_fail_%1 BEFORE INSERT ON %1 "
                            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                     .arg(table));
    } else {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION vxr_fail() RETURNS trigger AS $$ "
                            "BEGIN RAISE EXCEPTION 'injected failure'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER vxr_fail_%1 BEFORE INSERT ON %1 "
                            "FOR EACH ROW EXECUTE FUNCTION vxr_fail()")
                     .arg(table));
    }
}

void TestDatabase::allowInserts(const QString &table)
{
    // Drops only the per-table trigger; on PostgreSQL the shared function is left in place.
    if (m_db->dialect().isSqlite())
        exec(QStringLiteral("DROP TRIGGER vxr_fail_%1").arg(table));
    else
        exec(QStringLiteral("DROP TRIGGER vxr_fail_%1 ON %1").arg(table));
}

void TestDatabase::addDemo()
{
    addDemoShop(*m_db, cachedHash(QStringLiteral("sales")));
}

} // namespace vxr::test
