/*
 * Counts wrong passwords per operator name in VxrSignIn rows and locks the name for LockMinutes
 * once Attempts tries are used. take counts a try before its password is checked; failed or clear
 * then settles it. lockedUntil and lockedMessage report a running lock. Every decision compares
 * stored times with the clock's current time.
 */
#include "SignInLock.h"

#include "Clock.h"
#include "Database.h"
#include "Query.h"

namespace vxr {

std::optional<QDateTime> SignInLock::lockedUntil(const QString &name) const
{
    Query q(m_db,
            QStringLiteral("SELECT LockedUntil FROM VxrSignIn WHERE AdminName = :name "
                           "AND LockedUntil > :now"));
    q.bind(QStringLiteral(":name"), name)
            .bindDateTime(QStringLiteral(":now"), m_clock.now())
            .exec();
    // A lock whose end is at or before now counts as no lock, so a lock lapses without any write.
    if (!q.next())
        return std::nullopt;
    return q.dateTime(QStringLiteral("LockedUntil"));
}

SignInLock::Try SignInLock::take(const QString &name) const
{
    // Makes sure the name has a row for the counting update to match; an existing row and its
    // count are left as they are.
    Query(m_db,
          QStringLiteral("INSERT INTO VxrSignIn (AdminName, Failures) VALUES (:name, 0) "
                         "ON CONFLICT (AdminName) DO NOTHING"))
            .bind(QStringLiteral(":name"), name)
            .exec();
    const QDateTime now = m_clock.now();
    // The count and its check are one statement: two tills taking the last try
    // at once wait for each other's row, and the second sees the first's count.
    Query take(m_db,
               QStringLiteral("UPDATE VxrSignIn SET Failures = Failures + 1 "
                              "WHERE AdminName = :name AND Failures < :attempts "
                              "AND (LockedUntil IS NULL OR LockedUntil <= :now) "
                              "RETURNING Failures"));
    take.bind(QStringLiteral(":name"), name)
            .bind(QStringLiteral(":attempts"), Attempts)
            .bindDateTime(QStringLiteral(":now"), now)
            .exec();
    Try attempt;
    // No row returned means the update matched nothing: a lock is still running, or the count
    // already reached Attempts. With Attempts 5, the fifth try turns Failures 4 into 5 and gets
    // number 5; a sixth finds 5 and falls through.
    if (take.next()) {
        attempt.number = int(take.integer(QStringLiteral("Failures")));
        return attempt;
    }
    attempt.lockedUntil = lockedUntil(name);
    if (!attempt.lockedUntil) {
        // Every try allowed is being checked right now: this one is beyond them.
        attempt.lockedUntil = now.addSecs(LockMinutes * 60);
        attempt.lockedNow = true;
        Query(m_db,
              QStringLiteral("UPDATE VxrSignIn SET LockedUntil = :until WHERE AdminName = :name"))
                .bindDateTime(QStringLiteral(":until"), *attempt.lockedUntil)
                .bind(QStringLiteral(":name"), name)
                .exec();
    }
    return attempt;
}

std::optional<QDateTime> SignInLock::failed(const QString &name, const Try &attempt) const
{
    // Only the try numbered Attempts locks; a try taken while locked has number 0 and never does.
    // Setting Failures back to 0 lets counting start afresh once the lock has passed.
    if (attempt.number < Attempts)
        return std::nullopt;
    const QDateTime until = m_clock.now().addSecs(LockMinutes * 60);
    Query(m_db,
          QStringLiteral("UPDATE VxrSignIn SET Failures = 0, LockedUntil = :until "
                         "WHERE AdminName = :name"))
            .bindDateTime(QStringLiteral(":until"), until)
            .bind(QStringLiteral(":name"), name)
            .exec();
    return until;
}

void SignInLock::clear(const QString &name) const
{
    Query(m_db, QStringLiteral("UPDATE VxrSignIn SET Failures = 0 WHERE AdminName = :name"))
            .bind(QStringLiteral(":name"), name)
            .exec();
}

QString SignInLock::lockedMessage(const QString &name, const QDateTime &until)
{
    // Fills in the name, the number of tries allowed and the lock's end as hours, minutes and
    // seconds.
    return QStringLiteral("操作员“%1”连续%2次密码错误，已锁定到%3，请到时再试！")
            .arg(name)
            .arg(Attempts)
            .arg(until.toString(QStringLiteral("HH:mm:ss")));
}

} // namespace vxr
