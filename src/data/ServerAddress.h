#pragma once

#include <QString>

namespace vxr {

// Where the shop's server is, as kept in the data folder's settings file. An
// empty field (port 0) is left to libpq, which then takes it from its own
// environment (PGHOST, PGPORT, PGDATABASE, PGUSER) or service file. The
// password is never part of it: libpq reads it from the user's password file.
struct ServerAddress
{
    QString host; // a name, an address, or a Unix socket's folder
    int port = 0;
    QString database;
    QString user;
    // TLS with the server's certificate checked against the shop's own
    // certificate authority (libpq's sslmode=verify-full).
    bool encrypted = false;

    bool isEmpty() const
    {
        return host.isEmpty() && port == 0 && database.isEmpty() && user.isEmpty() && !encrypted;
    }
    // For the status bar: "till1@db.shop.lan:5432/vexaro", with libpq's defaults
    // where a field is left to it.
    QString describe() const;
};

} // namespace vxr
