/*
 * For each operation matching filter, counts the round trips one call makes through the delaying
 * proxy. It times a call without and with the delay, then prints the rows as a Markdown table.
 */
#include "RoundTrips.h"

#include "DelayProxy.h"
#include "Operations.h"

#include <QElapsedTimer>

#include <cstdio>

std::vector<RoundTripRow> measureRoundTrips(Operations &operations, DelayProxy &proxy, int delayMs,
                                            const std::string &filter)
{
    std::vector<RoundTripRow> rows;
    for (const Operation &operation : operations.operations()) {
        if (!filter.empty() && operation.name.find(filter) == std::string::npos)
            continue;
        RoundTripRow row;
        row.name = operation.name;
        // The preparation runs at zero delay, so only the call is slowed and counted. Returns the
        // round trips counted during the call.
        const auto once = [&](int i, int delay, double *ms) {
            proxy.setDelay(0);
            if (operation.prepare)
                operation.prepare(i);
            proxy.setDelay(delay);
            const long long before = proxy.roundTrips();
            QElapsedTimer clock;
            clock.start();
            operation.call(i);
            *ms = double(clock.nsecsElapsed()) / 1e6;
            return proxy.roundTrips() - before;
        };
        double warmUp = 0;
        // A warm-up call whose time and count are discarded.
        once(0, 0, &warmUp);
        once(1, 0, &row.nearMs);
        // Uses a different i from the earlier calls, so each call finds another row.
        row.roundTrips = once(2, delayMs, &row.farMs);
        // Reset so that calls after this one pass undelayed.
        proxy.setDelay(0);
        rows.push_back(row);
    }
    return rows;
}

void printRoundTrips(const std::vector<RoundTripRow> &rows, int delayMs)
{
    std::printf(
            "\n| operation | round trips | near | %d ms per round trip |\n|---|---:|---:|---:|\n",
            delayMs);
    for (const RoundTripRow &row : rows)
        std::printf("| %s | %lld | %.1f ms | %.1f ms |\n", row.name.c_str(), row.roundTrips,
                    row.nearMs, row.farMs);
}
