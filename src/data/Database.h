#pragma once

#include "Actor.h"
#include "Dialect.h"
#include "ServerAddress.h"
#include "StatementCache.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>
#include <memory>

namespace vxr {

// Where the program's one connection goes. The file kind is an SQLite file (by
// default VXR_Member.vxr in the current directory); the server kind is PostgreSQL,
// at the address kept in the data folder's settings file, with whatever it leaves
// empty taken by libpq from its own settings (PGHOST, PGDATABASE, PGUSER, the
// service file); the password always from ~/.pgpass or PGPASSWORD, so no password
// passes through the program.
struct ConnectionSettings
{
    DatabaseKind kind = DatabaseKind::File;
    QString filePath = QStringLiteral("VXR_Member.vxr");
    // Only vxr-initdb sets this: open() then makes a new, empty file.
    bool createFile = false;
    // How long a statement waits for another till's lock before it gives up with
    // the "database busy" message (SQLite's busy timeout, PostgreSQL's lock_timeout).
    int busyTimeoutMs = 10000;
    ServerAddress server;

    // The installation's choice: VXR_DB_KIND=server selects the server kind,
    // VXR_DB_FILE names another file.
    static ConnectionSettings fromEnvironment();
};

class DbError;

// What a PostgreSQL client program the program starts (pg_dump, pg_restore)
// needs to reach the server as the program did: its environment, and the
// private password file that environment names, removed when this goes.
struct ClientAccess
{
    QProcessEnvironment environment;
    std::shared_ptr<void> passwordFile;
};

// The one database connection of the program.
//
// A connection that was lost (the server restarted, the file's folder went away
// for a moment) is opened again at the next database step that starts with no
// transaction open and no statement in use, with its statements prepared afresh;
// until it can be reached, each step fails with the program's message.
class Database
{
public:
    explicit Database(ConnectionSettings settings, QString connectionName = QStringLiteral("vxr"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or reopens) the connection; throws DbError when it cannot. A missing
    // database file is an error and is never created; a file that is not the
    // shop's database is found so before anything is written to it.
    void open();
    void close();
    // Opened by the program and not closed since; a lost connection stays open
    // (see isLost) and is opened again at the next step.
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

    // Where the open connection goes, as the status bar names it: the file's
    // path, or user@host:port/database of the server as libpq reached it.
    QString describe() const;

    // For a PostgreSQL client program: the address, port, database and user this
    // open server connection reached, whatever the settings file, the
    // environment or the service file said, and the password it signed in with
    // (if any) in a password file of this program's alone, never on a command
    // line. The rest of the environment is this process's.
    ClientAccess clientAccess() const;

    // SQLite's own handle of an open file connection (the program's statements
    // run on it directly); nullptr for the server kind or when closed.
    void *sqliteHandle() const { return m_sqlite; }
    // libpq's connection of an open server connection (statements sent
    // together go on it straight); nullptr for a shop file or when closed.
    void *serverHandle() const { return m_server; }

    // Told of every statement run on this connection, with the values bound to it
    // and the key a write returned (0 when none): for measuring the program
    // against its engine (vxr-bench). Nothing is logged.
    using Bindings = QList<std::pair<QString, QVariant>>;
    using StatementTrace =
            std::function<void(const QString &sql, const Bindings &bindings, qint64 returnedKey)>;
    void setStatementTrace(StatementTrace trace) { m_trace = std::move(trace); }
    const StatementTrace &statementTrace() const { return m_trace; }

    // Who works on this connection, for the audit trail (AuditTrail).
    void setActor(Actor actor) { m_actor = std::move(actor); }
    const Actor &actor() const { return m_actor; }

    // The statements this connection has prepared.
    StatementCache &statements() const { return m_statements; }

    // How many Transaction guards are open on this connection.
    int transactionDepth() const { return m_transactionDepth; }
    void setTransactionDepth(int depth) const { m_transactionDepth = depth; }

    // Called before each database step: a connection that was lost is opened
    // again when nothing depends on the old one (no transaction, and no statement
    // in use besides the caller's own `ownStatements`). Raises DbError when it
    // was lost and cannot be opened again, or is still needed as it was.
    void beginStep(int ownStatements = 0) const;
    // True when the connection was found lost and not yet opened again.
    bool isLost() const { return m_lost; }
    // Opens the lost connection again now; raises DbError when it cannot.
    void reconnect() const;

    // The error to raise for a failure the driver reported, in the program's
    // words with the database's text as detail. Notes a lost connection.
    DbError failure(const QSqlError &error) const;
    // The same for a failure on SQLite's own interface (a sqlite3 handle).
    DbError sqliteFailure(void *handle) const;
    // The same for a failure on libpq's own interface: the SQLSTATE (empty when
    // the server did not answer) and the server's text.
    DbError serverFailure(const QString &sqlState, const QString &text) const;

private:
    void closeConnection();
    void openFile();
    void checkShopFile() const;
    void openServer();
    // The server dropped the connection while it was idle (a restart): its
    // socket has something to read, or libpq has already given up on it.
    bool serverDropped() const;
    // Whether the server still answers on this connection.
    bool serverAnswers() const;
    DbError lostError(const QString &detail) const;
    DbError classified(int sqliteCode, const QString &sqlState, const QString &text) const;

    ConnectionSettings m_settings;
    QString m_name;
    Dialect m_dialect;
    mutable int m_transactionDepth = 0;
    mutable StatementCache m_statements;
    void *m_sqlite = nullptr;
    void *m_server = nullptr; // libpq's PGconn of an open server connection
    bool m_open = false;
    mutable bool m_lost = false;
    mutable QString m_lostDetail;
    StatementTrace m_trace;
    std::function<void(bool)> m_waitHook;
    mutable bool m_waiting = false;
    mutable QElapsedTimer m_waitClock;
    Actor m_actor;

    static int busyHandler(void *database, int attempts);
};

} // namespace vxr
