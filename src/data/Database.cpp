#include "Database.h"

#include "DbError.h"
#include "PrivateFiles.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <sqlite3.h>

namespace vxr {

ConnectionSettings ConnectionSettings::fromEnvironment()
{
    ConnectionSettings settings;
    const QString kind = qEnvironmentVariable("VXR_DB_KIND").trimmed().toLower();
    if (kind == QLatin1String("server"))
        settings.kind = DatabaseKind::Server;
    const QString file = qEnvironmentVariable("VXR_DB_FILE");
    if (!file.isEmpty())
        settings.filePath = file;
    return settings;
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

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

} // namespace

void Database::open()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);

    if (m_settings.kind == DatabaseKind::File) {
        // SQLite would create an empty file; a missing shop database is an error.
        if (!m_settings.createFile && !QFileInfo(m_settings.filePath).isFile())
            throw DbError(QStringLiteral("数据库文件不存在：%1").arg(m_settings.filePath));
        // A new database is its owner's alone, and SQLite gives its journals the
        // database file's mode. Where it cannot be made, SQLite's open says why.
        if (m_settings.createFile && !QFileInfo::exists(m_settings.filePath))
            createPrivateFile(m_settings.filePath);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_settings.filePath);
        const QString timeout = QString::number(qMax(0, m_settings.busyTimeoutMs));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + timeout);
        if (!db.open())
            throw DbError(db.lastError().text());
        run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(db, QStringLiteral("PRAGMA synchronous=FULL"));
        // A page cache of 32 MB and the file read through memory: lookups on a
        // large register stay in memory instead of going to the file each time.
        run(db, QStringLiteral("PRAGMA cache_size=-32768"));
        run(db, QStringLiteral("PRAGMA mmap_size=268435456"));
        // Our own busy handler instead of SQLite's timeout: it waits as long, and
        // tells the program that it is waiting.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData())) {
                sqlite3_busy_handler(connection, &Database::busyHandler, this);
                m_sqlite = connection;
            }
        }
    } else {
        // Empty host, database and user: libpq takes them from its environment
        // and service file, the password from ~/.pgpass or PGPASSWORD.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!db.open())
            throw DbError(db.lastError().text());
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // The server's notices ("… does not exist, skipping") are not for the
        // shop; warnings and errors still come through.
        run(db, QStringLiteral("SET client_min_messages = warning"));
        // A row another till holds is waited for as long as SQLite would wait.
        run(db, QStringLiteral("SET lock_timeout = %1").arg(qMax(0, m_settings.busyTimeoutMs)));
        // LOCALTIMESTAMP defaults should read the till's clock, not the server's zone.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty() && QTimeZone(zone).isValid()) {
            QString name = QString::fromLatin1(zone);
            name.replace(QLatin1Char('\''), QString());
            run(db, QStringLiteral("SET TIME ZONE '%1'").arg(name));
        }
    }
}

void Database::close()
{
    m_transactionDepth = 0;
    // Every statement goes before the connection it was prepared on.
    m_statements.clear();
    if (m_sqlite) {
        // Keeps the planner's statistics current for the next run; cheap when
        // nothing needs it.
        sqlite3_exec(static_cast<sqlite3 *>(m_sqlite), "PRAGMA optimize", nullptr, nullptr,
                     nullptr);
    }
    m_sqlite = nullptr;
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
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

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

} // namespace vxr
