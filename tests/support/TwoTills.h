#pragma once

#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vxr::test {

// What became of one till's work: done (and committed, if it wrote), refused by
// a business rule with the rule's message, or failed in any other way (the
// database's error, anything else thrown) with its text.
struct TillOutcome
{
    enum class Kind { Committed, Refused, Failed };

    Kind kind = Kind::Committed;
    QString text;

    static TillOutcome committed() { return {}; }
    static TillOutcome refused(const QString &message) { return { Kind::Refused, message }; }
    static TillOutcome failed(const QString &text) { return { Kind::Failed, text }; }

    bool operator==(const TillOutcome &) const = default;
    bool operator<(const TillOutcome &other) const
    {
        return kind != other.kind ? kind < other.kind : text < other.text;
    }
};

// Readable in QCOMPARE's report.
char *toString(const TillOutcome &outcome);

// Runs the work and tells what became of it.
TillOutcome outcomeOf(const std::function<void()> &work);

// Sorted, committed first: for comparing where either till may be the one that wins.
QList<TillOutcome> sorted(QList<TillOutcome> outcomes);

// Two tills doing their work at the same moment, each on its own new connection
// to the test database in its own thread (till is 1 or 2). Both connections are
// open before either till starts; a barrier then lets the two go together.
// Returns the two outcomes, till 1 first.
QList<TillOutcome> onTwoTillsAtOnce(const TestDatabase &t,
                                    const std::function<void(const Database &db, int till)> &work);

// One till's work in a thread of its own, on its own new connection, started at
// once: for watching it wait while the test holds a lock on another connection.
class TillInThread
{
public:
    TillInThread(const TestDatabase &t, std::function<void(const Database &db)> work);
    // Waits for the work to end.
    ~TillInThread();
    TillInThread(const TillInThread &) = delete;
    TillInThread &operator=(const TillInThread &) = delete;

    // Waits until the work is stopped by a lock that another connection holds
    // (PostgreSQL: the server names the blocking sessions; SQLite: the connection
    // is in its busy handler). False when the work ended first, or when it was
    // not waiting by the deadline.
    bool waitsForLock(QDeadlineTimer deadline = QDeadlineTimer(10000));
    bool isFinished() const { return m_finished; }
    // Waits for the work to end and tells what became of it.
    TillOutcome outcome();

private:
    bool isBlocked();

    std::unique_ptr<Database> m_observer; // asks the server about the till's session
    std::atomic<qint64> m_backend { 0 }; // the till's PostgreSQL session, once open
    std::atomic<bool> m_waiting { false }; // SQLite: in the busy handler
    std::atomic<bool> m_finished { false };
    TillOutcome m_outcome;
    std::thread m_thread;
};

} // namespace vxr::test
