// Which database the program uses: named in the status bar, changed in
// 【连接设置】 for the next start.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "data/Database.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "ui/TConnectForm.h"
#include "ui/TLoginForm.h"
#include "ui/TMain.h"

namespace vxr {

namespace {

void showDatabase(WindowRegistry &registry)
{
    const Database &db = registry.context().db;
    const QString where = db.describe();
    registry.mainWindow().showDatabase(db.settings().kind == DatabaseKind::Server
                                               ? QStringLiteral("服务器：%1").arg(where)
                                               : QStringLiteral("本机数据库"),
                                       where);
}

} // namespace

void registerConnectionWindows(WindowRegistry &registry)
{
    // Named once signed in: the connection is open then, and says where it went.
    QObject::connect(&registry.login(), &TLoginForm::signedIn, &registry.mainWindow(),
                     [&registry] { showDatabase(registry); });
    registry.mainWindow().addMenuCommand(
            QStringLiteral("MnuConnection"), QStringLiteral("【连接设置】"), [&registry] {
                AppContext &context = registry.context();
                if (!context.login.isAdministrator()) {
                    context.messages.info(texts::NotAdministrator);
                    return;
                }
                TConnectForm form(context.messages, registry.dataFolder(), context.db.settings(),
                                  context.db.describe(), EnvironmentSettings::read(),
                                  &registry.mainWindow());
                form.exec();
            });
}

} // namespace vxr
