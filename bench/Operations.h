#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vxr {
class Database;
}
class SqliteFloor;

// One operation the windows run, timed through the program's own services
// (ours) and, on SQLite, as the same statements through the C API (floor).
struct Operation
{
    std::string name;
    std::function<void(benchmark::State &)> ours;
    std::function<void(benchmark::State &)> floor; // empty on PostgreSQL
};

class Operations
{
public:
    explicit Operations(vxr::Database &db);
    ~Operations();

    const std::vector<Operation> &all() const { return m_operations; }
    // The names in the order the report lists them.
    static std::vector<std::string> names();

private:
    vxr::Database &m_db;
    std::unique_ptr<SqliteFloor> m_floor;
    std::vector<Operation> m_operations;
    qint64 m_members = 0;
    qint64 m_products = 0;
};
