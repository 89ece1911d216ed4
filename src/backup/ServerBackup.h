#pragma once

#include "Snapshot.h"

#include <QString>

namespace vxr {

class Database;
struct BackupRecord;

// The server kind's backup and restore, by PostgreSQL's own pg_dump and
// pg_restore. They are run with an argument list and reach the server the
// program's connection reached, as the same user (Database::clientAccess): the
// password, when there is one, goes to them in a private password file, so it
// is never on a command line. What they say when they fail is the detail of the
// program's own message.
namespace serverbackup {

struct Dump
{
    Snapshot snapshot;
    QString schemaName;
};

// Dumps the program's schema (the connection's current schema) into `target` in
// pg_dump's custom format. The dump and the returned snapshot share one
// exported snapshot, so they are of the same moment while the tills go on
// writing. Throws BackupError or DbError.
Dump dump(const Database &db, const QString &target);

// Proves a dump: pg_restore reads its table of contents, which must hold every
// table of the program in that schema, then reads every table's rows back out
// of it. Returns what it holds. Throws BackupError.
Snapshot inspect(const QString &file, const QString &schemaName);

// Restores a proven dump into the empty database the connection reaches, then
// checks the rows arrived. Refuses (Refusal) a database that has tables.
// Throws BackupError or DbError.
void restore(const Database &db, const QString &file, const BackupRecord &record);

QString notEmptyMessage();

} // namespace serverbackup
} // namespace vxr
