#pragma once

#include "Snapshot.h"
#include "data/Dialect.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vxr {

// The proof that a backup was verified, kept beside it as "<backup>.verified":
// what the database held when the copy was taken, and the size and checksum of
// the file that passed. A backup without one, or whose bytes no longer match it,
// is not trusted.
struct BackupRecord
{
    DatabaseKind kind = DatabaseKind::File;
    QDateTime takenAt;
    QDateTime verifiedAt;
    qint64 size = 0;
    QByteArray sha256; // hex
    // The server kind: the schema the dump holds.
    QString schemaName;
    Snapshot snapshot;

    static QString pathFor(const QString &backupPath);
    // Written whole or not at all. Throws BackupError.
    void save(const QString &backupPath) const;
    // Nothing when there is no record or it cannot be read.
    static std::optional<BackupRecord> load(const QString &backupPath);
};

// The SHA-256 of a file, in hex. Throws BackupError when it cannot be read.
QByteArray fileSha256(const QString &path);

} // namespace vxr
