/*
 * Runs till work concurrently, each on its own connection and thread, and reports what happened as
 * a TillOutcome. outcomeOf turns normal return or each exception kind into an outcome.
 * onTwoTillsAtOnce opens two connections and releases both tills through a latch together.
 * TillInThread runs one till in the background and, by polling, tells whether it is blocked on a
 * lock held elsewhere: on PostgreSQL through an observer connection, on SQLite through the wait
 * hook flag.
 */
#include "TwoTills.h"

#include "data/Query.h"
#include "data/Refusal.h"

#include <algorithm>
#include <array>
#include <exception>
#include <latch>

namespace vxr::test {

namespace {

// Connection names are per process; every till gets one of its own.
QString nextConnectionName(const char *what)
{
    // Atomic because tills ask for names from their own threads.
    static std::atomic<int> counter { 0 };
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(++counter);
}

QString kindName(TillOutcome::Kind kind)
{
    switch (kind) {
    case TillOutcome::Kind::Committed:
        return QStringLiteral("committed");
    case TillOutcome::Kind::Refused:
        return QStringLiteral("refused");
    case TillOutcome::Kind::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace

char *toString(const TillOutcome &outcome)
{
    // Prints only the kind when there is no text, or "kind: text" otherwise, for example "refused:
    // …".
    const QString text = outcome.text.isEmpty()
            ? kindName(outcome.kind)
            : QStringLiteral("%1: %2").arg(kindName(outcome.kind), outcome.text);
    return qstrdup(text.toUtf8().constData());
}

TillOutcome outcomeOf(const std::function<void()> &work)
{
    // Refusal is caught before UserError, so a refusal counts as refused even if it is also of a
    // later type. Anything else thrown counts as failed.
    try {
        work();
        return TillOutcome::committed();
    } catch (const Refusal &e) {
        return TillOutcome::refused(e.message());
    } catch (const UserError &e) {
        return TillOutcome::failed(e.message());
    } catch (const std::exception &e) {
        return TillOutcome::failed(QString::fromUtf8(e.what()));
    } catch (...) {
        return TillOutcome::failed(QStringLiteral("an exception of unknown type"));
    }
}

QList<TillOutcome> sorted(QList<TillOutcome> outcomes)
{
    // Uses TillOutcome's operator<: kind in enum order (Committed, Refused, Failed), then text.
    std::sort(outcomes.begin(), outcomes.end());
    return outcomes;
}

QList<TillOutcome> onTwoTillsAtOnce(const TestDatabase &t,
                                    const std::function<void(const Database &db, int till)> &work)
{
    // Each thread writes only its own slot. The slots are read only after both threads are joined.
    std::array<TillOutcome, 2> outcomes; // one slot per thread
    std::latch opened(2);
    auto till = [&](int number) {
        // A connection belongs to the thread that opened it.
        std::unique_ptr<Database> db;
        const TillOutcome open =
                outcomeOf([&] { db = t.connectAgain(nextConnectionName("till")); });
        // A till whose connection fails still counts down the latch, so the other till is not left
        // waiting at the barrier.
        if (open.kind != TillOutcome::Kind::Committed) {
            outcomes[number - 1] = open;
            opened.count_down();
            return;
        }
        opened.arrive_and_wait();
        outcomes[number - 1] = outcomeOf([&] { work(*db, number); });
    };
    std::thread first(till, 1);
    std::thread second(till, 2);
    first.join();
    second.join();
    return { outcomes[0], outcomes[1] };
}

TillInThread::TillInThread(const TestDatabase &t, std::function<void(const Database &db)> work)
{
    // Only PostgreSQL needs the observer. It is opened here, on the caller's thread, where
    // isBlocked will use it.
    if (t.settings().kind == DatabaseKind::Server)
        m_observer = t.connectAgain(nextConnectionName("observer"));
    m_thread = std::thread([this, &t, work = std::move(work)] {
        m_outcome = outcomeOf([&] {
            const std::unique_ptr<Database> db = t.connectAgain(nextConnectionName("till"));
            if (db->dialect().isSqlite()) {
                // SQLite's wait hook reports entering and leaving the busy handler through
                // m_waiting.
                db->setWaitHook([this](bool waiting) { m_waiting = waiting; });
            } else {
                Query pid(*db, QStringLiteral("select pg_backend_pid() as pid"));
                pid.exec();
                pid.next();
                // The session pid is stored before work starts. Until then m_backend stays 0 and
                // isBlocked returns false.
                m_backend = pid.integer(QStringLiteral("pid"));
            }
            work(*db);
        });
        // Set after m_outcome is written, so a caller that sees the till finished sees it as done.
        m_finished = true;
    });
}

TillInThread::~TillInThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TillInThread::isBlocked()
{
    if (!m_observer)
        return m_waiting;
    const qint64 backend = m_backend;
    if (backend == 0)
        return false;
    // Asks the server how many sessions block the till's session; any number above zero counts as
    // blocked.
    Query q(*m_observer, QStringLiteral("select cardinality(pg_blocking_pids(:pid)) as blockers"));
    q.bind(QStringLiteral(":pid"), backend).exec();
    return q.next() && q.integer(QStringLiteral("blockers")) > 0;
}

bool TillInThread::waitsForLock(QDeadlineTimer deadline)
{
    // Checks finished first, so work that ends without ever waiting gives false. Polls every 5 ms
    // until the deadline.
    for (;;) {
        if (m_finished)
            return false;
        if (isBlocked())
            return true;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TillOutcome TillInThread::outcome()
{
    // Joins first, so m_outcome is read only after the thread has written it.
    if (m_thread.joinable())
        m_thread.join();
    return m_outcome;
}

} // namespace vxr::test
