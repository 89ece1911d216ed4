#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A TCP proxy on 127.0.0.1 that stands for a slow link to the server: each time
// the client speaks again after the server answered (a round trip), what it
// sends waits delayMs before it goes on. It counts those round trips. One
// client connection at a time is all the benchmark needs; later ones are served
// as they come, one after another.
class DelayProxy
{
public:
    DelayProxy(QString targetHost, int targetPort, int delayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // The port it listens on; 0 when it could not listen.
    int port() const { return m_port; }
    long long roundTrips() const { return m_roundTrips.load(); }
    void setDelay(int delayMs) { m_delayMs.store(delayMs); }

private:
    void serve();
    void relay(int client);

    QString m_targetHost;
    int m_targetPort;
    std::atomic<int> m_delayMs;
    std::atomic<long long> m_roundTrips { 0 };
    std::atomic<bool> m_stop { false };
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};
