// vxr-bench: the hot paths of the program, through its own services, against the
// floor of the same statements run straight through the engine's C interface
// (SQLite's, or libpq on the server kind).
//
//   vxr-bench --generate DIR [--members N]     make a generated shop in DIR
//   vxr-bench --run DIR                        time the operations on it
//   vxr-bench --growth SMALL_DIR LARGE_DIR     the same operations on two sizes
//   vxr-bench --server --generate | --run      the same on PostgreSQL (libpq's settings)
//   vxr-bench [--server] --tiny                a small shop, a quick run (the tests)
//   [--calls N] [--seconds S] [--filter TEXT]  calls and time of each operation at the
//                                              least; only the operations named so
//   vxr-bench --server --round-trips --target HOST:PORT [--delay-ms N] [--filter TEXT]
//                                              round trips of each operation, and its
//                                              time with N ms (20) added to each

#include "DelayProxy.h"
#include "Operations.h"
#include "RoundTrips.h"
#include "ShopGenerator.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

using namespace vxr;

namespace {

// The median and the middle half of a list of times.
struct Summary
{
    // -1 marks an empty list, which time and spread print as "-".
    double median = -1;
    double low = -1; // 25th percentile
    double high = -1; // 75th percentile
};

// Takes the list by value because it sorts it. Each quantile is the element at the rounded index q
// × (n − 1): with 15 times the median is index 7, the low index lround(3.5) = 4 and the high index
// lround(10.5) = 11.
Summary summarise(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    const auto at = [&times](double q) {
        return times[size_t(std::lround(q * double(times.size() - 1)))];
    };
    return { at(0.5), at(0.25), at(0.75) };
}

using Results = std::map<std::string, std::pair<Summary, Summary>>; // ours, floor

// On the server kind dir is not used and the other settings keep their defaults.
ConnectionSettings settingsFor(const QString &dir, bool server)
{
    ConnectionSettings settings;
    if (server) {
        settings.kind = DatabaseKind::Server;
    } else {
        settings.filePath = QDir(dir).filePath(QStringLiteral("VXR_Member.vxr"));
    }
    return settings;
}

// A file shop refuses an existing file, so generating never adds to an old shop; createFile is set
// only for the file kind. The time printed covers both the schema and the rows.
int generate(const QString &dir, bool server, int members)
{
    ConnectionSettings settings = settingsFor(dir, server);
    if (!server) {
        QDir().mkpath(dir);
        if (QFileInfo::exists(settings.filePath)) {
            std::fprintf(stderr, "vxr-bench: %s exists already\n", qPrintable(settings.filePath));
            return 1;
        }
        settings.createFile = true;
    }
    Database db(settings, QStringLiteral("generate"));
    db.open();
    QElapsedTimer clock;
    clock.start();
    schema::create(db, { QStringLiteral("admin"), hashPassword(QStringLiteral("admin")) });
    ShopSize size;
    size.members = members;
    generateShop(db, size);
    db.close();
    std::printf(
            "generated %d members, %d products, %d barcodes, %d sales with %d lines in %.1f s\n",
            size.members, size.products(), size.barcodes(), size.sales(),
            size.sales() * size.linesPerSale(), double(clock.elapsed()) / 1000.0);
    return 0;
}

// Runs every operation on the shop, ours and the floor in turns.
Results measure(const QString &dir, bool server, double seconds, int minCalls,
                const std::string &filter)
{
    Database db(settingsFor(dir, server), QStringLiteral("bench"));
    db.open();
    Operations operations(db);
    Results results;
    // One entry per timing name: the program's times and the floor's, each summarised.
    for (const Timing &t : operations.measure(seconds, minCalls, filter))
        results[t.name] = { summarise(t.ours), summarise(t.floor) };
    return results;
}

// Microseconds to text: 12345 gives "12.3 ms", 1234 gives "1.23 ms", 123.4 gives "123.4 µs", and a
// negative value "-".
QString time(double micros)
{
    if (micros < 0)
        return QStringLiteral("-");
    if (micros >= 10000)
        return QStringLiteral("%1 ms").arg(micros / 1000, 0, 'f', 1);
    if (micros >= 1000)
        return QStringLiteral("%1 ms").arg(micros / 1000, 0, 'f', 2);
    return QStringLiteral("%1 µs").arg(micros, 0, 'f', 1);
}

QString spread(const Summary &s)
{
    // The median alone is tested because summarise sets all three together.
    if (s.median < 0)
        return QStringLiteral("-");
    return time(s.low) + QStringLiteral(" – ") + time(s.high);
}

void printTable(const Results &r, bool server)
{
    std::printf("\n| operation | ours, median | ours, middle half | %s, median | %s, middle half | "
                "ratio |\n|---|---:|---:|---:|---:|---:|\n",
                server ? "libpq" : "SQLite C API", server ? "libpq" : "C API");
    // Rows follow the order of Operations::names; names the filter left out have no result and are
    // skipped.
    for (const std::string &name : Operations::names()) {
        const auto found = r.find(name);
        if (found == r.end())
            continue;
        const auto &[ours, floor] = found->second;
        // E.g. a median of 300 µs against a floor of 200 µs gives 1.50×; a missing side gives "-".
        const QString ratio = ours.median > 0 && floor.median > 0
                ? QStringLiteral("%1×").arg(ours.median / floor.median, 0, 'f', 2)
                : QStringLiteral("-");
        std::printf("| %s | %s | %s | %s | %s | %s |\n", name.c_str(),
                    qPrintable(time(ours.median)), qPrintable(spread(ours)),
                    qPrintable(time(floor.median)), qPrintable(spread(floor)), qPrintable(ratio));
    }
}

void printGrowth(const Results &small, const Results &large)
{
    std::printf(
            "\n| operation | small shop | large shop | large ÷ small |\n|---|---:|---:|---:|\n");
    for (const std::string &name : Operations::names()) {
        const auto a = small.find(name), b = large.find(name);
        if (a == small.end() || b == large.end())
            continue;
        // Only the program's own medians are compared, not the floor's.
        const double x = a->second.first.median, y = b->second.first.median;
        const QString ratio =
                x > 0 && y > 0 ? QStringLiteral("%1×").arg(y / x, 0, 'f', 2) : QStringLiteral("-");
        std::printf("| %s | %s | %s | %s |\n", name.c_str(), qPrintable(time(x)),
                    qPrintable(time(y)), qPrintable(ratio));
    }
}

// The operations on the server at target (TCP), through a proxy that delays
// each round trip; the database and user are libpq's (PGDATABASE, PGUSER).
int roundTrips(const QString &target, int delayMs, const std::string &filter)
{
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    // The proxy starts with no delay; measureRoundTrips runs its passes with and without delayMs.
    // Without a colon the port parses as 0 and the check below reports it.
    DelayProxy proxy(target.left(colon), target.mid(colon + 1).toInt(), 0);
    if (colon <= 0 || proxy.port() == 0) {
        std::fprintf(stderr, "vxr-bench: no proxy to %s\n", qPrintable(target));
        return 1;
    }
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    // The database connects to the proxy's local port, so every round trip to the server passes
    // through it.
    settings.server.host = QStringLiteral("127.0.0.1");
    settings.server.port = proxy.port();
    Database db(settings, QStringLiteral("bench"));
    db.open();
    Operations operations(db);
    printRoundTrips(measureRoundTrips(operations, proxy, delayMs, filter), delayMs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Timings of the program's hot paths."));
    parser.addHelpOption();
    const QCommandLineOption generateOption(QStringLiteral("generate"),
                                            QStringLiteral("Make a generated shop in DIR."),
                                            QStringLiteral("DIR"));
    const QCommandLineOption runOption(QStringLiteral("run"),
                                       QStringLiteral("Time the operations on the shop in DIR."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption growthOption(
            QStringLiteral("growth"),
            QStringLiteral("Time the operations on two shops: SMALL_DIR,LARGE_DIR."),
            QStringLiteral("SMALL_DIR,LARGE_DIR"));
    const QCommandLineOption membersOption(QStringLiteral("members"),
                                           QStringLiteral("Members of a generated shop."),
                                           QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("PostgreSQL through libpq's settings."));
    const QCommandLineOption callsOption(QStringLiteral("calls"),
                                         QStringLiteral("Calls of each operation at least."),
                                         QStringLiteral("N"), QStringLiteral("15"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds of each operation at least."),
                                           QStringLiteral("S"), QStringLiteral("2"));
    const QCommandLineOption tinyOption(QStringLiteral("tiny"),
                                        QStringLiteral("A small shop and a quick run."));
    const QCommandLineOption filterOption(
            QStringLiteral("filter"), QStringLiteral("Only the operations whose name has TEXT."),
            QStringLiteral("TEXT"));
    const QCommandLineOption roundTripsOption(
            QStringLiteral("round-trips"),
            QStringLiteral("Round trips of each operation through a delaying proxy (--server)."));
    const QCommandLineOption targetOption(QStringLiteral("target"),
                                          QStringLiteral("The server's TCP address for "
                                                         "--round-trips."),
                                          QStringLiteral("HOST:PORT"),
                                          QStringLiteral("127.0.0.1:5432"));
    const QCommandLineOption delayOption(QStringLiteral("delay-ms"),
                                         QStringLiteral("Delay of each round trip."),
                                         QStringLiteral("N"), QStringLiteral("20"));
    parser.addOptions({ generateOption, runOption, growthOption, membersOption, serverOption,
                        callsOption, secondsOption, tinyOption, filterOption, roundTripsOption,
                        targetOption, delayOption });
    parser.process(app);

    const std::string filter = parser.value(filterOption).toStdString();
    const bool server = parser.isSet(serverOption);
    // Bad or too small values are clamped: calls at least 1, seconds not below 0.
    const int calls = qMax(1, parser.value(callsOption).toInt());
    const double seconds = qMax(0.0, parser.value(secondsOption).toDouble());
    try {
        // The order of checks sets precedence: --generate wins, --round-trips counts only with
        // --server, then --run, --growth and --tiny.
        if (parser.isSet(generateOption))
            return generate(parser.value(generateOption), server,
                            parser.value(membersOption).toInt());
        if (parser.isSet(roundTripsOption) && server)
            return roundTrips(parser.value(targetOption), parser.value(delayOption).toInt(),
                              filter);
        if (parser.isSet(runOption)) {
            printTable(measure(parser.value(runOption), server, seconds, calls, filter), server);
            return 0;
        }
        if (parser.isSet(growthOption)) {
            const QStringList dirs = parser.value(growthOption).split(QLatin1Char(','));
            // showHelp ends the process with exit code 1.
            if (dirs.size() != 2)
                parser.showHelp(1);
            // Both shops are measured with the same options, one after the other.
            const Results small = measure(dirs[0], server, seconds, calls, filter);
            const Results large = measure(dirs[1], server, seconds, calls, filter);
            printGrowth(small, large);
            return 0;
        }
        if (parser.isSet(tinyOption)) {
            // On the server kind the shop goes into libpq's database, which must be empty.
            QTemporaryDir dir;
            // A 2000-member shop in a temporary directory that is deleted when dir goes out of
            // scope; timed with no minimum time and 3 calls each.
            if (generate(dir.path(), server, 2000) != 0)
                return 1;
            const Results r = measure(dir.path(), server, 0, 3, filter);
            printTable(r, server);
            // Every operation ran, and all but the bill number (whose statements
            // would do other work again) ran their floor too.
            size_t floors = 0;
            for (const auto &[name, timings] : r)
                floors += timings.second.median >= 0 ? 1 : 0;
            // Exit code 0 only if every operation produced a result and at most one has no floor.
            return r.size() == Operations::names().size() && floors + 1 >= r.size() ? 0 : 1;
        }
    } catch (const std::exception &e) {
        // Any failure from the database, the floors or the generator ends the run with exit code
        // 1.
        std::fprintf(stderr, "vxr-bench: %s\n", e.what());
        return 1;
    }
    // No mode was given, so the help is shown and the process exits with code 1.
    parser.showHelp(1);
}
