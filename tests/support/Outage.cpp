/*
 * Makes the shop database go away for either engine. For SQLite it installs a wrapping VFS as the
 * process default. Its file methods fail with I/O errors while g_away is set, and for good on
 * handles opened under an older g_generation, so bumping the generation makes earlier handles
 * stale. For PostgreSQL an Outage points VXR_TEST_PG at a private cluster started once per
 * process, and begin, end and blip stop, start or restart it with pg_ctl. cutLink instead breaks
 * one connection's socket.
 */
#include "Outage.h"

#include "TestDatabase.h"
#include "data/Database.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxr::test {

namespace {

// ---- SQLite: a file layer over the real one that can lose its files -------------

std::atomic<bool> g_away { false };
// Bumped by the file-engine constructor and by end(). Each ShareFile keeps the value current when
// it opened.
std::atomic<int> g_generation { 0 };
// The VFS that was the default before installShare; every passed-through call goes to it.
sqlite3_vfs *g_real = nullptr;

// Sits at the start of the block SQLite allocates per open file, with the real VFS's file
// structure right after it. base must come first so SQLite's sqlite3_file pointer can be cast to
// ShareFile.
struct ShareFile
{
    sqlite3_file base;
    sqlite3_file *real;
    int generation;
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<ShareFile *>(file)->real;
}

const sqlite3_io_methods *methodsOf(sqlite3_file *file)
{
    return realOf(file)->pMethods;
}

bool unreachable(sqlite3_file *file)
{
    // A file is cut off while the outage lasts, and afterwards whenever it was opened under an
    // older generation.
    return g_away || reinterpret_cast<ShareFile *>(file)->generation != g_generation;
}

// Close does not check reachability, and neither do unlock, file control, sector size, device
// characteristics, shm barrier, shm unmap or unfetch. This lets SQLite release a stale handle and
// its locks.
int shareClose(sqlite3_file *file)
{
    return methodsOf(file)->xClose(realOf(file));
}

int shareRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    // Each guarded method answers with the extended I/O error code SQLite defines for that
    // operation.
    if (unreachable(file))
        return SQLITE_IOERR_READ;
    return methodsOf(file)->xRead(realOf(file), buffer, amount, offset);
}

int shareWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (unreachable(file))
        return SQLITE_IOERR_WRITE;
    return methodsOf(file)->xWrite(realOf(file), buffer, amount, offset);
}

int shareTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (unreachable(file))
        return SQLITE_IOERR_TRUNCATE;
    return methodsOf(file)->xTruncate(realOf(file), size);
}

int shareSync(sqlite3_file *file, int flags)
{
    if (unreachable(file))
        return SQLITE_IOERR_FSYNC;
    return methodsOf(file)->xSync(realOf(file), flags);
}

int shareFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    if (unreachable(file))
        return SQLITE_IOERR_FSTAT;
    return methodsOf(file)->xFileSize(realOf(file), size);
}

int shareLock(sqlite3_file *file, int level)
{
    if (unreachable(file))
        return SQLITE_IOERR_LOCK;
    return methodsOf(file)->xLock(realOf(file), level);
}

int shareUnlock(sqlite3_file *file, int level)
{
    return methodsOf(file)->xUnlock(realOf(file), level);
}

int shareCheckReservedLock(sqlite3_file *file, int *reserved)
{
    if (unreachable(file))
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    return methodsOf(file)->xCheckReservedLock(realOf(file), reserved);
}

int shareFileControl(sqlite3_file *file, int op, void *argument)
{
    return methodsOf(file)->xFileControl(realOf(file), op, argument);
}

int shareSectorSize(sqlite3_file *file)
{
    return methodsOf(file)->xSectorSize(realOf(file));
}

int shareDeviceCharacteristics(sqlite3_file *file)
{
    return methodsOf(file)->xDeviceCharacteristics(realOf(file));
}

int shareShmMap(sqlite3_file *file, int page, int pageSize, int extend, void volatile **memory)
{
    if (unreachable(file))
        return SQLITE_IOERR_SHMMAP;
    return methodsOf(file)->xShmMap(realOf(file), page, pageSize, extend, memory);
}

int shareShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    // Releasing shared-memory locks still goes through while unreachable; only new lock requests
    // fail.
    if (unreachable(file) && !(flags & SQLITE_SHM_UNLOCK))
        return SQLITE_IOERR_SHMLOCK;
    return methodsOf(file)->xShmLock(realOf(file), offset, n, flags);
}

void shareShmBarrier(sqlite3_file *file)
{
    methodsOf(file)->xShmBarrier(realOf(file));
}

int shareShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return methodsOf(file)->xShmUnmap(realOf(file), deleteFlag);
}

int shareFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pages)
{
    if (unreachable(file)) {
        *pages = nullptr; // no mapping: SQLite reads, and the read fails
        return SQLITE_OK;
    }
    return methodsOf(file)->xFetch(realOf(file), offset, amount, pages);
}

int shareUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pages)
{
    return methodsOf(file)->xUnfetch(realOf(file), offset, pages);
}

// Version 3 of the table, which includes the shared-memory and memory-map entries, in the field
// order of sqlite3_io_methods.
const sqlite3_io_methods kShareMethods = {
    3,
    shareClose,
    shareRead,
    shareWrite,
    shareTruncate,
    shareSync,
    shareFileSize,
    shareLock,
    shareUnlock,
    shareCheckReservedLock,
    shareFileControl,
    shareSectorSize,
    shareDeviceCharacteristics,
    shareShmMap,
    shareShmLock,
    shareShmBarrier,
    shareShmUnmap,
    shareFetch,
    shareUnfetch,
};

int shareOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // pMethods is cleared before anything can fail, so SQLite will not call xClose on a file whose
    // open failed. real points just past the ShareFile, into the space szOsFile reserved.
    auto *share = reinterpret_cast<ShareFile *>(file);
    share->base.pMethods = nullptr;
    share->real = reinterpret_cast<sqlite3_file *>(share + 1);
    share->generation = g_generation;
    // While away, opens are refused before the real VFS is touched.
    if (g_away)
        return SQLITE_CANTOPEN;
    const int rc = g_real->xOpen(g_real, name, share->real, flags, outFlags);
    if (rc == SQLITE_OK)
        share->base.pMethods = &kShareMethods;
    return rc;
}

int shareDelete(sqlite3_vfs *, const char *name, int syncDirectory)
{
    if (g_away)
        return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDirectory);
}

int shareAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    // While away, every file is reported absent, with success, as a vanished share looks to an
    // existence check.
    if (g_away) {
        *result = 0;
        return SQLITE_OK;
    }
    return g_real->xAccess(g_real, name, flags, result);
}

int shareFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

int shareRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_real->xRandomness(g_real, size, out);
}

int shareSleep(sqlite3_vfs *, int microseconds)
{
    return g_real->xSleep(g_real, microseconds);
}

int shareCurrentTime(sqlite3_vfs *, double *now)
{
    return g_real->xCurrentTime(g_real, now);
}

int shareLastError(sqlite3_vfs *, int size, char *out)
{
    return g_real->xGetLastError(g_real, size, out);
}

int shareCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return g_real->xCurrentTimeInt64(g_real, now);
}

// Made the default file layer once per process, before the first file opens.
void installShare()
{
    // The static initialiser builds the VFS once. szOsFile adds the real file's size so shareOpen
    // can place the real file after the ShareFile. Version 2 covers xCurrentTimeInt64.
    static sqlite3_vfs share = [] {
        g_real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs vfs {};
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(ShareFile)) + g_real->szOsFile;
        vfs.mxPathname = g_real->mxPathname;
        vfs.zName = "vxr-share";
        vfs.xOpen = shareOpen;
        vfs.xDelete = shareDelete;
        vfs.xAccess = shareAccess;
        vfs.xFullPathname = shareFullPathname;
        vfs.xRandomness = shareRandomness;
        vfs.xSleep = shareSleep;
        vfs.xCurrentTime = shareCurrentTime;
        vfs.xGetLastError = shareLastError;
        vfs.xCurrentTimeInt64 = shareCurrentTimeInt64;
        return vfs;
    }();
    // Registered as default only when it is not already, so later Outages do not register it
    // again. Connections opened earlier keep the VFS they were opened with.
    if (sqlite3_vfs_find(nullptr) != &share)
        sqlite3_vfs_register(&share, 1);
}

// ---- PostgreSQL: a cluster of our own -------------------------------------------

QString serverBinaries()
{
    // Chooses the highest numbered version folder. Names are compared as integers, so 16 sorts
    // after 9. With no folders the result is empty.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? QString()
                              : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes. A timeout, crash or non-zero exit ends the whole test process with
    // the command line and its stderr; success returns the trimmed stdout.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
               process.readAllStandardError().constData());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// One private cluster per test process, made at the first outage and removed
// when the process ends: making one costs seconds.
struct PrivateCluster
{
    // Empty until the first server-side Outage starts the cluster. As a function-local static, its
    // destructor runs at process exit and stops the cluster through the same script.
    QString folder;
    ~PrivateCluster()
    {
        if (!folder.isEmpty())
            std::system(QStringLiteral("'%1/scripts/start-postgres' --stop '%2'")
                                .arg(QStringLiteral(VXR_SOURCE_DIR), folder)
                                .toLocal8Bit()
                                .constData());
    }
};

} // namespace

void cutLink(const Database &db)
{
    // Only a connection with a server handle is touched. Shutting down both directions without
    // closing keeps the descriptor valid for libpq while its next reads and writes fail.
    if (auto *server = static_cast<PGconn *>(db.serverHandle()))
        ::shutdown(PQsocket(server), SHUT_RDWR);
}

Outage::Outage()
{
    // For the file engine this only installs the VFS and starts a new generation, so handles
    // opened before this Outage count as stale. m_cluster stays empty, which is what isServer
    // checks.
    if (engineUnderTest() == DatabaseKind::File) {
        installShare();
        g_away = false;
        ++g_generation;
        return;
    }
    // The test command asked for PostgreSQL: the shared cluster must be there,
    // and this test's own is made the same way.
    if (!preparePostgresEnvironment())
        qFatal("PostgreSQL was asked for (VXR_TEST_ENGINE=pg) but VXR_TEST_PG names no cluster");
    // Static so the one cluster outlives each Outage and is reused by every later server-side test
    // in the process.
    static PrivateCluster cluster;
    // Saved so the destructor can send later tests back to the cluster in use before.
    m_previousCluster = qEnvironmentVariable("VXR_TEST_PG");
    if (cluster.folder.isEmpty()) {
        cluster.folder = run(QStringLiteral(VXR_SOURCE_DIR "/scripts/start-postgres"), {});
        // m_cluster must be set before control, whose -D path and serverOptions' socket folder
        // both come from it.
        m_cluster = cluster.folder;
        // The shared cluster answers a commit before its WAL is written, which a
        // power cut loses; this one keeps what it confirmed, as a shop's server
        // does.
        control({ QStringLiteral("restart"), QStringLiteral("-m"), QStringLiteral("fast"),
                  QStringLiteral("-o"), serverOptions() });
    }
    m_cluster = cluster.folder;
    // Connections opened after this reach the private cluster. preparePostgresEnvironment runs
    // again to take up the changed variable.
    qputenv("VXR_TEST_PG", m_cluster.toLocal8Bit());
    preparePostgresEnvironment();
}

QString Outage::serverOptions() const
{
    // An empty listen_addresses gives no TCP listener; -k puts the Unix socket in the cluster
    // folder. fsync stays off as set here.
    return QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c max_connections=50")
            .arg(m_cluster);
}

Outage::~Outage()
{
    // For the file engine the destructor only clears g_away; the generation is not bumped.
    if (!isServer()) {
        g_away = false;
        return;
    }
    // Up again for whatever comes next in this process.
    if (m_down)
        end();
    // Restores the saved variable and reapplies the environment, so later tests go back to the
    // earlier cluster.
    qputenv("VXR_TEST_PG", m_previousCluster.toLocal8Bit());
    preparePostgresEnvironment();
}

void Outage::control(const QStringList &arguments)
{
    const QString pgCtl = serverBinaries() + QStringLiteral("/pg_ctl");
    const QStringList common = { QStringLiteral("-D"), m_cluster + QStringLiteral("/data"),
                                 QStringLiteral("-w") };
    // The cluster belongs to the user postgres when the tests run as root.
    if (geteuid() == 0)
        run(QStringLiteral("runuser"),
            QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                          pgCtl }
                    + arguments + common);
    else
        run(pgCtl, arguments + common);
}

void Outage::begin()
{
    if (!isServer()) {
        g_away = true;
        return;
    }
    // Immediate mode stops without a checkpoint, like a power cut. m_down is set only after pg_ctl
    // succeeded, because run ends the process on failure.
    control({ QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate") });
    m_down = true;
}

void Outage::end()
{
    if (!isServer()) {
        g_away = false;
        ++g_generation;
        return;
    }
    m_down = false;
    // Starts with the same options the constructor's restart used, logging to server.log in the
    // cluster folder. The -w added by control makes pg_ctl wait until the start completes.
    control({ QStringLiteral("start"), QStringLiteral("-l"),
              m_cluster + QStringLiteral("/server.log"), QStringLiteral("-o"), serverOptions() });
}

void Outage::blip()
{
    // For SQLite a blip is begin then end at once. Files opened before it go stale through the new
    // generation, while new opens work.
    if (!isServer()) {
        begin();
        end();
        return;
    }
    // An immediate restart drops every open connection without a checkpoint. m_down is never set,
    // so the destructor has nothing to bring back.
    control({ QStringLiteral("restart"), QStringLiteral("-m"), QStringLiteral("immediate") });
}

} // namespace vxr::test
