#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QString>

namespace vxr {

// Where the program's one connection goes. The file kind is an SQLite file (by
// default VXR_Member.vxr in the current directory); the server kind is PostgreSQL,
// reached through libpq's own settings (PGHOST, PGDATABASE, PGUSER, the service
// file, ~/.pgpass or PGPASSWORD), so no password passes through the program.
struct ConnectionSettings
{
    DatabaseKind kind = DatabaseKind::File;
    QString filePath = QStringLiteral("VXR_Member.vxr");
    // Only vxr-initdb sets this: open() then makes a new, empty file.
    bool createFile = false;

    // The installation's choice: VXR_DB_KIND=server selects the server kind,
    // VXR_DB_FILE names another file.
    static ConnectionSettings fromEnvironment();
};

// The one database connection of the program.
class Database
{
public:
    explicit Database(ConnectionSettings settings, QString connectionName = QStringLiteral("vxr"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or reopens) the connection; throws DbError when it cannot. A missing
    // database file is an error and is never created.
    void open();
    void close();
    bool isOpen() const;

    QSqlDatabase connection() const;
    const Dialect &dialect() const { return m_dialect; }
    const ConnectionSettings &settings() const { return m_settings; }
    void setSettings(const ConnectionSettings &settings);

    // How many Transaction guards are open on this connection.
    int transactionDepth() const { return m_transactionDepth; }
    void setTransactionDepth(int depth) const { m_transactionDepth = depth; }

private:
    ConnectionSettings m_settings;
    QString m_name;
    Dialect m_dialect;
    mutable int m_transactionDepth = 0;
};

} // namespace vxr
