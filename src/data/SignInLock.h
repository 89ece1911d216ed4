#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vxr {

class Clock;
class Database;

// Wrong passwords in a row for one operator name (VxrSignIn). Kept in the
// database, so the count and the lock hold on every till; the lock ends by
// itself when its time has passed.
class SignInLock
{
public:
    static constexpr int Attempts = 5;
    static constexpr int LockMinutes = 5;

    SignInLock(const Database &db, const Clock &clock) : m_db(db), m_clock(clock) { }

    // When the name's lock ends; nothing when the name is not locked now.
    std::optional<QDateTime> lockedUntil(const QString &name) const;
    // Counts a wrong password. Returns the end of the lock when this one locks the
    // name (the count then starts again). Call inside the caller's transaction.
    std::optional<QDateTime> countFailure(const QString &name) const;
    // A right password: the count starts again.
    void clear(const QString &name) const;

    static QString lockedMessage(const QString &name, const QDateTime &until);

private:
    const Database &m_db;
    const Clock &m_clock;
};

} // namespace vxr
