#pragma once

#include <QString>

#include <stdexcept>

namespace vxr {

// A statement the database refused, or a connection that failed. The text is the
// database's own message; windows show it as it stands.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vxr
