#include "FileBackup.h"

#include "BackupError.h"
#include "FileSync.h"
#include "data/Database.h"
#include "data/Refusal.h"
#include "data/Schema.h"
#include "data/Transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <sqlite3.h>

namespace vxr::filebackup {

namespace {

// Pages copied per step: small enough for the progress to move, large enough
// not to matter for the time taken.
constexpr int kPagesPerStep = 256;

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A connection of our own to a file, outside QtSql: for the backup side, which
// must not be switched to WAL or get a busy handler.
class Connection
{
public:
    Connection(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_db ? error() : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            throw BackupError(QStringLiteral("无法打开数据库文件 %1：%2").arg(path, why));
        }
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *get() const { return m_db; }
    QString error() const
    {
        return m_error.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_error;
    }

    // Runs one statement; the first column of each row goes to `rows`. Returns
    // SQLite's result code (SQLITE_OK when it ran to its end).
    int run(const QString &sql, QStringList *rows = nullptr)
    {
        m_error.clear();
        sqlite3_stmt *statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr);
        if (rc != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return rc;
        }
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (rows) {
                const auto *text =
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
                rows->append(text ? QString::fromUtf8(text) : QString());
            }
        }
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

sqlite3 *handleOf(const Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData()))
            return connection;
    }
    throw BackupError(QStringLiteral("数据库没有连接。"));
}

void keepCurrent(const QString &live, const QString &keepAs)
{
    // A second name for the same file costs nothing; where the file system has no
    // such names, a copy of the locked, self-contained file does as well.
    std::error_code error;
    std::filesystem::create_hard_link(fsPath(live), fsPath(keepAs), error);
    if (error && !QFile::copy(live, keepAs))
        throw BackupError(QStringLiteral("无法保存当前的数据库：%1").arg(keepAs));
}

const char *const kSidecars[] = { "-wal", "-shm", "-journal" };

// Journal files left beside the old database belong to it: they go with it, and
// never stay beside the new file, which would read them as its own.
void moveSidecars(const QString &from, const QString &to)
{
    for (const char *suffix : kSidecars) {
        const QString file = from + QLatin1String(suffix);
        if (QFileInfo::exists(file)) {
            QFile::remove(to + QLatin1String(suffix));
            QFile::rename(file, to + QLatin1String(suffix));
        }
    }
}

} // namespace

QString inUseMessage()
{
    return QStringLiteral("数据库正被其他程序使用（另一台收银机或程序），不能恢复。"
                          "请先关闭所有使用该数据库的程序，再恢复。");
}

Snapshot copy(const Database &db, const QString &target, const std::function<void(int)> &progress)
{
    sqlite3 *source = handleOf(db);
    // The copy reads every page once: the memory map and the large page cache of
    // a till's connection would only hold the whole file in the till's memory
    // while the shop sells. This connection is the backup's own.
    sqlite3_exec(source, "PRAGMA mmap_size=0; PRAGMA cache_size=-2048", nullptr, nullptr, nullptr);
    ReadSnapshot read(db);
    Snapshot snapshot = snapshotOf(db);
    {
        Connection copy(target, SQLITE_OPEN_READWRITE);
        sqlite3_backup *backup = sqlite3_backup_init(copy.get(), "main", source, "main");
        if (!backup)
            throw BackupError(QStringLiteral("无法开始备份：%1").arg(copy.error()));
        QElapsedTimer waited;
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            const int total = sqlite3_backup_pagecount(backup);
            if (progress && total > 0)
                progress(int(qint64(total - sqlite3_backup_remaining(backup)) * 100 / total));
            if (isBusy(rc)) {
                if (!waited.isValid())
                    waited.start();
                if (waited.elapsed() > db.settings().busyTimeoutMs)
                    break;
                sqlite3_sleep(20);
            }
        } while (rc == SQLITE_OK || isBusy(rc));
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw BackupError(
                    QStringLiteral("备份复制失败：%1")
                            .arg(isBusy(rc) ? QStringLiteral("数据库正忙") : copy.error()));
        // The copy carries the source's WAL mark; a file on its own keeps its
        // journal inside, so it opens read-only and nothing else belongs to it.
        if (copy.run(QStringLiteral("PRAGMA journal_mode=DELETE")) != SQLITE_OK)
            throw BackupError(QStringLiteral("备份复制失败：%1").arg(copy.error()));
    }
    read.end();
    return snapshot;
}

Snapshot inspect(const QString &file)
{
    Connection backup(file, SQLITE_OPEN_READONLY);
    QStringList result;
    if (backup.run(QStringLiteral("PRAGMA integrity_check"), &result) != SQLITE_OK)
        throw BackupError(QStringLiteral("备份文件已损坏：%1").arg(backup.error()));
    if (result != QStringList { QStringLiteral("ok") })
        throw BackupError(QStringLiteral("备份文件未通过完整性检查：%1").arg(result.value(0)));

    Snapshot snapshot;
    QStringList version;
    if (backup.run(QStringLiteral("SELECT Version FROM VxrSchema"), &version) != SQLITE_OK
        || version.size() != 1)
        throw BackupError(QStringLiteral("备份文件中没有数据库版本。"));
    snapshot.schemaVersion = version.first().toInt();
    for (const schema::Relation &table : schema::tables()) {
        QStringList count;
        if (backup.run(QStringLiteral("SELECT COUNT(*) FROM ") + table.name, &count) != SQLITE_OK)
            throw BackupError(QStringLiteral("备份文件中的数据表 %1 无法读取：%2")
                                      .arg(table.name, backup.error()));
        snapshot.rows.insert(table.name, count.value(0).toLongLong());
    }
    return snapshot;
}

QString damageOf(const QString &database)
{
    try {
        Connection file(database, SQLITE_OPEN_READONLY);
        QStringList result;
        if (file.run(QStringLiteral("PRAGMA quick_check"), &result) != SQLITE_OK)
            return file.error();
        return result == QStringList { QStringLiteral("ok") } ? QString()
                                                              : result.join(QLatin1Char('\n'));
    } catch (const BackupError &e) {
        return e.message();
    }
}

void replace(const QString &live, const QString &replacement, const QString &keepAs)
{
    std::optional<Connection> lock;
    const bool hadDatabase = QFileInfo::exists(live);
    if (hadDatabase) {
        lock.emplace(live, SQLITE_OPEN_READWRITE);
        sqlite3_busy_timeout(lock->get(), 0);
        // Leaving WAL needs the database to itself, so it fails while any other
        // connection has it open; it also takes everything from the WAL into the
        // file, which is then whole on its own.
        const int rc = lock->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (isBusy(rc))
            throw Refusal(inUseMessage());
        if (rc == SQLITE_OK) {
            // Then hold it: nobody opens it until it has been replaced.
            const int begin =
                    lock->run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) == SQLITE_OK
                    ? lock->run(QStringLiteral("BEGIN EXCLUSIVE"))
                    : SQLITE_ERROR;
            if (isBusy(begin))
                throw Refusal(inUseMessage());
            if (begin != SQLITE_OK || lock->run(QStringLiteral("COMMIT")) != SQLITE_OK)
                throw BackupError(QStringLiteral("无法锁定数据库：%1").arg(lock->error()));
        } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
            // Too damaged to lock: this is what a restore is for.
            lock.reset();
        } else {
            throw BackupError(QStringLiteral("无法打开数据库：%1").arg(lock->error()));
        }
        keepCurrent(live, keepAs);
        moveSidecars(live, keepAs);
    }

    std::error_code error;
    std::filesystem::rename(fsPath(replacement), fsPath(live), error);
    if (error) {
        if (hadDatabase) {
            moveSidecars(keepAs, live);
            QFile::remove(keepAs);
        }
        throw BackupError(QStringLiteral("无法替换数据库文件：%1")
                                  .arg(QString::fromStdString(error.message())));
    }
    syncFolder(QFileInfo(live).absolutePath());
}

} // namespace vxr::filebackup
