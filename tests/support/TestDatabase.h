#pragma once

#include "data/Database.h"

#include <QTemporaryDir>

#include <memory>

namespace vxr::test {

// The engine a test run was asked for: VXR_TEST_ENGINE=pg selects PostgreSQL,
// reached through the private cluster whose socket folder VXR_TEST_PG names.
DatabaseKind engineUnderTest();
// Points libpq at the test cluster; fails the test when PostgreSQL was asked
// for and no cluster was named.
bool preparePostgresEnvironment();

// A fresh, empty shop database per test case, made by the same code as
// vxr-initdb: a temporary SQLite file, or a new PostgreSQL schema that every
// connection of this process reaches through its search path.
class TestDatabase
{
public:
    // adminName / adminPassword: the first operator (hashing is cached per process).
    explicit TestDatabase(bool withSchema = true);
    ~TestDatabase();

    Database &db() { return *m_db; }
    ConnectionSettings settings() const;
    // A second, independent connection to the same database (another till).
    std::unique_ptr<Database> connectAgain(const QString &connectionName) const;
    // Runs plain SQL on the test database (fixtures); fails the test on error.
    void exec(const QString &sql);
    // Adds the demo shop.
    void addDemo();
    // From now on every insert into the table fails with the database's own
    // error, as a full disk or a broken constraint would: for proving that a
    // posting leaves nothing half-written. Undone by allowInserts.
    void failInsertsInto(const QString &table);
    void allowInserts(const QString &table);

    static QString adminPassword() { return QStringLiteral("admin"); }

private:
    QTemporaryDir m_dir;
    QString m_schema;
    std::unique_ptr<Database> m_db;
};

} // namespace vxr::test
