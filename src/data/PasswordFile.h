#pragma once

#include "ServerAddress.h"

#include <QString>

namespace vxr {

// The user's libpq password file (PGPASSFILE, else ~/.pgpass), where libpq finds
// the server's password by itself: the program keeps it nowhere else.
namespace passwordfile {

QString path();

// Keeps the password for the address's host, port, database and user, replacing
// the line that held one before and keeping every other line. The file is the
// owner's alone (0600), as libpq demands. Raises Refusal when it cannot be
// written. The address's empty fields are libpq's defaults (as the connection
// used them); pass them filled in.
void store(const ServerAddress &address, const QString &password);

} // namespace passwordfile

} // namespace vxr
