// vxr-bench: the hot paths of the program, through its own services, against the
// floor of the same statements run straight through SQLite's C API.
//
//   vxr-bench --generate DIR [--members N]     make a generated shop in DIR
//   vxr-bench --run DIR                        time the operations on it
//   vxr-bench --growth SMALL_DIR LARGE_DIR     the same operations on two sizes
//   vxr-bench --server --generate | --run      the same on PostgreSQL (libpq's settings)
//   vxr-bench --tiny                           a small shop, a quick run (the tests)
//   vxr-bench --server --round-trips --target HOST:PORT [--delay-ms N]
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

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace vxr;

namespace {

// Keeps the median of every benchmark by name.
class MedianReporter final : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred) {
                errors.push_back(run.benchmark_name() + ": " + run.error_message);
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            medians[name] = run.GetAdjustedRealTime(); // microseconds
        }
    }
    std::map<std::string, double> medians;
    std::vector<std::string> errors;
};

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

// Runs every operation on the shop; returns the medians (µs) by name.
MedianReporter measure(const QString &dir, bool server, int repetitions, double minTime)
{
    Database db(settingsFor(dir, server), QStringLiteral("bench"));
    db.open();
    Operations operations(db);
    for (const auto &[name, fn] : operations.benchmarks()) {
        benchmark::RegisterBenchmark(name.c_str(), fn)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true)
                ->MinTime(minTime)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    for (const std::string &error : reporter.errors)
        std::fprintf(stderr, "vxr-bench: %s\n", error.c_str());
    return reporter;
}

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

double find(const MedianReporter &r, const std::string &name)
{
    const auto it = r.medians.find(name);
    return it == r.medians.end() ? -1 : it->second;
}

void printTable(const MedianReporter &r, bool server = false)
{
    if (server) {
        // The floor is SQLite's C API; a server has none to compare with here.
        std::printf("\n| operation | PostgreSQL |\n|---|---:|\n");
        for (const std::string &name : Operations::names())
            std::printf("| %s | %s |\n", name.c_str(), qPrintable(time(find(r, name + "/ours"))));
        return;
    }
    std::printf("\n| operation | ours | SQLite C API | ratio |\n|---|---:|---:|---:|\n");
    for (const std::string &name : Operations::names()) {
        const double ours = find(r, name + "/ours");
        const double floor = find(r, name + "/floor");
        const QString ratio = ours > 0 && floor > 0
                ? QStringLiteral("%1×").arg(ours / floor, 0, 'f', 2)
                : QStringLiteral("-");
        std::printf("| %s | %s | %s | %s |\n", name.c_str(), qPrintable(time(ours)),
                    qPrintable(time(floor)), qPrintable(ratio));
    }
}

void printGrowth(const MedianReporter &small, const MedianReporter &large)
{
    std::printf(
            "\n| operation | small shop | large shop | large ÷ small |\n|---|---:|---:|---:|\n");
    for (const std::string &name : Operations::names()) {
        const double a = find(small, name + "/ours");
        const double b = find(large, name + "/ours");
        const QString ratio =
                a > 0 && b > 0 ? QStringLiteral("%1×").arg(b / a, 0, 'f', 2) : QStringLiteral("-");
        std::printf("| %s | %s | %s | %s |\n", name.c_str(), qPrintable(time(a)),
                    qPrintable(time(b)), qPrintable(ratio));
    }
}

// The operations on the server at target (TCP), through a proxy that delays
// each round trip; the database and user are libpq's (PGDATABASE, PGUSER).
int roundTrips(const QString &target, int delayMs)
{
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    DelayProxy proxy(target.left(colon), target.mid(colon + 1).toInt(), 0);
    if (colon <= 0 || proxy.port() == 0) {
        std::fprintf(stderr, "vxr-bench: no proxy to %s\n", qPrintable(target));
        return 1;
    }
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    settings.server.host = QStringLiteral("127.0.0.1");
    settings.server.port = proxy.port();
    Database db(settings, QStringLiteral("bench"));
    db.open();
    Operations operations(db);
    printRoundTrips(measureRoundTrips(operations, proxy, delayMs), delayMs);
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
    const QCommandLineOption repetitionsOption(QStringLiteral("repetitions"),
                                               QStringLiteral("Repetitions of each timing."),
                                               QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption tinyOption(QStringLiteral("tiny"),
                                        QStringLiteral("A small shop and a quick run."));
    const QCommandLineOption filterOption(QStringLiteral("filter"),
                                          QStringLiteral("Only the operations matching REGEX."),
                                          QStringLiteral("REGEX"));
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
                        repetitionsOption, tinyOption, filterOption, roundTripsOption, targetOption,
                        delayOption });
    parser.process(app);

    QByteArray filter = "--benchmark_filter=" + parser.value(filterOption).toUtf8();
    char arg0[] = "vxr-bench";
    char *benchArgs[] = { arg0, filter.data(), nullptr };
    int benchArgc = parser.isSet(filterOption) ? 2 : 1;
    benchmark::Initialize(&benchArgc, benchArgs);

    const bool server = parser.isSet(serverOption);
    const int repetitions = qMax(1, parser.value(repetitionsOption).toInt());
    try {
        if (parser.isSet(generateOption))
            return generate(parser.value(generateOption), server,
                            parser.value(membersOption).toInt());
        if (parser.isSet(roundTripsOption) && server)
            return roundTrips(parser.value(targetOption), parser.value(delayOption).toInt());
        if (parser.isSet(runOption)) {
            printTable(measure(parser.value(runOption), server, repetitions, 0.5), server);
            return 0;
        }
        if (parser.isSet(growthOption)) {
            const QStringList dirs = parser.value(growthOption).split(QLatin1Char(','));
            if (dirs.size() != 2)
                parser.showHelp(1);
            const MedianReporter small = measure(dirs[0], server, repetitions, 0.5);
            const MedianReporter large = measure(dirs[1], server, repetitions, 0.5);
            printGrowth(small, large);
            return 0;
        }
        if (parser.isSet(tinyOption)) {
            QTemporaryDir dir;
            if (generate(dir.path(), false, 2000) != 0)
                return 1;
            const MedianReporter r = measure(dir.path(), false, 1, 0.01);
            printTable(r);
            return r.errors.empty() && r.medians.size() >= Operations::names().size() ? 0 : 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vxr-bench: %s\n", e.what());
        return 1;
    }
    parser.showHelp(1);
}
