#pragma once

#include "Floor.h"

struct sqlite3;

namespace vxr {
class Database;
}

// The floor on a shop file: SQLite's C API, each statement prepared once,
// bound, stepped and reset.
class SqliteFloor final : public Floor
{
public:
    explicit SqliteFloor(const vxr::Database &db);

protected:
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    void exec(const QString &sql) override;

private:
    sqlite3 *m_db = nullptr;
};
