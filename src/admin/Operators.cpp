#include "Operators.h"

#include "data/InputChecks.h"
#include "data/PasswordHash.h"
#include "data/Query.h"

namespace vxr {

Operators::Operators(const Database &db) : m_db(db) { }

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

bool Operators::changeOwn(qint64 adminId, const QString &name, const QString &password) const
{
    const QString stored = storableText(name, 20, QStringLiteral("操作员"));
    const QString hash = hashPassword(password);
    Query q(m_db,
            QStringLiteral("update Admin set Admin_Name = :name, Admin_Pwd = :pwd "
                           "where Admin_ID = :id"));
    q.bind(QStringLiteral(":name"), stored)
            .bind(QStringLiteral(":pwd"), hash)
            .bind(QStringLiteral(":id"), adminId)
            .exec();
    return q.rowsAffected() > 0;
}

} // namespace vxr
