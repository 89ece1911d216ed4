#pragma once

#include "Snapshot.h"

#include <QString>

#include <functional>

namespace vxr {

class Database;

// The file kind's backup and restore, on SQLite's own interfaces: never a plain
// copy of a file that a till may be writing.
namespace filebackup {

// Copies the open database into `target` (an empty file) with SQLite's online
// backup interface, inside one read transaction that also takes the snapshot
// returned, so the copy and the snapshot are of the same moment while the tills
// go on writing. The copy is a single self-contained file. `progress` hears the
// per cent copied. Throws BackupError or DbError.
Snapshot copy(const Database &db, const QString &target, const std::function<void(int)> &progress);

// Opens a backup read-only and proves it: SQLite's integrity check, then its
// schema version and row counts. Throws BackupError when the file is damaged.
Snapshot inspect(const QString &file);

// What SQLite's quick check finds wrong with the database file, read-only; empty
// when it finds nothing.
QString damageOf(const QString &database);

// Puts the verified file `replacement` (in the same folder) in place of the
// database `live` in one rename, after keeping the current database as `keepAs`.
// Refuses (Refusal) while another program has the database open. A database too
// damaged to open is replaced all the same, and kept.
void replace(const QString &live, const QString &replacement, const QString &keepAs);

// The text of the refusal when the database is in use.
QString inUseMessage();

} // namespace filebackup
} // namespace vxr
