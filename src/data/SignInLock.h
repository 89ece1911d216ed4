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

    // One try at the name's password, taken before the password is checked.
    struct Try
    {
        int number = 0; // 1 to Attempts; 0 when the name is locked
        std::optional<QDateTime> lockedUntil; // set when the name is locked
        bool lockedNow = false; // this try locked it
    };
    // Counts the try as a failure in one atomic update, so that of tries sent at
    // once for one name no more than Attempts are checked: a try beyond them
    // finds the name locked, and locks it when no lock is set yet (its five are
    // still being checked). Call inside the caller's transaction; commit it
    // before the password is checked, so no other till waits for the check.
    Try take(const QString &name) const;
    // The try's password was wrong: the try stays counted. Returns the end of
    // the lock when this was the last try allowed (the count then starts again).
    // Call inside the caller's transaction.
    std::optional<QDateTime> failed(const QString &name, const Try &attempt) const;
    // A right password: the count starts again.
    void clear(const QString &name) const;

    static QString lockedMessage(const QString &name, const QDateTime &until);

private:
    const Database &m_db;
    const Clock &m_clock;
};

} // namespace vxr
