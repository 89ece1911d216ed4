#include "Database.h"

#include "ConnectionFile.h"
#include "DbError.h"
#include "PrivateFiles.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTimeZone>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace vxr {

ConnectionSettings ConnectionSettings::fromEnvironment()
{
    return EnvironmentSettings::read().over(ConnectionSettings());
}

Database::Database(ConnectionSettings settings, QString connectionName)
    : m_settings(std::move(settings)), m_name(std::move(connectionName)), m_dialect(m_settings.kind)
{ }

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Database::setSettings(const ConnectionSettings &settings)
{
    close();
    m_settings = settings;
    m_dialect = Dialect(settings.kind);
}

namespace {

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// How long the server lets one of the program's sessions sit idle inside a
// transaction before it ends the session (and so the transaction's locks).
constexpr int kIdleInTransactionMs = 30000;

QString sqliteText(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

} // namespace

void Database::open()
{
    m_open = false;
    closeConnection();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    try {
        if (m_settings.kind == DatabaseKind::File)
            openFile();
        else
            openServer();
    } catch (...) {
        closeConnection();
        throw;
    }
    m_open = true;
    m_lost = false;
    m_lostDetail.clear();
}

void Database::checkShopFile() const
{
    // SQLite takes an empty file for an empty database and makes it one (4 KB,
    // -wal, -shm) at the first pragma; a file of another program would be
    // switched to WAL. So the file is looked at read-only first, and left as it
    // is unless it holds the shop's tables.
    const QString &path = m_settings.filePath;
    sqlite3 *probe = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &probe, SQLITE_OPEN_READONLY,
                             nullptr);
    bool shopTables = false;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(probe, qMax(0, m_settings.busyTimeoutMs));
        sqlite3_stmt *statement = nullptr;
        rc = sqlite3_prepare_v2(probe,
                                "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                "AND lower(name) = 'dataseting'",
                                -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                shopTables = sqlite3_column_int(statement, 0) > 0;
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
    }
    const int code = probe ? sqlite3_extended_errcode(probe) : rc;
    const QString text = probe ? sqliteText(probe) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(probe);
    if (rc != SQLITE_OK) {
        const DbError error = classified(code, QString(), text);
        if (error.fault() == DbFault::Damaged)
            throw DbError(texts::damagedFile(nativePath(path)), DbFault::Damaged, text);
        throw error;
    }
    if (!shopTables)
        throw DbError(texts::damagedFile(nativePath(path)), DbFault::Damaged,
                      QFileInfo(path).size() == 0
                              ? QStringLiteral("文件是空的（0 字节）。")
                              : QStringLiteral("文件中没有店里的数据表（DataSeting）。"));
}

void Database::openFile()
{
    const QString &path = m_settings.filePath;
    if (!m_settings.createFile) {
        // SQLite would create an empty file; a missing shop database is an error.
        if (!QFileInfo(path).isFile())
            throw DbError(texts::fileUnreachable(nativePath(path)), DbFault::Unreachable,
                          QStringLiteral("数据库文件不存在：%1").arg(nativePath(path)));
        checkShopFile();
    }
    // A new database is its owner's alone, and SQLite gives its journals the
    // database file's mode. Where it cannot be made, SQLite's open says why.
    if (m_settings.createFile && !QFileInfo::exists(path))
        createPrivateFile(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        throw failure(db.lastError());
    const QVariant handle = db.driver()->handle();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw DbError(texts::DatabaseFailed, DbFault::Failed,
                      QStringLiteral("SQLite 驱动没有给出连接。"));
    // Our own busy handler instead of SQLite's timeout: it waits as long, and
    // tells the program that it is waiting.
    sqlite3_busy_handler(connection, &Database::busyHandler, this);
    const char *const pragmas[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        // A page cache of 32 MB and the file read through memory: lookups on a
        // large register stay in memory instead of going to the file each time.
        "PRAGMA cache_size=-32768",
        "PRAGMA mmap_size=268435456",
    };
    for (const char *pragma : pragmas) {
        if (sqlite3_exec(connection, pragma, nullptr, nullptr, nullptr) == SQLITE_OK)
            continue;
        const DbError error = sqliteFailure(connection);
        // Found damaged while opening (a file cut short, say): said as such.
        if (error.fault() == DbFault::Damaged)
            throw DbError(texts::damagedFile(nativePath(path)), DbFault::Damaged, error.detail());
        throw error;
    }
    m_sqlite = connection;
}

void Database::openServer()
{
    // What the address leaves empty libpq takes from its environment and
    // service file; the password always from ~/.pgpass or PGPASSWORD.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    const ServerAddress &server = m_settings.server;
    if (!server.host.isEmpty())
        db.setHostName(server.host);
    if (server.port > 0)
        db.setPort(server.port);
    if (!server.database.isEmpty())
        db.setDatabaseName(server.database);
    if (!server.user.isEmpty())
        db.setUserName(server.user);
    // Over TCP the link is watched: a till whose machine died or whose cable
    // was pulled is noticed in well under a minute, at both ends, instead of
    // after the system's two hours.
    QStringList options { QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=10"),
                          QStringLiteral("keepalives_interval=5"),
                          QStringLiteral("keepalives_count=3") };
    if (server.encrypted)
        options << QStringLiteral("sslmode=verify-full");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        throw DbError(texts::ServerUnreachable, DbFault::Unreachable, db.lastError().text());
    const QVariant handle = db.driver()->handle();
    // Qt names the type by libpq's struct: "pg_conn*".
    if (handle.isValid()
        && (qstrcmp(handle.typeName(), "pg_conn*") == 0
            || qstrcmp(handle.typeName(), "PGconn*") == 0))
        m_server = *static_cast<PGconn *const *>(handle.constData());
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    auto run = [&](const QString &sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw failure(q.lastError());
    };
    // The server's notices ("… does not exist, skipping") are not for the
    // shop; warnings and errors still come through.
    run(QStringLiteral("SET client_min_messages = warning"));
    // A row another till holds is waited for as long as SQLite would wait.
    run(QStringLiteral("SET lock_timeout = %1").arg(qMax(0, m_settings.busyTimeoutMs)));
    // A till stopped in the middle of a posting (its program hung, its machine
    // asleep) would hold the member's row until the server noticed the link had
    // gone; the server ends such a session itself, its work undone. The program
    // never waits for a person inside a transaction, so only a till that has
    // stopped is ever idle in one this long.
    // With it, in the same round trip, the server's side of the watch over TCP
    // (no effect on a local socket).
    run(QStringLiteral("SELECT set_config('idle_in_transaction_session_timeout', '%1', false), "
                       "set_config('tcp_keepalives_idle', '10', false), "
                       "set_config('tcp_keepalives_interval', '5', false), "
                       "set_config('tcp_keepalives_count', '3', false)")
                .arg(kIdleInTransactionMs));
    // LOCALTIMESTAMP defaults should read the till's clock, not the server's zone.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && QTimeZone(zone).isValid()) {
        QString name = QString::fromLatin1(zone);
        name.replace(QLatin1Char('\''), QString());
        run(QStringLiteral("SET TIME ZONE '%1'").arg(name));
    }
}

void Database::close()
{
    // Closed on purpose: nothing to reconnect to until it is opened again.
    m_open = false;
    m_lost = false;
    m_lostDetail.clear();
    closeConnection();
}

void Database::closeConnection()
{
    m_transactionDepth = 0;
    // Every statement goes before the connection it was prepared on.
    m_statements.clear();
    if (m_sqlite && !m_lost) {
        // Keeps the planner's statistics current for the next run; cheap when
        // nothing needs it.
        sqlite3_exec(static_cast<sqlite3 *>(m_sqlite), "PRAGMA optimize", nullptr, nullptr,
                     nullptr);
    }
    m_sqlite = nullptr;
    m_server = nullptr;
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
}

void Database::beginStep(int ownStatements) const
{
    const bool replaceable = m_transactionDepth == 0 && m_statements.inUse() <= ownStatements;
    if (!m_lost) {
        if (!replaceable || !(m_server ? serverDropped() : !m_sqlite))
            return;
        m_lost = true;
    }
    // Work that began on the old connection cannot go on on a new one.
    if (!replaceable)
        throw lostError(m_lostDetail);
    reconnect();
}

void Database::reconnect() const
{
    // The connection is this object's state, not part of its value: a step on a
    // const Database may open it again.
    auto *self = const_cast<Database *>(this);
    try {
        self->open();
    } catch (const DbError &e) {
        // Still the program's connection: the next step tries again.
        self->m_open = true;
        m_lost = true;
        m_lostDetail = e.detail();
        if (e.fault() == DbFault::Damaged)
            throw;
        throw lostError(e.detail());
    }
}

bool Database::serverDropped() const
{
    auto *server = static_cast<PGconn *>(m_server);
    if (PQstatus(server) != CONNECTION_OK) {
        m_lostDetail = QString::fromLocal8Bit(PQerrorMessage(server)).trimmed();
        return true;
    }
    // Nothing is asked while the connection is idle, so nothing should arrive;
    // when the socket has something to read, the server has ended the session
    // (a restart) or is about to. Asking once tells which.
    pollfd socket { PQsocket(server), POLLIN, 0 };
    if (poll(&socket, 1, 0) <= 0)
        return false;
    QSqlQuery ping(connection());
    if (ping.exec(QStringLiteral("SELECT 1")) && PQstatus(server) == CONNECTION_OK)
        return false;
    m_lostDetail = ping.lastError().text();
    return true;
}

bool Database::serverAnswers() const
{
    auto *server = static_cast<PGconn *>(m_server);
    if (!server || PQstatus(server) != CONNECTION_OK)
        return false;
    // Any answer will do, an error too (inside a failed transaction): only a
    // connection that is gone gives none.
    PGresult *answer = PQexec(server, "SELECT 1");
    const bool answered = answer
            && (PQresultStatus(answer) == PGRES_TUPLES_OK
                || PQresultErrorField(answer, PG_DIAG_SQLSTATE) != nullptr);
    PQclear(answer);
    return answered && PQstatus(server) == CONNECTION_OK;
}

DbError Database::lostError(const QString &detail) const
{
    if (m_settings.kind == DatabaseKind::Server)
        return DbError(texts::ServerUnreachable, DbFault::Unreachable, detail);
    return DbError(texts::fileUnreachable(nativePath(m_settings.filePath)), DbFault::Unreachable,
                   detail);
}

DbError Database::classified(int sqliteCode, const QString &sqlState, const QString &text) const
{
    // The engine's own code goes with every failure: retrying a posting on a
    // conflict with another till asks for it.
    const QString code =
            m_settings.kind == DatabaseKind::File ? QString::number(sqliteCode) : sqlState;
    auto failed = [&](const QString &message, DbFault fault) {
        return DbError(message, fault, text, code);
    };
    auto lost = [&] {
        m_lost = true;
        m_lostDetail = text;
        const DbError error = lostError(text);
        return DbError(error.message(), error.fault(), text, code);
    };
    if (m_settings.kind == DatabaseKind::File) {
        switch (sqliteCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return failed(texts::DatabaseBusy, DbFault::Busy);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return failed(texts::DatabaseDamaged, DbFault::Damaged);
        case SQLITE_FULL:
            return failed(texts::DiskFull, DbFault::DiskFull);
        case SQLITE_READONLY:
            // The file was moved or deleted under the open connection: its
            // folder went away.
            if (sqliteCode != SQLITE_READONLY_DBMOVED)
                return failed(texts::DatabaseReadOnly, DbFault::ReadOnly);
            return lost();
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            return lost();
        default:
            return failed(texts::DatabaseFailed, DbFault::Failed);
        }
    }
    // PostgreSQL: a connection exception (class 08), the server shutting down
    // (57P01 … 57P03), or a failure the server did not answer at all (no
    // SQLSTATE) on a connection that no longer answers.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P0"))
        || (sqlState.isEmpty() && !serverAnswers()))
        return lost();
    if (sqlState == QLatin1String("55P03")) // lock_not_available: lock_timeout ran out
        return failed(texts::DatabaseBusy, DbFault::Busy);
    if (sqlState == QLatin1String("53100"))
        return failed(texts::DiskFull, DbFault::DiskFull);
    return failed(texts::DatabaseFailed, DbFault::Failed);
}

DbError Database::failure(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    const QString text = error.text().trimmed();
    if (m_settings.kind == DatabaseKind::File)
        return classified(code.toInt(), QString(), text);
    return classified(0, code, text);
}

DbError Database::serverFailure(const QString &sqlState, const QString &text) const
{
    return classified(0, sqlState, text.trimmed());
}

DbError Database::sqliteFailure(void *handle) const
{
    auto *connection = static_cast<sqlite3 *>(handle);
    return classified(sqlite3_extended_errcode(connection), QString(), sqliteText(connection));
}

int Database::busyHandler(void *database, int attempts)
{
    const auto *self = static_cast<const Database *>(database);
    if (attempts == 0) {
        self->m_waitClock.start();
        if (!self->m_waiting) {
            self->m_waiting = true;
            if (self->m_waitHook)
                self->m_waitHook(true);
        }
    }
    if (self->m_waitClock.elapsed() >= self->m_settings.busyTimeoutMs)
        return 0; // give up: the statement fails with SQLITE_BUSY
    sqlite3_sleep(attempts < 20 ? 2 : 20);
    return 1;
}

void Database::statementDone() const
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (m_waitHook)
        m_waitHook(false);
}

QString Database::describe() const
{
    if (m_settings.kind == DatabaseKind::File)
        return nativePath(m_settings.filePath);
    auto *server = static_cast<PGconn *>(m_server);
    if (!server)
        return m_settings.server.describe();
    ServerAddress reached;
    reached.user = QString::fromLocal8Bit(PQuser(server));
    reached.host = QString::fromLocal8Bit(PQhost(server));
    reached.port = QByteArray(PQport(server)).toInt();
    reached.database = QString::fromLocal8Bit(PQdb(server));
    return reached.describe();
}

ClientAccess Database::clientAccess() const
{
    ClientAccess access { QProcessEnvironment::systemEnvironment(), {} };
    QProcessEnvironment &env = access.environment;
    auto *server = static_cast<PGconn *>(m_server);
    if (!server)
        return access;
    // The connection's own values, named one by one: a service file or an
    // address given to libpq another way must not send the program elsewhere.
    for (const char *name : { "PGSERVICE", "PGSERVICEFILE", "PGHOSTADDR", "PGPASSWORD" })
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("PGHOST"), QString::fromLocal8Bit(PQhost(server)));
    env.insert(QStringLiteral("PGPORT"), QString::fromLocal8Bit(PQport(server)));
    env.insert(QStringLiteral("PGDATABASE"), QString::fromLocal8Bit(PQdb(server)));
    env.insert(QStringLiteral("PGUSER"), QString::fromLocal8Bit(PQuser(server)));
    if (m_settings.server.encrypted)
        env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("verify-full"));
    const char *password = PQconnectionUsedPassword(server) ? PQpass(server) : nullptr;
    if (!password || !*password)
        return access;
    // The password as libpq's password file holds it, for any server: the file
    // is the one program's alone and lives only while the program runs.
    QByteArray field(password);
    field.replace("\\", "\\\\").replace(":", "\\:");
    auto file = std::make_shared<QTemporaryFile>(
            QDir::temp().filePath(QStringLiteral("vxr-pass-XXXXXX")));
    if (!file->open() || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file->write("*:*:*:*:" + field + '\n') < 0 || !file->flush())
        throw DbError(texts::DatabaseFailed, DbFault::Failed,
                      QStringLiteral("无法写入临时密码文件：%1").arg(file->errorString()));
    env.insert(QStringLiteral("PGPASSFILE"), file->fileName());
    access.passwordFile = std::move(file);
    return access;
}

bool Database::isOpen() const
{
    return m_open;
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

} // namespace vxr
