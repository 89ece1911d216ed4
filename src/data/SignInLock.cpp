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
    if (!q.next())
        return std::nullopt;
    return q.dateTime(QStringLiteral("LockedUntil"));
}

std::optional<QDateTime> SignInLock::countFailure(const QString &name) const
{
    // One statement adds the row, one counts: two tills counting at once both count.
    Query(m_db,
          QStringLiteral("INSERT INTO VxrSignIn (AdminName, Failures) VALUES (:name, 0) "
                         "ON CONFLICT (AdminName) DO NOTHING"))
            .bind(QStringLiteral(":name"), name)
            .exec();
    Query(m_db,
          QStringLiteral("UPDATE VxrSignIn SET Failures = Failures + 1 WHERE AdminName = :name"))
            .bind(QStringLiteral(":name"), name)
            .exec();
    Query count(m_db, QStringLiteral("SELECT Failures FROM VxrSignIn WHERE AdminName = :name"));
    count.bind(QStringLiteral(":name"), name).exec();
    if (!count.next() || count.integer(QStringLiteral("Failures")) < Attempts)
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
    return QStringLiteral("操作员“%1”连续%2次密码错误，已锁定到%3，请到时再试！")
            .arg(name)
            .arg(Attempts)
            .arg(until.toString(QStringLiteral("HH:mm:ss")));
}

} // namespace vxr
