/*
 * Runs a loopback TCP listener on a system-chosen port. A background thread accepts one client at
 * a time and relays bytes between it and a new connection to the target. Before forwarding, it
 * holds back the first client bytes after each server reply. m_stop, m_delayMs and m_roundTrips
 * are atomics shared between the caller's thread and the relay thread. Both loops check m_stop
 * each time their 100 ms poll wakes.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Tries each address getaddrinfo returns until a socket connects. Returns that descriptor, or -1
// when resolution fails or no address connects.
int connectTo(const QString &host, int port)
{
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toLocal8Bit().constData(), QByteArray::number(port).constData(), &hints,
                    &found)
        != 0)
        return -1;
    int s = -1;
    for (addrinfo *a = found; a && s < 0; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s >= 0 && connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            close(s);
            s = -1;
        }
    }
    freeaddrinfo(found);
    return s;
}

void noDelay(int s)
{
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool sendAll(int s, const char *data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the send fails instead, and the
        // caller ends the relay.
        const ssize_t sent = send(s, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

DelayProxy::DelayProxy(QString targetHost, int targetPort, int delayMs)
    : m_targetHost(std::move(targetHost)), m_targetPort(targetPort), m_delayMs(delayMs)
{
    // The zero port left in the address lets the system pick a free one, which getsockname reads
    // back. On any failure m_port stays 0 and no thread starts.
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(m_listener, reinterpret_cast<sockaddr *>(&a), size) != 0 || listen(m_listener, 8) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &size) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
}

DelayProxy::~DelayProxy()
{
    // Must be set before the join, since the thread only leaves its loops once it sees it.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    close(m_listener);
}

void DelayProxy::serve()
{
    while (!m_stop) {
        pollfd waiting { m_listener, POLLIN, 0 };
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = accept(m_listener, nullptr, nullptr);
        // relay runs on this thread, so a second client waits in the listen backlog until the
        // first one closes.
        if (client >= 0)
            relay(client);
    }
}

void DelayProxy::relay(int client)
{
    const int server = connectTo(m_targetHost, m_targetPort);
    if (server < 0) {
        close(client);
        return;
    }
    noDelay(client);
    noDelay(server);
    // The client's next bytes begin a round trip once the server has spoken.
    bool serverSpoke = true;
    char buffer[65536];
    while (!m_stop) {
        pollfd ends[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
        if (poll(ends, 2, 100) <= 0)
            continue;
        if (ends[0].revents) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            // Example: the client sends, the server answers, and the client sends again. That
            // second send counts one round trip and sleeps. More client chunks before the next
            // server reply pass undelayed.
            if (serverSpoke) {
                ++m_roundTrips;
                serverSpoke = false;
                std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs.load()));
            }
            if (!sendAll(server, buffer, n))
                break;
        }
        if (ends[1].revents) {
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
            // Zero or negative means the server closed or failed, which ends both directions.
            if (n <= 0)
                break;
            serverSpoke = true;
            if (!sendAll(client, buffer, n))
                break;
        }
    }
    close(client);
    close(server);
}
