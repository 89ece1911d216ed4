#pragma once

#include <string>
#include <vector>

class DelayProxy;
class Operations;

// One operation's round trips to the server and its time on a near link and
// on one that delays each round trip.
struct RoundTripRow
{
    std::string name;
    long long roundTrips = 0;
    double nearMs = 0, farMs = 0;
};

// Runs each operation through the proxy: once to prepare its statements, once
// with no delay, once with delayMs per round trip (the trips counted there).
// Only the operations whose name contains filter (all when empty).
std::vector<RoundTripRow> measureRoundTrips(Operations &operations, DelayProxy &proxy, int delayMs,
                                            const std::string &filter = {});
void printRoundTrips(const std::vector<RoundTripRow> &rows, int delayMs);
