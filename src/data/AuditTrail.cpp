/*
 * Builds the change text of an audit row and writes one VxrAudit row per record call, naming the
 * actor's operator, till, the kind and the target. AuditChanges gathers parts through chained
 * calls; record joins them and cuts each column to its width before inserting. When the actor
 * carries a clock the row's AuditDate comes from it; otherwise the statement leaves AuditDate out
 * and the database's own time is used.
 */
#include "AuditTrail.h"

#include "Clock.h"
#include "Database.h"
#include "Query.h"

#include <QDate>
#include <QDateTime>
#include <QSysInfo>

namespace vxr {

namespace audit {

QStringList kinds()
{
    return { SignIn,         SignInFailed,  Locked,        TillLocked,      TillUnlocked,
             MemberCreated,  MemberEdited,  MemberDeleted, ProductAdded,    ProductChanged,
             ProductDeleted, SettingsSaved, ListChanged,   OperatorChanged, PasswordChanged,
             Backup,         Restore,       Export,        TopUp,           Redemption,
             Return,         Reprint,       DrawerOpened };
}

} // namespace audit

namespace {

// The widest text a row keeps of each column; longer texts are cut, never refused:
// a change is never lost because its record would be long.
constexpr int kTargetChars = 100;
constexpr int kChangesChars = 2000;
constexpr int kNameChars = 20;
constexpr int kTillChars = 64;

} // namespace

QString Actor::thisTill()
{
    return QSysInfo::machineHostName();
}

QString AuditChanges::shown(const QVariant &value)
{
    // Null and invalid values both show as empty text, so a field going from null to an empty
    // string is not a change.
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // Other types use QVariant's text form, trimmed, so " 12" and "12" count as the same value.
    return value.toString().trimmed();
}

AuditChanges &AuditChanges::compare(const QString &field, const QVariant &before,
                                    const QVariant &after)
{
    const QString was = shown(before);
    const QString now = shown(after);
    // Values are compared as shown: two date-times that differ only below the second, or texts
    // that differ only in outer spaces, add nothing.
    if (was != now)
        m_parts << QStringLiteral("%1：%2 → %3").arg(field, was, now);
    return *this;
}

AuditChanges &AuditChanges::secret(const QString &field, bool changed)
{
    if (changed)
        m_parts << QStringLiteral("%1：已修改").arg(field);
    return *this;
}

AuditChanges &AuditChanges::note(const QString &field, const QVariant &value)
{
    // Added whether or not the value is set; a null value leaves the text after the colon empty.
    m_parts << QStringLiteral("%1：%2").arg(field, shown(value));
    return *this;
}

QString AuditChanges::text() const
{
    return m_parts.join(QStringLiteral("；"));
}

AuditTrail::AuditTrail(const Database &db) : m_db(db), m_actor(db.actor()) { }

AuditTrail::AuditTrail(const Database &db, Actor actor) : m_db(db), m_actor(std::move(actor)) { }

void AuditTrail::record(const QString &kind, const QString &target,
                        const AuditChanges &changes) const
{
    const bool timed = m_actor.clock != nullptr;
    Query q(m_db,
            timed ? QStringLiteral("INSERT INTO VxrAudit (AuditDate, AdminID, AdminName, Till, "
                                   "Kind, Target, Changes) VALUES (:at, :id, :name, :till, "
                                   ":kind, :target, :changes)")
                  : QStringLiteral("INSERT INTO VxrAudit (AdminID, AdminName, Till, Kind, "
                                   "Target, Changes) VALUES (:id, :name, :till, :kind, :target, "
                                   ":changes)"));
    if (timed)
        q.bindDateTime(QStringLiteral(":at"), m_actor.clock->now());
    q.bind(QStringLiteral(":id"), m_actor.adminId)
            .bind(QStringLiteral(":name"), m_actor.adminName.left(kNameChars))
            .bind(QStringLiteral(":till"), m_actor.till.left(kTillChars))
            .bind(QStringLiteral(":kind"), kind)
            .bind(QStringLiteral(":target"), target.trimmed().left(kTargetChars))
            .bind(QStringLiteral(":changes"), changes.text().left(kChangesChars))
            .exec();
}

} // namespace vxr
