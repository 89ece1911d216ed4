#pragma once

#include <QString>

#include <stdexcept>

namespace vxr {

// Something the operator is told about in a message box: the text is shown as it
// stands, the detail (when there is one) beside it for whoever looks into the
// fault. Handlers let these rise to their edge, where one guard shows them.
class UserError : public std::runtime_error
{
public:
    // what() carries both, for a log or a test's report.
    explicit UserError(const QString &message, const QString &detail = {})
        : std::runtime_error((detail.isEmpty() ? message : message + QStringLiteral(" / ") + detail)
                                     .toStdString()),
          m_message(message),
          m_detail(detail)
    { }
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

} // namespace vxr
