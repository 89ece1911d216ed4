#pragma once

#include "Dialect.h"
#include "StatementCache.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vxr {

// Where the program's one connection goes. The file kind is an SQLite file (by
// default VXR_Member.vxr in the current directory); the server kind is PostgreSQL,
// reached through libpq's own settings (PGHOST, PGDATABASE, PGUSER, the service
// file, ~/.pgpass or PGPASSWORD), so no password passes through the program.
struct ConnectionSettings
{
    DatabaseKind kind = DatabaseKind::File;
    QString filePath = QStringLiteral("VXR_Member.vxr");
    // Only vxr-initdb sets this: open() then makes a new, empty file.
    bool createFile = false;
    // How long a statement waits for another till's lock before it gives up with
    // the "database busy" message (SQLite's busy timeout, PostgreSQL's lock_timeout).
    int busyTimeoutMs = 10000;

    // The installation's choice: VXR_DB_KIND=server selects the server kind,
    // VXR_DB_FILE names another file.
    static ConnectionSettings fromEnvironment();
};

// The one database connection of the program.
class Database
{
public:
    explicit Database(ConnectionSettings settings, QString connectionName = QStringLiteral("vxr"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or reopens) the connection; throws DbError when it cannot. A missing
    // database file is an error and is never created.
    void open();
    void close();
    bool isOpen() const;

    QSqlDatabase connection() const;
    const Dialect &dialect() const { return m_dialect; }
    const ConnectionSettings &settings() const { return m_settings; }
    void setSettings(const ConnectionSettings &settings);

    // Told when a statement starts waiting for another till's lock and when it
    // stops, so the program can show that it is busy. SQLite only: PostgreSQL
    // waits inside the server.
    void setWaitHook(std::function<void(bool waiting)> hook) { m_waitHook = std::move(hook); }
    // Every statement reports here when it is done; ends a wait that was shown.
    void statementDone() const;

    // SQLite's own handle of an open file connection (the program's statements
    // run on it directly); nullptr for the server kind or when closed.
    void *sqliteHandle() const { return m_sqlite; }

    // Told of every statement run on this connection, with the values bound to it
    // and the key a write returned (0 when none): for measuring the program
    // against its engine (vxr-bench). Nothing is logged.
    using Bindings = QList<std::pair<QString, QVariant>>;
    using StatementTrace =
            std::function<void(const QString &sql, const Bindings &bindings, qint64 returnedKey)>;
    void setStatementTrace(StatementTrace trace) { m_trace = std::move(trace); }
    const StatementTrace &statementTrace() const { return m_trace; }

    // The statements this connection has prepared.
    StatementCache &statements() const { return m_statements; }

    // How many Transaction guards are open on this connection.
    int transactionDepth() const { return m_transactionDepth; }
    void setTransactionDepth(int depth) const { m_transactionDepth = depth; }

private:
    ConnectionSettings m_settings;
    QString m_name;
    Dialect m_dialect;
    mutable int m_transactionDepth = 0;
    mutable StatementCache m_statements;
    void *m_sqlite = nullptr;
    StatementTrace m_trace;
    std::function<void(bool)> m_waitHook;
    mutable bool m_waiting = false;
    mutable QElapsedTimer m_waitClock;

    static int busyHandler(void *database, int attempts);
};

} // namespace vxr
