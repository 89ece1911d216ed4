/*
 * Checks and stores the operator rows of the Admin table, and checks sign-ins against the salted
 * password hashes kept there. signIn looks at every row of a name until one hash verifies.
 * signInAt wraps signIn in SignInLock and uses two transactions around it: the first counts the
 * try and records any lock, the second clears or advances the lock and records the result. The
 * slow hash check runs between them, outside any transaction. add and change pass every typed
 * value through checkedName, checkedPasswordHash and checkedGroup before a transaction opens. Each
 * write commits together with its audit record.
 */
#include "Operators.h"

#include "data/AuditTrail.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/OperatorNames.h"
#include "data/PasswordHash.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/SignInLock.h"
#include "data/Transaction.h"

#include <QStringList>

namespace vxr {

namespace {

// The widest name and password the sign-in window lets an operator type.
constexpr int kNameChars = operatornames::MaxCharacters;
constexpr int kPasswordChars = 20;

// Stored in the form sign-in compares what is typed in, so the operator signs
// in with the name as it was typed here.
QString checkedName(const QString &typed)
{
    // The name is cleaned first, so a name that holds only spaces becomes empty and is refused
    // here as missing, not as too long.
    const QString name = operatornames::cleaned(typed);
    if (name.isEmpty())
        throw OperatorRefusal(QStringLiteral("操作员不能为空！"), OperatorField::Name);
    // storableText's own refusal is rethrown as an OperatorRefusal for the Name field, so the grid
    // can point at the name cell.
    try {
        return storableText(name, kNameChars, QStringLiteral("操作员"));
    } catch (const Refusal &refusal) {
        throw OperatorRefusal(refusal.message(), OperatorField::Name);
    }
}

// Sign-in trims what is typed and replaces apostrophes before it verifies, so
// the hash is made of the password in that form.
QString checkedPasswordHash(const QString &typed)
{
    // cleanTyped gives the same form that sign-in verifies, so the stored hash matches what the
    // operator types later.
    const QString password = cleanTyped(typed);
    if (password.isEmpty())
        throw OperatorRefusal(QStringLiteral("密码不能为空！"), OperatorField::Password);
    try {
        // Only the check is wanted here: the returned text is dropped, and the hash is made of the
        // cleaned password.
        storableText(password, kPasswordChars, QStringLiteral("密码"));
    } catch (const Refusal &refusal) {
        throw OperatorRefusal(refusal.message(), OperatorField::Password);
    }
    return hashPassword(password);
}

// Surrounding spaces are trimmed, so " 99 " is accepted, while "099" or "2" is refused; the text
// is then turned into 99 or 1.
int checkedGroup(const QString &typed)
{
    const QString group = typed.trimmed();
    if (group != QLatin1String("99") && group != QLatin1String("1"))
        throw OperatorRefusal(QStringLiteral("权限只能是99（管理员）或1（销售员）！"),
                              OperatorField::Group);
    return group.toInt();
}

} // namespace

Operators::Operators(const Database &db) : m_db(db) { }

// A name may match several rows; the rows are read in Admin_ID order, so when two of them verify,
// the lower ID signs in.
std::optional<SignedInOperator> Operators::signIn(const QString &name,
                                                  const QString &password) const
{
    // Hashes are salted, so the password cannot be part of the lookup: every row
    // of that name is tried in turn.
    Query q(m_db,
            QStringLiteral("select Admin_ID, Admin_Pwd, Admin_Group from Admin "
                           "where Admin_Name = :name order by Admin_ID"));
    q.bind(QStringLiteral(":name"), name).exec();
    while (q.next()) {
        if (verifyPassword(q.text(QStringLiteral("Admin_Pwd")), password))
            return SignedInOperator { q.text(QStringLiteral("Admin_ID")),
                                      q.text(QStringLiteral("Admin_Group")) };
    }
    return std::nullopt;
}

bool Operators::defaultOperatorStands() const
{
    // Neither a try nor a failure: nothing is counted or recorded.
    return signIn(QStringLiteral("admin"), QStringLiteral("admin")).has_value();
}

std::optional<SignedInOperator> Operators::signInAt(const QString &name, const QString &password,
                                                    const Clock &clock, const QString &till) const
{
    const SignInLock lock(m_db, clock);
    // Builds an audit trail that names the acting operator. ID 0 stands for no operator, as for a
    // refused or failed try.
    const auto typedBy = [&](qint64 adminId) {
        return AuditTrail(m_db, Actor { adminId, name, till, &clock });
    };
    SignInLock::Try attempt;
    {
        // The try is counted before the password is checked, and the lock
        // looked at in the same statement: wrong passwords sent at once from
        // many tills are checked no more often than the lock allows.
        Transaction tx(m_db);
        // take counts this try against the name. A set lockedUntil means the name is locked and
        // this try is refused.
        attempt = lock.take(name);
        if (attempt.lockedUntil) {
            // lockedNow means that this very try set the lock, so the lock is recorded before the
            // failed sign-in.
            if (attempt.lockedNow)
                typedBy(0).record(
                        audit::Locked, name,
                        AuditChanges().note(QStringLiteral("锁定到"), *attempt.lockedUntil));
            typedBy(0).record(audit::SignInFailed, name,
                              AuditChanges().note(QStringLiteral("锁定到"), *attempt.lockedUntil));
        }
        // The block ends, and commits, before the throw below, so the counted try and its records
        // stay even though the sign-in is refused.
        tx.commit();
    }
    if (attempt.lockedUntil)
        throw Refusal(SignInLock::lockedMessage(name, *attempt.lockedUntil));
    // The hash is verified outside a transaction: it takes a while, and no
    // other till should wait for it.
    const std::optional<SignedInOperator> found = signIn(name, password);
    std::optional<QDateTime> lockedNow;
    Transaction tx(m_db);
    if (found) {
        // Only a verified password clears the name's count of failed tries.
        lock.clear(name);
        typedBy(found->id.toLongLong()).record(audit::SignIn, name);
    } else {
        typedBy(0).record(audit::SignInFailed, name);
        // failed is given the counted try and returns a time only when this failure sets the lock;
        // the time is then recorded and thrown below.
        lockedNow = lock.failed(name, attempt);
        if (lockedNow)
            typedBy(0).record(audit::Locked, name,
                              AuditChanges().note(QStringLiteral("锁定到"), *lockedNow));
    }
    // Committed before the lock refusal is thrown, so the failure, the lock and their records are
    // kept.
    tx.commit();
    if (lockedNow)
        throw Refusal(SignInLock::lockedMessage(name, *lockedNow));
    return found;
}

// Unlike add, nothing here refuses an empty name or password. The name is still cleaned and its
// length checked, and both are hashed or checked before the transaction opens.
bool Operators::changeOwn(qint64 adminId, const QString &name, const QString &password) const
{
    const QString stored =
            storableText(operatornames::cleaned(name), kNameChars, QStringLiteral("操作员"));
    const QString hash = hashPassword(password);
    Transaction tx(m_db);
    // The old name is read for the audit record. A missing row returns false without a commit.
    Query was(m_db, QStringLiteral("select Admin_Name from Admin where Admin_ID = :id"));
    was.bind(QStringLiteral(":id"), adminId).exec();
    if (!was.next())
        return false;
    const QString oldName = was.text(QStringLiteral("Admin_Name"));
    Query q(m_db,
            QStringLiteral("update Admin set Admin_Name = :name, Admin_Pwd = :pwd "
                           "where Admin_ID = :id"));
    q.bind(QStringLiteral(":name"), stored)
            .bind(QStringLiteral(":pwd"), hash)
            .bind(QStringLiteral(":id"), adminId)
            .exec();
    if (q.rowsAffected() == 0)
        return false;
    // The password goes into the record through secret() with true, since it is always replaced
    // here.
    AuditTrail(m_db).record(audit::PasswordChanged, oldName,
                            AuditChanges()
                                    .compare(QStringLiteral("操作员"), oldName, stored)
                                    .secret(QStringLiteral("密码"), true));
    tx.commit();
    return true;
}

qint64 Operators::add(const OperatorEdit &edit) const
{
    const QString name = checkedName(edit.name.value_or(QString()));
    const QString hash = checkedPasswordHash(edit.password.value_or(QString()));
    // A group that was not typed makes a salesperson (1).
    const int group = edit.group ? checkedGroup(*edit.group) : 1;
    Transaction tx(m_db);
    Query q(m_db,
            QStringLiteral("INSERT INTO Admin (Admin_Name, Admin_Pwd, Admin_Group) "
                           "VALUES (:name, :pwd, :grp) RETURNING Admin_ID"));
    q.bind(QStringLiteral(":name"), name)
            .bind(QStringLiteral(":pwd"), hash)
            .bind(QStringLiteral(":grp"), group)
            .exec();
    // The insert returns the new key through RETURNING. When no row comes back, the DbError leaves
    // the transaction uncommitted.
    if (!q.next())
        throw DbError(QStringLiteral("没有得到新操作员的编号。"));
    const qint64 id = q.integer(QStringLiteral("Admin_ID"));
    AuditTrail(m_db).record(audit::OperatorChanged, name,
                            AuditChanges()
                                    .compare(QStringLiteral("操作员"), QString(), name)
                                    .secret(QStringLiteral("密码"), true)
                                    .compare(QStringLiteral("权限"), QString(), group));
    tx.commit();
    return id;
}

// Only the typed fields go into the SET list, so fields that were not typed keep their stored
// values.
void Operators::change(qint64 adminId, const OperatorEdit &edit) const
{
    QStringList assignments;
    QString name, hash;
    int group = 0;
    if (edit.name) {
        name = checkedName(*edit.name);
        assignments << QStringLiteral("Admin_Name = :name");
    }
    // A blank password is treated as not typed: no hash is made and the stored password stays.
    if (edit.password && !edit.password->trimmed().isEmpty()) {
        hash = checkedPasswordHash(*edit.password);
        assignments << QStringLiteral("Admin_Pwd = :pwd");
    }
    if (edit.group) {
        group = checkedGroup(*edit.group);
        assignments << QStringLiteral("Admin_Group = :grp");
    }
    // Nothing typed means no transaction, no update and no audit record.
    if (assignments.isEmpty())
        return;

    Transaction tx(m_db);
    Query was(m_db,
              QStringLiteral("select Admin_Name, Admin_Group from Admin where Admin_ID = :id"));
    was.bind(QStringLiteral(":id"), adminId).exec();
    if (!was.next())
        throw Refusal(QStringLiteral("这个操作员已经不存在，修改没有保存。"));
    const QString oldName = was.text(QStringLiteral("Admin_Name"));
    const QString oldGroup = was.text(QStringLiteral("Admin_Group"));
    // The SET text is built only from the fixed assignment strings above. Typed values reach the
    // database only through the binds.
    Query q(m_db,
            QStringLiteral("UPDATE Admin SET %1 WHERE Admin_ID = :id")
                    .arg(assignments.join(QStringLiteral(", "))));
    if (edit.name)
        q.bind(QStringLiteral(":name"), name);
    // hash is non-empty exactly when the password assignment was added, so each bind matches a
    // placeholder in the statement.
    if (!hash.isEmpty())
        q.bind(QStringLiteral(":pwd"), hash);
    if (edit.group)
        q.bind(QStringLiteral(":grp"), group);
    q.bind(QStringLiteral(":id"), adminId).exec();
    if (q.rowsAffected() == 0)
        throw Refusal(QStringLiteral("这个操作员已经不存在，修改没有保存。"));
    // Without an administrator nobody could open the settings again.
    Query admins(m_db, QStringLiteral("select count(*) as n from Admin where Admin_Group = 99"));
    admins.exec();
    if (!admins.next() || admins.integer(QStringLiteral("n")) == 0)
        throw OperatorRefusal(QStringLiteral("至少要保留一个管理员（权限99）！"),
                              OperatorField::Group);
    // Fields that were not typed are compared with their old values, so the record shows only what
    // changed.
    AuditTrail(m_db).record(
            audit::OperatorChanged, oldName,
            AuditChanges()
                    .compare(QStringLiteral("操作员"), oldName, edit.name ? name : oldName)
                    .secret(QStringLiteral("密码"), !hash.isEmpty())
                    .compare(QStringLiteral("权限"), oldGroup,
                             edit.group ? QString::number(group) : oldGroup));
    tx.commit();
}

} // namespace vxr
