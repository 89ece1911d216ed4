#include "RetryOnConflict.h"

#include "Database.h"

#include <QRandomGenerator>
#include <QThread>

namespace vxr {

namespace {

// SQLite's primary result codes (the low byte of an extended code).
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

// Between tries: long enough for the other till to commit, short enough not
// to be noticed; random, so two tills that met once do not meet again.
constexpr int kShortestPauseMs = 20;
constexpr int kLongestPauseMs = 150;

} // namespace

Conflict conflictOf(const DbError &error)
{
    const QString &code = error.nativeCode();
    // PostgreSQL: deadlock_detected, serialization_failure, lock_not_available.
    if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return Conflict::Deadlock;
    if (code == QLatin1String("55P03"))
        return Conflict::Busy;
    bool ok = false;
    const int sqlite = code.toInt(&ok);
    if (ok && ((sqlite & 0xff) == kSqliteBusy || (sqlite & 0xff) == kSqliteLocked))
        return Conflict::Busy;
    return Conflict::None;
}

QString conflictMessage()
{
    return QStringLiteral("另一台收银机正在处理同一会员或商品，请稍后再试。");
}

ConflictRetry::ConflictRetry(const Database &db) : m_db(db)
{
    m_clock.start();
}

void ConflictRetry::afterFailure(const DbError &error)
{
    const Conflict conflict = conflictOf(error);
    if (conflict == Conflict::None || m_db.transactionDepth() > 0)
        throw;
    const bool waitedOut = m_clock.elapsed() >= m_db.settings().busyTimeoutMs;
    if (m_attempts > Retries || waitedOut) {
        if (conflict == Conflict::Deadlock)
            throw DbError(conflictMessage(), DbFault::Busy, error.detail(), error.nativeCode());
        throw;
    }
    ++m_attempts;
    QThread::msleep(QRandomGenerator::global()->bounded(kShortestPauseMs, kLongestPauseMs + 1));
}

} // namespace vxr
