#pragma once

#include "Floor.h"

struct pg_conn;

namespace vxr {
class Database;
}

// The floor on the server: libpq on the program's own connection, each text
// prepared once (PQprepare) and run with its values as text (PQexecPrepared);
// transaction control sent as it is (PQexec).
class ServerFloor final : public Floor
{
public:
    explicit ServerFloor(const vxr::Database &db);

protected:
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    void exec(const QString &sql) override;

private:
    pg_conn *m_connection = nullptr;
    int m_prepared = 0; // names the statements prepared so far
};
