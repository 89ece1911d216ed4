// The windows of the shop's administration: password change and About.

#include "WindowRegistry.h"
#include "admin/ui/TAboutUS.h"
#include "admin/ui/TModiPwdForm.h"
#include "ui/TMain.h"

namespace vxr {

void registerAdminWindows(WindowRegistry &registry)
{
    TMain &main = registry.mainWindow();
    main.setCommand(MainCommand::ModiPwd, [&registry] {
        TModiPwdForm form(
                registry.context(), [&registry] { registry.CloseWorkWindows(); },
                [&registry] { registry.endProgram(0); }, &registry.mainWindow());
        form.exec();
    });
    main.setCommand(MainCommand::About, [&registry] {
        TAboutUS about(&registry.mainWindow());
        about.exec();
    });
}

} // namespace vxr
