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

// One operation the windows run, as a call of the program's own services. The
// i-th call works on the i-th member, product or barcode of a stride through the
// shop; the preparation of a call (the lines a posting pays) is not timed.
struct Operation
{
    std::string name;
    std::function<void(int i)> prepare; // may be empty
    std::function<void(int i)> call;
    // Run again with the values recorded, the statements would do other work
    // (a bill number taken already is not written again): no floor then.
    bool replayable = true;
};

// The operations timed two ways: through the services (ours) and, on SQLite, as
// the very statements those calls ran, recorded once and run again straight on
// the C API (the floor).
class Operations
{
public:
    explicit Operations(vxr::Database &db);
    ~Operations();

    // The benchmarks to register: name/ours and, on SQLite, name/floor.
    std::vector<std::pair<std::string, std::function<void(benchmark::State &)>>> benchmarks();
    // The names in the order the report lists them.
    static std::vector<std::string> names();
    // Each operation, for the round-trip count.
    const std::vector<Operation> &operations() const { return m_operations; }

private:
    vxr::Database &m_db;
    std::unique_ptr<SqliteFloor> m_floor;
    std::vector<Operation> m_operations;
};
