#include "DailyBackup.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/PrivateFiles.h"
#include "data/Query.h"

#include <QDir>
#include <QLockFile>

#include <atomic>

namespace vxr {

namespace {

// The server's lock for the day's backup, the same number in every till.
constexpr qint64 DailyBackupLock = 0x7678720001;

std::optional<BackupMade> makeForFile(const BackupService &service,
                                      const BackupService::Progress &progress)
{
    const QString folder = service.settings().folder;
    // Where no folder can be made, the backup itself says so.
    if (!makePrivateFolder(folder))
        return service.make(progress);
    QLockFile lock(QDir(folder).filePath(QStringLiteral(".daily-backup.lock")));
    // Held as long as the backup takes; a lock left by a program that died is
    // taken over all the same.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) || !service.dailyBackupDue())
        return std::nullopt;
    return service.make(progress);
}

std::optional<BackupMade> makeForServer(const BackupService &service,
                                        const BackupService::Progress &progress)
{
    static std::atomic<int> count { 0 };
    Database db(service.database(), QStringLiteral("vxr-daily-%1").arg(++count));
    db.open();
    Query lock(db, QStringLiteral("SELECT pg_try_advisory_lock(:key) AS taken"));
    lock.bind(QStringLiteral(":key"), DailyBackupLock).exec();
    if (!lock.next() || lock.text(QStringLiteral("taken")) != QLatin1String("true"))
        return std::nullopt; // another till is making it now
    const QDate today = service.clock().now().date();
    {
        Query day(db, QStringLiteral("SELECT MadeAt FROM VxrBackupDay WHERE BackupDay = :day"));
        day.bindDate(QStringLiteral(":day"), today).exec();
        if (day.next()) {
            if (!day.text(QStringLiteral("MadeAt")).isEmpty())
                return std::nullopt;
        } else {
            Query claim(db, QStringLiteral("INSERT INTO VxrBackupDay (BackupDay) VALUES (:day)"));
            claim.bindDate(QStringLiteral(":day"), today).exec();
        }
    }
    BackupMade made = service.make(progress);
    Query done(db, QStringLiteral("UPDATE VxrBackupDay SET MadeAt = :at WHERE BackupDay = :day"));
    done.bindDateTime(QStringLiteral(":at"), service.clock().now())
            .bindDate(QStringLiteral(":day"), today)
            .exec();
    // Closing the connection lets go of the lock.
    return made;
}

} // namespace

std::optional<BackupMade> makeDailyBackup(const BackupService &service,
                                          const BackupService::Progress &progress)
{
    if (service.database().kind == DatabaseKind::Server)
        return makeForServer(service, progress);
    return makeForFile(service, progress);
}

} // namespace vxr
