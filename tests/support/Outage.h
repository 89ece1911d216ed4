#pragma once

#include <QString>

namespace vxr {
class Database;
}

namespace vxr::test {

// The link of one server connection cut at the till's end, as when its cable is
// pulled: the till's next read or write fails at once; the server learns of it
// only when it next writes to the till or reads from it.
void cutLink(const Database &db);

// The shop's database going away for a moment and coming back, on the engine
// under test.
//
// PostgreSQL: a private cluster of this test process (restarting the cluster the
// other tests share would break them), which every connection opened while the
// outage lives reaches; it goes down as after a power cut (immediate shutdown) and starts
// again. SQLite: the file's folder as seen through a network share. While it is
// away every read, write, lock and open fails with an I/O error; once it is back,
// files opened before fail on (their handles went stale), files opened afresh
// work.
//
// Make it before the test's database: it decides where connections go.
class Outage
{
public:
    Outage();
    ~Outage();
    Outage(const Outage &) = delete;
    Outage &operator=(const Outage &) = delete;

    void begin();
    void end();
    // Away and back between two steps: a restart of the server.
    void blip();
    bool isServer() const { return !m_cluster.isEmpty(); }

private:
    void control(const QStringList &arguments);
    QString serverOptions() const;

    QString m_cluster; // the private cluster's folder (server kind)
    QString m_previousCluster;
    bool m_down = false;
};

} // namespace vxr::test
