/*
 * Makes, proves and restores backups of either database kind, opening a connection of its own for
 * each call. make clears leftovers, reserves a name, copies or dumps the database into the
 * temporary file and renames it. It then hashes and inspects the file against the snapshot taken
 * during the copy, saves the record, writes the audit entry and rotates the folder. verify checks
 * record, kind, size, hash, contents and schema version before restore uses a backup. The file
 * kind swaps the database file by rename; the server kind restores through serverbackup.
 */
#include "BackupService.h"

#include "BackupError.h"
#include "FileBackup.h"
#include "FileSync.h"
#include "ServerBackup.h"
#include "data/Clock.h"
#include "data/DbError.h"
#include "data/PrivateFiles.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Schema.h"
#include "data/Texts.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace vxr {

namespace {

// Each backup or restore has a connection of its own, on whichever thread runs it.
QString connectionName()
{
    // Atomic because backups run on other threads; each call gets the next number, so names do not
    // repeat within a run.
    static std::atomic<int> count { 0 };
    return QStringLiteral("vxr-backup-%1").arg(++count);
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

BackupService::BackupService(ConnectionSettings database, BackupSettings settings,
                             const Clock &clock)
    : m_database(std::move(database)), m_settings(std::move(settings)), m_clock(clock)
{
    // Every connection this service opens has createFile switched off.
    m_database.createFile = false;
}

BackupFolder BackupService::folder() const
{
    return BackupFolder(m_settings.folder, m_database.kind);
}

QString BackupService::unverifiedMessage(const QString &backupPath)
{
    return QStringLiteral("备份 %1 没有通过验证（没有它的验证记录），不能用来恢复。")
            .arg(fileName(backupPath));
}

QString BackupService::changedMessage(const QString &backupPath)
{
    return QStringLiteral("备份 %1 在验证之后已被改动或损坏，不能用来恢复。")
            .arg(fileName(backupPath));
}

BackupMade BackupService::make(const Progress &progress) const
{
    const auto report = [&progress](int percent) {
        // An empty Progress is allowed; report then does nothing.
        if (progress)
            progress(percent);
    };
    const BackupFolder folder = this->folder();
    BackupRecord record;
    record.kind = m_database.kind;
    record.takenAt = m_clock.now();
    // What a backup killed half-way left behind goes before the next one starts.
    folder.removeLeftovers();
    const BackupFolder::Reserved name = folder.reserve(record.takenAt);
    try {
        {
            Database db(m_database, connectionName());
            db.open();
            if (m_database.kind == DatabaseKind::File) {
                // The copy reports 0 to 100, scaled to 0 to 89 so that 90 marks the rename, e.g.
                // 50 reports 44.
                record.snapshot = filebackup::copy(
                        db, name.partPath, [&](int percent) { report(percent * 89 / 100); });
            } else {
                const serverbackup::Dump dump = serverbackup::dump(db, name.partPath);
                record.snapshot = dump.snapshot;
                record.schemaName = dump.schemaName;
            }
        }
        // The data is synced before the rename, and the folder after it.
        syncFile(name.partPath);
        if (!QFile::rename(name.partPath, name.path))
            throw BackupError(QStringLiteral("无法完成备份文件：%1").arg(name.path));
        syncFolder(folder.path());
    } catch (...) {
        // A failure up to here removes the temporary file and the SQLite journal beside it; the
        // reservation lock is released when `name` is destroyed during unwinding.
        QFile::remove(name.partPath);
        QFile::remove(name.partPath + QStringLiteral("-journal"));
        throw;
    }
    report(90);

    try {
        record.size = QFileInfo(name.path).size();
        record.sha256 = fileSha256(name.path);
        // The finished file is inspected afresh and compared with the snapshot taken while
        // copying; any difference text fails it.
        const QString difference = inspect(name.path, record).differenceFrom(record.snapshot);
        if (!difference.isEmpty())
            throw BackupError(difference);
        record.verifiedAt = m_clock.now();
        record.save(name.path);
    } catch (const UserError &e) {
        QFile::remove(name.path);
        QFile::remove(BackupRecord::pathFor(name.path));
        // The copy is page for page the database: a copy that fails its check
        // most often means the database itself is damaged.
        if (m_database.kind == DatabaseKind::File) {
            // A damaged source database is raised as DbError instead of as a failed backup.
            const QString damage = filebackup::damageOf(m_database.filePath);
            if (!damage.isEmpty())
                throw DbError(texts::DatabaseDamaged, DbFault::Damaged, damage);
        }
        throw BackupError(QStringLiteral("备份没有通过验证，已删除：%1").arg(e.message()),
                          e.detail());
    }
    {
        // Written after the copy, which holds the database as it was before.
        Database db(m_database, connectionName());
        db.open();
        AuditTrail(db, m_actor)
                .record(audit::Backup, fileName(name.path),
                        AuditChanges().note(QStringLiteral("大小"), record.size));
    }
    report(100);
    // Rotation runs only after the new backup was proven, as BackupFolder::rotate requires.
    return { name.path, record.size, folder.rotate(m_settings.keep) };
}

Snapshot BackupService::inspect(const QString &file, const BackupRecord &record) const
{
    if (record.kind == DatabaseKind::File)
        return filebackup::inspect(file);
    return serverbackup::inspect(file, record.schemaName);
}

BackupRecord BackupService::verify(const QString &backupPath) const
{
    // Checks run cheapest first: existence, record, kind, size, then a full hash and an
    // inspection.
    if (!QFileInfo(backupPath).isFile())
        throw Refusal(QStringLiteral("备份文件不存在：%1").arg(backupPath));
    const std::optional<BackupRecord> record = BackupRecord::load(backupPath);
    if (!record)
        throw Refusal(unverifiedMessage(backupPath));
    if (record->kind != m_database.kind)
        throw Refusal(QStringLiteral("备份 %1 不是这种数据库的备份（%2），不能用来恢复。")
                              .arg(fileName(backupPath),
                                   m_database.kind == DatabaseKind::File
                                           ? QStringLiteral("本机数据库文件")
                                           : QStringLiteral("服务器数据库")));
    // The size is compared first, so a file whose length changed is refused without hashing.
    if (QFileInfo(backupPath).size() != record->size || fileSha256(backupPath) != record->sha256)
        throw Refusal(changedMessage(backupPath));
    try {
        const QString difference = inspect(backupPath, *record).differenceFrom(record->snapshot);
        if (!difference.isEmpty())
            throw BackupError(difference);
    } catch (const BackupError &e) {
        // A failing inspection is reported as a changed backup, with the reason on the next line.
        throw Refusal(changedMessage(backupPath) + QLatin1Char('\n') + e.message());
    }
    // A backup from a newer schema version is refused; an equal or older version passes.
    if (record->snapshot.schemaVersion > schema::CurrentVersion)
        throw Refusal(QStringLiteral("备份的数据库版本 %1 比本程序支持的版本 %2 新，不能恢复。")
                              .arg(record->snapshot.schemaVersion)
                              .arg(schema::CurrentVersion));
    return *record;
}

QString BackupService::restore(const QString &backupPath) const
{
    // Every restore is verified first; a Refusal stops it before anything is touched.
    const BackupRecord record = verify(backupPath);
    if (m_database.kind == DatabaseKind::File)
        return restoreFile(backupPath, record);
    Database db(m_database, connectionName());
    db.open();
    serverbackup::restore(db, backupPath, record);
    // The server kind keeps no copy of the old database, so it returns an empty path.
    return {};
}

void BackupService::recordRestore(const Database &db, const QString &backupPath,
                                  const QString &keptAs)
{
    // A backup from before the trail restores a database without it.
    if (schema::version(db) < schema::AuditTrailSince)
        return;
    AuditChanges changes;
    if (!keptAs.isEmpty())
        changes.note(QStringLiteral("原数据库另存为"), fileName(keptAs));
    // The static method has no m_actor, so the entry is recorded without one.
    AuditTrail(db).record(audit::Restore, fileName(backupPath), changes);
}

QString BackupService::restoreFile(const QString &backupPath, const BackupRecord &record) const
{
    const QString live = QFileInfo(m_database.filePath).absoluteFilePath();
    // The copy waits beside the database, so that putting it in place is one rename.
    const QString part = live + QStringLiteral(".restore-part");
    // A .restore-part left by an earlier restore is removed first.
    QFile::remove(part);
    // A copy takes the backup's mode; the restored database is the owner's
    // alone, also when restored from a backup made before that was so.
    if (!QFile::copy(backupPath, part))
        throw BackupError(QStringLiteral("无法把备份复制到数据库所在的文件夹：%1")
                                  .arg(QFileInfo(live).absolutePath()));
    makePrivate(part);
    try {
        syncFile(part);
        // The copy is hashed against the record, so a copy that differs from the proven backup is
        // never put in place.
        if (fileSha256(part) != record.sha256)
            throw BackupError(QStringLiteral("复制到数据库文件夹的备份与原备份不一致。"));
        const QString stamp = m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString keepAs = live + QStringLiteral(".before-restore-") + stamp;
        // When the stamped name exists, "-2", "-3" and so on are appended after the stamp until a
        // free name is found.
        for (int n = 2; QFileInfo::exists(keepAs); ++n)
            keepAs = live + QStringLiteral(".before-restore-%1-%2").arg(stamp).arg(n);
        filebackup::replace(live, part, keepAs);
        // An empty result means replace left nothing at keepAs.
        return QFileInfo::exists(keepAs) ? keepAs : QString();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

QList<BackupEntry> BackupService::list() const
{
    return folder().list();
}

bool BackupService::dailyBackupDue() const
{
    const QDate today = m_clock.now().date();
    // A verified backup in this folder dated today settles it; for the file kind this folder is
    // the only place checked.
    if (folder().hasVerifiedBackupOn(today))
        return false;
    if (m_database.kind == DatabaseKind::File)
        return true;
    // Another till of the server may have made it into its own folder.
    Database db(m_database, connectionName());
    db.open();
    Query day(db, QStringLiteral("SELECT MadeAt FROM VxrBackupDay WHERE BackupDay = :day"));
    day.bindDate(QStringLiteral(":day"), today).exec();
    // Due when today has no row, or its row has an empty MadeAt.
    return !day.next() || day.text(QStringLiteral("MadeAt")).isEmpty();
}

} // namespace vxr
