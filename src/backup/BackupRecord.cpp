/*
 * Writes and reads a backup's verification record as JSON beside the backup, and hashes files for
 * it. save turns the record into one JSON object written through QSaveFile. load returns nothing
 * for a record that is missing, unreadable or incomplete; BackupFolder::list treats such a backup
 * as unverified, and BackupService::verify refuses it.
 */
#include "BackupRecord.h"

#include "BackupError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vxr {

namespace {

const QString kFile = QStringLiteral("file");
const QString kServer = QStringLiteral("server");

} // namespace

QString BackupRecord::pathFor(const QString &backupPath)
{
    return backupPath + QStringLiteral(".verified");
}

void BackupRecord::save(const QString &backupPath) const
{
    QJsonObject rows;
    // The snapshot's row counts become one JSON object, keyed as in the snapshot.
    for (auto it = snapshot.rows.cbegin(); it != snapshot.rows.cend(); ++it)
        rows.insert(it.key(), it.value());
    QJsonObject json {
        { QStringLiteral("kind"), kind == DatabaseKind::File ? kFile : kServer },
        { QStringLiteral("takenAt"), takenAt.toString(Qt::ISODate) },
        { QStringLiteral("verifiedAt"), verifiedAt.toString(Qt::ISODate) },
        { QStringLiteral("size"), size },
        { QStringLiteral("sha256"), QString::fromLatin1(sha256) },
        { QStringLiteral("schemaVersion"), snapshot.schemaVersion },
        { QStringLiteral("rows"), rows },
    };
    // The schema name is written only when set, as it is for the server kind.
    if (!schemaName.isEmpty())
        json.insert(QStringLiteral("schema"), schemaName);

    QSaveFile file(pathFor(backupPath));
    const bool opened = file.open(QIODevice::WriteOnly);
    // The record is as private as the backup it proves (it names its tables and
    // their sizes); the rename keeps the mode.
    if (opened)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // commit puts the new record in place only when opening and writing both worked; on failure an
    // older record at that path stays as it was.
    if (!opened || file.write(QJsonDocument(json).toJson()) < 0 || !file.commit())
        throw BackupError(QStringLiteral("无法写入备份的验证记录：%1").arg(file.errorString()));
}

std::optional<BackupRecord> BackupRecord::load(const QString &backupPath)
{
    QFile file(pathFor(backupPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that is not a JSON object yields an empty object; its kind is then empty and is
    // rejected below.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const QString kind = json.value(QStringLiteral("kind")).toString();
    if (kind != kFile && kind != kServer)
        return std::nullopt;

    BackupRecord record;
    record.kind = kind == kFile ? DatabaseKind::File : DatabaseKind::Server;
    record.takenAt =
            QDateTime::fromString(json.value(QStringLiteral("takenAt")).toString(), Qt::ISODate);
    record.verifiedAt =
            QDateTime::fromString(json.value(QStringLiteral("verifiedAt")).toString(), Qt::ISODate);
    // A missing size reads as -1, which fails the check below.
    record.size = json.value(QStringLiteral("size")).toInteger(-1);
    record.sha256 = json.value(QStringLiteral("sha256")).toString().toLatin1();
    record.schemaName = json.value(QStringLiteral("schema")).toString();
    record.snapshot.schemaVersion = json.value(QStringLiteral("schemaVersion")).toInt();
    const QJsonObject rows = json.value(QStringLiteral("rows")).toObject();
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        record.snapshot.rows.insert(it.key(), it.value().toInteger(-1));
    // A record is kept only with a non-negative size, 64 hex characters of checksum (SHA-256 is 32
    // bytes) and at least one row count.
    if (record.size < 0 || record.sha256.size() != 64 || record.snapshot.rows.isEmpty())
        return std::nullopt;
    return record;
}

QByteArray fileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole file through the device.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw BackupError(QStringLiteral("无法读取备份文件：%1").arg(path));
    // toHex gives 64 lowercase characters, the length load requires.
    return hash.result().toHex();
}

} // namespace vxr
