#pragma once

#include <QString>

namespace vxr {

// Who is signed in at this till, for the whole run. Values are texts, compared and
// handed on as text; before the first assignment each holds its own name.
struct LoginContext
{
    QString MyAdminName = QStringLiteral("MyAdminName");
    QString MyAdminID = QStringLiteral("MyAdminID");
    QString MyAdminGroup = QStringLiteral("MyAdminGroup");
    QString MyUserID = QStringLiteral("MyUserID");
    QString MyDianMianID = QStringLiteral("店面ID");

    bool isAdministrator() const { return MyAdminGroup == QLatin1String("99"); }
    int adminId() const { return MyAdminID.trimmed().toInt(); }
};

} // namespace vxr
