#pragma once

#include "UserError.h"

namespace vxr {

// A statement the database refused, or a connection that failed. The text is the
// database's own message; windows show it as it stands.
class DbError : public UserError
{
public:
    explicit DbError(const QString &message, QString nativeCode = {})
        : UserError(message), m_nativeCode(std::move(nativeCode))
    { }
    // The engine's own code of the failure (QSqlError::nativeErrorCode): SQLite's
    // extended result code as a number, PostgreSQL's SQLSTATE; empty when the
    // program raised it itself.
    const QString &nativeCode() const { return m_nativeCode; }

private:
    QString m_nativeCode;
};

} // namespace vxr
