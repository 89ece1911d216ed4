#pragma once

#include "DbError.h"

#include <QElapsedTimer>

#include <utility>

namespace vxr {

class Database;

// Lock order. A posting that touches a member and articles takes the member's
// row first (MemberBalances::hold), then the articles' rows in the order of
// their keys (moveArticleCounters); a return holds the sale's row before the
// member's. Taken in one order everywhere, two tills wait for each other instead
// of deadlocking. What the engine still reports as a conflict (a deadlock, a
// serialization failure, SQLite busy or locked without having waited the busy
// timeout out) rolls the whole posting back, and retryOnConflict runs it again.

// What a failure says about other tills.
enum class Conflict {
    None, // any other failure: retrying would fail the same way
    Busy, // another till holds a lock (SQLite busy or locked, PostgreSQL lock timeout)
    Deadlock, // the engine broke a deadlock or a serialization failure by failing this one
};
Conflict conflictOf(const DbError &error);

// The message when the conflict stays after every retry.
QString conflictMessage();

// The bookkeeping of retryOnConflict: how many tries, how long, and whether
// this failure is worth another.
class ConflictRetry
{
public:
    static constexpr int Retries = 3;

    explicit ConflictRetry(const Database &db);
    // Called inside the handler of a DbError: returns after a short random pause
    // when the posting should run again; otherwise raises the error, a deadlock
    // in the program's own words.
    void afterFailure(const DbError &error);
    int attempts() const { return m_attempts; }

private:
    const Database &m_db;
    QElapsedTimer m_clock;
    int m_attempts = 1;
};

// Runs body, one whole posting with its own Transaction, and runs it again when
// it fails on a conflict with another till, up to Retries times. Inside an outer
// transaction nothing is retried: the owner of that transaction decides. Only a
// failure while waiting less than the busy timeout is retried, so a till that
// holds its lock long still ends in the "database busy" message, not later.
template<class Body>
auto retryOnConflict(const Database &db, Body &&body) -> decltype(body())
{
    ConflictRetry retry(db);
    for (;;) {
        try {
            return body();
        } catch (const DbError &error) {
            retry.afterFailure(error);
        }
    }
}

} // namespace vxr
