/*
 * Lists, names, cleans and prunes the backup files of one folder and one database kind. list
 * parses each file name into a time and a sequence and reads the BackupRecord beside it to set the
 * status by size, then sorts newest first; hasVerifiedBackupOn and rotate both work from list.
 * reserve claims a fresh name by holding a lock file beside a new .part file. removeLeftovers
 * deletes a .part group only when it can take that lock, so a backup still being written keeps its
 * files.
 */
#include "BackupFolder.h"

#include "BackupError.h"
#include "BackupRecord.h"
#include "data/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace vxr {

namespace {

const QString kPrefix = QStringLiteral("VXR_Member-");
const QString kTimeForm = QStringLiteral("yyyyMMdd-HHmmss");
const QString kPart = QStringLiteral(".part");
const QString kLock = QStringLiteral(".lock");

bool newerFirst(const BackupEntry &a, const BackupEntry &b)
{
    if (a.takenAt != b.takenAt)
        return a.takenAt > b.takenAt;
    // Equal times order by sequence, so "-3" comes before "-2", and both before the unsuffixed
    // name (sequence 0).
    return a.sequence > b.sequence;
}

} // namespace

QString BackupEntry::statusText() const
{
    switch (status) {
    case BackupStatus::Verified:
        return QStringLiteral("已验证");
    case BackupStatus::Changed:
        return QStringLiteral("验证后已改变");
    case BackupStatus::Unverified:
        // Unverified breaks out to the text below.
        break;
    }
    return QStringLiteral("未验证");
}

QString BackupEntry::sizeText() const
{
    constexpr double kilobyte = 1024;
    constexpr double megabyte = 1024 * kilobyte;
    // Below 1048576 bytes the size shows in KB with one decimal, e.g. 512000 bytes gives 500.0 KB;
    // from there up it shows in MB, e.g. 1572864 bytes gives 1.5 MB.
    if (double(size) < megabyte)
        return QStringLiteral("%1 KB").arg(double(size) / kilobyte, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(size) / megabyte, 0, 'f', 1);
}

QString BackupEntry::timeText() const
{
    return takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

BackupFolder::BackupFolder(QString folder, DatabaseKind kind)
    : m_folder(std::move(folder)), m_kind(kind)
{ }

QString BackupFolder::extension() const
{
    return m_kind == DatabaseKind::File ? QStringLiteral(".vxr") : QStringLiteral(".dump");
}

QList<BackupEntry> BackupFolder::list() const
{
    static const QRegularExpression name(
            QStringLiteral("^VXR_Member-(\\d{8}-\\d{6})(?:-(\\d+))?(\\.vxr|\\.dump)$"));
    QList<BackupEntry> entries;
    const QDir dir(m_folder);
    // The glob is only a first pass; the expression above checks the exact form and that the
    // extension is this kind's.
    const QFileInfoList files = dir.entryInfoList({ kPrefix + QLatin1Char('*') + extension() },
                                                  QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = name.match(file.fileName());
        if (!match.hasMatch() || match.captured(3) != extension())
            continue;
        BackupEntry entry;
        entry.takenAt = QDateTime::fromString(match.captured(1), kTimeForm);
        // A name whose digits are not a real time, such as month 13, is skipped.
        if (!entry.takenAt.isValid())
            continue;
        entry.path = file.absoluteFilePath();
        entry.fileName = file.fileName();
        // A name without a suffix gives an empty capture, so sequence 0.
        entry.sequence = match.captured(2).toInt();
        entry.size = file.size();
        // Only the size is compared here. A missing record, or one that load rejects, leaves the
        // entry Unverified.
        if (const std::optional<BackupRecord> record = BackupRecord::load(entry.path)) {
            entry.status =
                    record->size == entry.size ? BackupStatus::Verified : BackupStatus::Changed;
        }
        entries << entry;
    }
    std::sort(entries.begin(), entries.end(), newerFirst);
    return entries;
}

bool BackupFolder::hasVerifiedBackupOn(QDate day) const
{
    const QList<BackupEntry> entries = list();
    return std::any_of(entries.cbegin(), entries.cend(), [day](const BackupEntry &e) {
        return e.status == BackupStatus::Verified && e.takenAt.date() == day;
    });
}

BackupFolder::Reserved BackupFolder::reserve(const QDateTime &at) const
{
    if (!makePrivateFolder(m_folder))
        throw BackupError(QStringLiteral("无法创建备份文件夹：%1").arg(m_folder));
    const QDir dir(m_folder);
    const QString stem = kPrefix + at.toString(kTimeForm);
    // Tries the plain stem first, then "-2" up to "-999"; after 999 names it gives up below.
    for (int sequence = 1; sequence < 1000; ++sequence) {
        QString name = stem;
        if (sequence > 1)
            name += QLatin1Char('-') + QString::number(sequence);
        const QString path = dir.filePath(name + extension());
        // A finished backup already holds this name.
        if (QFileInfo::exists(path))
            continue;
        QFile part(path + kPart);
        auto writing = std::make_shared<QLockFile>(part.fileName() + kLock);
        // With stale time 0 a lock is never stale by age; it is taken over only when its holder
        // process is gone.
        writing->setStaleLockTime(0);
        if (!writing->tryLock(0))
            continue; // another backup of this second holds the name
        // The copy is written into this file, and keeps its owner-only mode.
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner))
            return { path, part.fileName(), writing };
        // Opening failed and no .part exists, so the folder refuses new files; further names would
        // fail the same way.
        if (!part.exists())
            throw BackupError(QStringLiteral("无法在备份文件夹中创建文件：%1（%2）")
                                      .arg(part.fileName(), part.errorString()));
        // Another backup of this second is being written: the next name.
    }
    // Every one of the 999 names was finished, locked or being written.
    throw BackupError(QStringLiteral("无法在备份文件夹中创建文件：%1").arg(m_folder));
}

QStringList BackupFolder::removeLeftovers() const
{
    // A temporary backup file is "….vxr.part"; SQLite writes "….vxr.part-journal"
    // (and -wal, -shm) beside it, the reservation "….vxr.part.lock". Taking over
    // the reservation of a program that died, Qt marks it "….part.lock.rmlock"
    // for a moment, which stays when the taker is killed in that moment.
    const QRegularExpression leftover(
            QStringLiteral("^(VXR_Member-.*") + QRegularExpression::escape(extension() + kPart)
            + QStringLiteral(")(?:-journal|-wal|-shm|\\.lock|\\.lock\\.rmlock)?$"));
    const QDir dir(m_folder);
    // Files are grouped under the .part name they belong to: X.vxr.part, X.vxr.part-journal and
    // X.vxr.part.lock all go under X.vxr.part.
    QMap<QString, QStringList> byPart;
    for (const QString &name : dir.entryList({ kPrefix + QLatin1Char('*') }, QDir::Files)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (match.hasMatch())
            byPart[match.captured(1)] << name;
    }
    QStringList removed;
    for (auto it = byPart.cbegin(); it != byPart.cend(); ++it) {
        // Taking the mark succeeds only when no living backup holds it (a mark
        // left by a process that died is taken over).
        QLockFile writing(dir.filePath(it.key() + kLock));
        writing.setStaleLockTime(0);
        // A living backup holds this group's lock, so its files stay.
        if (!writing.tryLock(0))
            continue;
        for (const QString &name : it.value()) {
            // The lock file itself is skipped; the ".rmlock" mark does not end in ".lock" and is
            // removed. QLockFile removes the lock file when it unlocks at the end of this scope.
            if (!name.endsWith(kLock) && QFile::remove(dir.filePath(name)))
                removed << name;
        }
    }
    return removed;
}

QStringList BackupFolder::rotate(int keep) const
{
    // A keep below 1 is treated as 1.
    keep = std::max(keep, 1);
    QStringList removed;
    auto remove = [&removed](const QString &path) {
        if (QFile::remove(path))
            removed << QFileInfo(path).fileName();
    };

    // Walks newest first. The first `keep` verified entries stay. Other entries stay while fewer
    // than `keep` verified ones were seen, and everything past the keep-th verified one goes. E.g.
    // keep 2 over V U V U V keeps V, U, V and removes the last U and V.
    int verified = 0;
    for (const BackupEntry &entry : list()) {
        if (entry.status == BackupStatus::Verified) {
            if (++verified <= keep)
                continue;
        } else if (verified < keep) {
            // Newer than the oldest backup kept: left for someone to look at.
            continue;
        }
        remove(entry.path);
        // The record is removed with the backup, whether or not removing the backup itself worked.
        QFile::remove(BackupRecord::pathFor(entry.path));
    }
    // Names from rotation come first, then the leftovers removed.
    return removed + removeLeftovers();
}

} // namespace vxr
