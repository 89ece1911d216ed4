#pragma once

#include "TestDatabase.h"
#include "backup/BackupService.h"
#include "data/Clock.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vxr::test {

// The sample shop with a backup folder of its own and a clock that stands still.
struct BackupShop
{
    explicit BackupShop(QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(10, 0)));

    TestDatabase t;
    QTemporaryDir dir;
    FixedClock clock;
    BackupSettings settings;

    BackupService service() const;
    bool isFileKind() const { return t.settings().kind == DatabaseKind::File; }
    // The names in the backup folder, sorted.
    QStringList folderNames() const;
};

// A whole number from a query whose single column is called n.
qint64 number(const Database &db, const QString &sql);

// Sets an environment variable for as long as it lives, then puts back what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A new, empty PostgreSQL database on the test cluster, dropped at the end.
class ScratchServerDatabase
{
public:
    ScratchServerDatabase();
    ~ScratchServerDatabase();
    ScratchServerDatabase(const ScratchServerDatabase &) = delete;
    ScratchServerDatabase &operator=(const ScratchServerDatabase &) = delete;

    const QString &name() const { return m_name; }
    // Connections opened while it lives reach this database.
    ScopedEnvironment reach() const;

private:
    QString m_name;
};

// What a backup holds, opened as a database of its own: a copy of the file for
// the file kind (opening switches a file to WAL), a restore into a new database
// for the server kind.
class OpenedBackup
{
public:
    OpenedBackup(const BackupShop &shop, const QString &backupPath);
    ~OpenedBackup();
    Database &db() { return *m_db; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScratchServerDatabase> m_scratch;
    std::unique_ptr<Database> m_db;
};

// Writes `bytes` over the file from `offset` on; false when it could not.
bool overwrite(const QString &path, qint64 offset, const QByteArray &bytes);

} // namespace vxr::test
