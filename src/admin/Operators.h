#pragma once

#include <QString>

#include <optional>

namespace vxr {

class Database;

// The signed-in operator as the login context keeps it: ID and group as text.
struct SignedInOperator
{
    QString id;
    QString group;
};

// The Admin rows: sign-in and the operator's own name and password change.
// Names and passwords come in already cleaned (trimmed, apostrophes replaced).
class Operators
{
public:
    explicit Operators(const Database &db);

    // The first operator of that name (lowest ID) whose stored hash verifies the
    // password; nothing when none does. Throws DbError.
    std::optional<SignedInOperator> signIn(const QString &name, const QString &password) const;

    // Renames the operator and stores a new hash of the password. Returns false
    // when no row has that ID. Throws DbError.
    bool changeOwn(qint64 adminId, const QString &name, const QString &password) const;

private:
    const Database &m_db;
};

} // namespace vxr
