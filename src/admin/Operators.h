#pragma once

#include "data/FieldRefusal.h"

#include <QString>

#include <optional>

namespace vxr {

class Clock;
class Database;

// The signed-in operator as the login context keeps it: ID and group as text.
struct SignedInOperator
{
    QString id;
    QString group;
};

// A change typed into the operators list; what was not typed stays as it is.
struct OperatorEdit
{
    std::optional<QString> name; // stored cleaned as sign-in cleans it
    std::optional<QString> password; // as typed; stored as the hash sign-in verifies
    std::optional<QString> group; // "99" administrator or "1" salesperson
};

enum class OperatorField { Name, Password, Group };

using OperatorRefusal = FieldRefusal<OperatorField>;

// The Admin rows: sign-in, the operator's own name and password change, and the
// operators list of the settings. Passwords are kept only as Argon2id hashes.
class Operators
{
public:
    explicit Operators(const Database &db);

    // The first operator of that name (lowest ID) whose stored hash verifies the
    // password; nothing when none does. Throws DbError.
    std::optional<SignedInOperator> signIn(const QString &name, const QString &password) const;
    // Whether the default operator a new database may be made with still signs
    // in as the login window's hint says: admin with the password admin.
    // Throws DbError.
    bool defaultOperatorStands() const;
    // Sign-in at a till: refused while the name is locked, a wrong password
    // counts toward the lock (SignInLock), and every try is recorded in the
    // audit trail with the till's name. Raises Refusal with the lock's message
    // while the name is locked, also at the wrong password that locks it.
    // Throws DbError.
    std::optional<SignedInOperator> signInAt(const QString &name, const QString &password,
                                             const Clock &clock, const QString &till) const;

    // Renames the operator and stores a new hash of the password. Name and
    // password come in cleaned (trimmed, apostrophes replaced). Returns false
    // when no row has that ID. Throws DbError.
    bool changeOwn(qint64 adminId, const QString &name, const QString &password) const;

    // A new operator from the list: name and password required, a salesperson
    // unless the group says otherwise. The password is cleaned as sign-in cleans
    // what is typed there, so the operator signs in with it. Raises
    // OperatorRefusal (nothing written) or DbError. Returns the new Admin_ID.
    qint64 add(const OperatorEdit &edit) const;
    // Writes what was typed; an empty password leaves the password as it was.
    // The last administrator cannot become a salesperson.
    void change(qint64 adminId, const OperatorEdit &edit) const;

private:
    const Database &m_db;
};

} // namespace vxr
