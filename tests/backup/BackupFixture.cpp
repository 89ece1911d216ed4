/*
 * Fixtures for the backup tests: a sample shop with its own backup folder and a fixed clock, a
 * count reader, scoped environment variables, a byte overwriter, and throwaway PostgreSQL
 * databases. OpenedBackup brings these together to read what a backup holds. For the file kind it
 * copies the backup and opens the copy. For the server kind it creates a scratch database and
 * points PGDATABASE at it through ScopedEnvironment, lets the service restore into it, then opens
 * it while the variable is still set.
 */
#include "BackupFixture.h"

#include "data/DbError.h"
#include "data/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vxr::test {

namespace {

// Runs one statement on a named QPSQL connection that is created once and reused on later calls.
// Failing to open or to run the statement throws DbError with the driver's text.
void serverAdminExec(const QString &sql)
{
    const QString name = QStringLiteral("backup_test_admin");
    QSqlDatabase db = QSqlDatabase::contains(name)
            ? QSqlDatabase::database(name)
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isOpen() && !db.open())
        throw DbError(db.lastError().text());
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
}

} // namespace

BackupShop::BackupShop(QDateTime now) : clock(std::move(now))
{
    // Each shop gets the demo data and a folder inside its own temporary directory, so tests never
    // see one another's backups.
    t.addDemo();
    settings.folder = dir.filePath(QStringLiteral("backups"));
    settings.keep = BackupSettings::DefaultKeep;
}

// Built fresh on each call from the current settings. A test that changes shop.settings, such as
// keep, gets the new value from the next service.
BackupService BackupShop::service() const
{
    return BackupService(t.settings(), settings, clock);
}

QStringList BackupShop::folderNames() const
{
    return QDir(settings.folder).entryList(QDir::Files, QDir::Name);
}

qint64 number(const Database &db, const QString &sql)
{
    Query q(db, sql);
    q.exec();
    // Returns -1 when the query yields no row, so a missing row never looks like a count of 0.
    return q.next() ? q.integer(QStringLiteral("n")) : -1;
}

// The name pointer is stored, not copied. Every caller shown passes a string literal, which
// outlives the object.
ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    qputenv(m_name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Puts back the earlier value, or removes the variable if it was not set before.
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

ScratchServerDatabase::ScratchServerDatabase()
{
    // The process id plus a counter that rises on each construction gives each scratch database a
    // name that differs within this run and from other test processes running at the same time.
    static int count = 0;
    m_name = QStringLiteral("vxr_restore_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++count);
    // Any database left under the same name, such as by an earlier run with the same pid, is
    // dropped before creating.
    serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    serverAdminExec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
}

ScratchServerDatabase::~ScratchServerDatabase()
{
    try {
        // FORCE drops the database even while connections to it are open. A failure is swallowed
        // because a destructor must not throw.
        serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const DbError &) { }
}

ScopedEnvironment ScratchServerDatabase::reach() const
{
    // Returned by value although copying is deleted. This relies on C++17 guaranteed copy elision.
    return ScopedEnvironment("PGDATABASE", m_name.toLatin1());
}

OpenedBackup::OpenedBackup(const BackupShop &shop, const QString &backupPath)
{
    ConnectionSettings settings = shop.t.settings();
    if (settings.kind == DatabaseKind::File) {
        // The backup is copied and the copy is opened, so opening it never changes the backup file
        // itself.
        settings.filePath = m_dir.filePath(QStringLiteral("opened.vxr"));
        if (!QFile::copy(backupPath, settings.filePath))
            throw DbError(QStringLiteral("cannot copy %1").arg(backupPath));
        m_db = std::make_unique<Database>(settings, QStringLiteral("opened backup"));
        m_db->open();
        return;
    }
    m_scratch = std::make_unique<ScratchServerDatabase>();
    // `reach` lives until the constructor returns. It covers both the restore and the open of the
    // new connection, so both reach the scratch database. The previous PGDATABASE is put back
    // afterwards.
    const ScopedEnvironment reach = m_scratch->reach();
    shop.service().restore(backupPath);
    m_db = std::make_unique<Database>(settings, QStringLiteral("opened backup"));
    m_db->open();
}

OpenedBackup::~OpenedBackup()
{
    // Closes the connection before the scratch database is dropped and the temporary folder goes.
    m_db.reset();
}

bool overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    // ReadWrite keeps the rest of the file. Seeking to the current size appends, which the tests
    // use to change a file after it was verified. Returns false if the open, the seek or a full
    // write fails.
    return file.open(QIODevice::ReadWrite) && file.seek(offset)
            && file.write(bytes) == bytes.size();
}

} // namespace vxr::test
