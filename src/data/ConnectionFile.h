#pragma once

#include "Database.h"

#include <QString>

#include <optional>

namespace vxr {

// The data folder's settings file: which kind of database the shop uses and,
// for the server kind, where the server is. Never a password.
namespace connectionfile {

// The file in the folder: VXR_Member.ini.
QString path(const QString &dataFolder);

// What the file says; nothing when there is no file or it names no kind.
std::optional<ConnectionSettings> load(const QString &dataFolder);

// Writes the server's address (the file kind keeps only its kind), readable by
// the owner alone. Raises Refusal when the file cannot be written.
void save(const QString &dataFolder, const ConnectionSettings &settings);

} // namespace connectionfile

// What the environment says about the connection. Each variable that is set
// wins over the settings file: VXR_DB_KIND the kind, VXR_DB_FILE the file, and
// libpq's PGHOST, PGPORT, PGDATABASE, PGUSER, PGSSLMODE and PGSERVICE the
// server's fields (left empty, so libpq reads them itself).
struct EnvironmentSettings
{
    std::optional<DatabaseKind> kind;
    QString file;
    bool host = false, port = false, database = false, user = false, sslMode = false;

    static EnvironmentSettings read();
    ConnectionSettings over(ConnectionSettings saved) const;
};

} // namespace vxr
