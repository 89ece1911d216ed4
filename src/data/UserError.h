#pragma once

#include <QString>

#include <stdexcept>

namespace vxr {

// Something the operator is told about in a message box: the text is shown as it
// stands. Handlers let these rise to their edge, where one guard shows them.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vxr
