#pragma once

#include "data/Dialect.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace vxr {

enum class BackupStatus {
    Verified, // its verification record matches the file
    Unverified, // no record: never verified, or verification did not finish
    Changed, // the file is no longer the one that was verified
};

struct BackupEntry
{
    QString path;
    QString fileName;
    QDateTime takenAt;
    int sequence = 0; // 2, 3, … for a second backup within the same second
    qint64 size = 0;
    BackupStatus status = BackupStatus::Unverified;

    QString statusText() const;
    QString sizeText() const;
    QString timeText() const;
};

// The backup folder of one database kind: backups named
// "VXR_Member-YYYYMMDD-HHMMSS.vxr" (".dump" for the server kind), each with its
// verification record beside it.
class BackupFolder
{
public:
    BackupFolder(QString folder, DatabaseKind kind);

    const QString &path() const { return m_folder; }
    QString extension() const;

    // Every backup of this kind, newest first. Telling verified from unverified
    // compares the record with the file's size; restoring checks every byte.
    QList<BackupEntry> list() const;
    bool hasVerifiedBackupOn(QDate day) const;

    // A name for a backup taken at that moment that no other backup uses, and
    // its temporary file, created empty and exclusively (another program making
    // a backup in the same second takes the next name). The temporary file is
    // marked as being written for as long as the reservation lives, so that
    // removeLeftovers leaves it alone. Throws BackupError.
    struct Reserved
    {
        QString path;
        QString partPath;
        std::shared_ptr<QLockFile> writing;
    };
    Reserved reserve(const QDateTime &at) const;

    // Removes what backups that died half-way left behind: their temporary files
    // and SQLite's journals of them. A backup still being written (by this or
    // another program on this computer) keeps its files. Returns the names removed.
    QStringList removeLeftovers() const;

    // Keeps the newest `keep` verified backups (at least one) and removes older
    // backups with their records, and what dead backups left. Returns the names
    // removed. Run only after a new backup was verified, so the newest verified
    // backup is always kept.
    QStringList rotate(int keep) const;

private:
    QString m_folder;
    DatabaseKind m_kind;
};

} // namespace vxr
