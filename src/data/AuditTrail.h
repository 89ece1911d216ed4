#pragma once

#include "Actor.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vxr {

class Database;

// What the audit trail calls each kind of change: stored in the rows and offered
// by the log window's kind filter.
namespace audit {
inline const QString SignIn = QStringLiteral("登录");
inline const QString SignInFailed = QStringLiteral("登录失败");
inline const QString Locked = QStringLiteral("锁定");
// The till locked from the main window, and the sign-in that opens it again.
inline const QString TillLocked = QStringLiteral("锁屏");
inline const QString TillUnlocked = QStringLiteral("解锁");
inline const QString MemberCreated = QStringLiteral("新建会员卡");
inline const QString MemberEdited = QStringLiteral("修改会员");
inline const QString MemberDeleted = QStringLiteral("删除会员");
inline const QString ProductAdded = QStringLiteral("新增产品");
inline const QString ProductChanged = QStringLiteral("修改产品");
inline const QString ProductDeleted = QStringLiteral("删除产品");
inline const QString SettingsSaved = QStringLiteral("修改设置");
inline const QString ListChanged = QStringLiteral("修改列表");
inline const QString OperatorChanged = QStringLiteral("修改操作员");
inline const QString PasswordChanged = QStringLiteral("修改密码");
inline const QString Backup = QStringLiteral("备份");
inline const QString Restore = QStringLiteral("恢复");
inline const QString Export = QStringLiteral("导出");
inline const QString TopUp = QStringLiteral("充值");
inline const QString Redemption = QStringLiteral("兑分");
inline const QString Return = QStringLiteral("退货");
inline const QString Reprint = QStringLiteral("补打小票");
inline const QString DrawerOpened = QStringLiteral("开钱箱");

// Every kind, in the order the log window offers them.
QStringList kinds();
} // namespace audit

// The fields a change touched, as the trail shows them: "售价：100 → 120；名称：…".
// Fields that did not change are left out; a password is never shown, only that
// it changed.
class AuditChanges
{
public:
    // Adds the field when the values differ. Values are shown in their text form
    // (Money and numbers as the program writes them, dates as yyyy-MM-dd).
    AuditChanges &compare(const QString &field, const QVariant &before, const QVariant &after);
    AuditChanges &secret(const QString &field, bool changed);
    // A plain note: "128行", a file name.
    AuditChanges &note(const QString &field, const QVariant &value);

    bool isEmpty() const { return m_parts.isEmpty(); }
    QString text() const;

    static QString shown(const QVariant &value);

private:
    QStringList m_parts;
};

// The append-only record of who changed what (VxrAudit): written by the service
// that makes the change, inside the change's own transaction, so the record and
// the change are kept or lost together. The database refuses to update or delete
// a row.
class AuditTrail
{
public:
    // Names the operator and till the connection is signed in with.
    explicit AuditTrail(const Database &db);
    // Names someone else: the operator name typed at a sign-in.
    AuditTrail(const Database &db, Actor actor);

    // target: which row, in the shop's own terms (a card, a product code, a list
    // name). Throws DbError.
    void record(const QString &kind, const QString &target, const AuditChanges &changes = {}) const;

private:
    const Database &m_db;
    Actor m_actor;
};

} // namespace vxr
