// The operation log: who changed what, for administrators.

#include "WindowRegistry.h"
#include "audit/ui/TAuditLogForm.h"
#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "ui/TMain.h"

namespace vxr {

// Adds the 【操作日志】 menu command; the log window is built anew at each press, modal over the main
// window.
void registerAuditWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    registry.mainWindow().addMenuCommand(QStringLiteral("MnuAuditLog"),
                                         QStringLiteral("【操作日志】"), [&registry, &context] {
                                             // Checked at each press, so it follows whoever is
                                             // signed in then; anyone else gets the
                                             // NotAdministrator message and no window.
                                             if (!context.login.isAdministrator()) {
                                                 context.messages.info(texts::NotAdministrator);
                                                 return;
                                             }
                                             TAuditLogForm log(context, &registry.mainWindow());
                                             log.exec();
                                         });
}

} // namespace vxr
