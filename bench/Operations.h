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
class Floor;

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

// The times of one operation's calls in microseconds: ours, and the floor's run
// of the very statements of each of ours (empty where there is none).
struct Timing
{
    std::string name;
    std::vector<double> ours;
    std::vector<double> floor;
};

// The operations timed two ways: through the services (ours) and as the very
// statements each call ran, run again straight on the engine's C interface (the
// floor). The two take turns call by call, so both read the same rows under
// the same load; a write's preparation is run for each side, untimed.
class Operations
{
public:
    explicit Operations(vxr::Database &db);
    ~Operations();

    // Times every operation whose name contains filter (all when empty): at
    // least minCalls calls and at least seconds of ours.
    std::vector<Timing> measure(double seconds, int minCalls, const std::string &filter);
    // The names in the order the report lists them.
    static std::vector<std::string> names();
    // Each operation, for the round-trip count.
    const std::vector<Operation> &operations() const { return m_operations; }

private:
    vxr::Database &m_db;
    std::unique_ptr<Floor> m_floor;
    std::vector<Operation> m_operations;
};
