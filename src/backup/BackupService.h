#pragma once

#include "BackupFolder.h"
#include "BackupRecord.h"
#include "BackupSettings.h"
#include "data/AuditTrail.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vxr {

class Clock;

// A backup that was made and proven.
struct BackupMade
{
    QString path;
    qint64 size = 0;
    QStringList removed; // older backups that rotation removed
};

// Making, proving, listing and restoring the shop database's backups, for either
// kind. Every call opens its own connection, so a backup can run on a thread of
// its own while the program works on.
class BackupService
{
public:
    using Progress = std::function<void(int percent)>;

    BackupService(ConnectionSettings database, BackupSettings settings, const Clock &clock);

    // Who asks for the backups and restores, as the audit trail names them.
    void setActor(Actor actor) { m_actor = std::move(actor); }

    const BackupSettings &settings() const { return m_settings; }
    const ConnectionSettings &database() const { return m_database; }
    const Clock &clock() const { return m_clock; }
    BackupFolder folder() const;

    // Copies the database into the backup folder under a temporary name, renames
    // it when complete (progress 90; the copy reports below that), then proves it against the
    // moment it was taken; a backup that fails is deleted and the failure raised. After a proven
    // backup the oldest beyond the number kept are removed. Throws BackupError or DbError.
    BackupMade make(const Progress &progress = {}) const;

    // Proves a backup before it is used: its verification record must match the
    // file byte for byte, and the file must still pass the same checks. Refuses
    // (Refusal) a backup that was never verified or has changed since.
    BackupRecord verify(const QString &backupPath) const;

    // Replaces the database with a proven backup. The file kind keeps the
    // current database as "<database>.before-restore-YYYYMMDD-HHMMSS" and returns
    // that path; it refuses while another program has the database open, so the
    // caller closes its own connection first. The server kind restores into the
    // empty database the connection settings reach and returns nothing.
    QString restore(const QString &backupPath) const;

    // Records the restore in the restored database, on the program's connection
    // once it is open again, so that the restored file is the backup's own until
    // then. Throws DbError.
    static void recordRestore(const Database &db, const QString &backupPath, const QString &keptAs);

    QList<BackupEntry> list() const;
    // No proven backup was taken today yet: none in the folder, and for a server
    // none that another till marked made there. Throws DbError.
    bool dailyBackupDue() const;

    static QString unverifiedMessage(const QString &backupPath);
    static QString changedMessage(const QString &backupPath);

private:
    Snapshot inspect(const QString &file, const BackupRecord &record) const;
    QString restoreFile(const QString &backupPath, const BackupRecord &record) const;

    ConnectionSettings m_database;
    BackupSettings m_settings;
    const Clock &m_clock;
    Actor m_actor;
};

} // namespace vxr
