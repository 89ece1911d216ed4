// The windows of the shop's administration: product catalogue, statistics,
// settings, password change and About.

#include "ShopHardware.h"
#include "WindowRegistry.h"
#include "admin/ui/TAboutUS.h"
#include "admin/ui/TFPro2.h"
#include "admin/ui/TFTongji.h"
#include "admin/ui/TModiPwdForm.h"
#include "admin/ui/TOptionForm.h"
#include "data/AppContext.h"
#include "ui/TMain.h"
#include "widgets/HandlerGuard.h"

namespace vxr {

// Only the settings window is kept by the registry for the whole run; the catalogue, statistics,
// password and About windows are built at each command and destroyed when exec returns.
void registerAdminWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    // keep hands back a reference to the window it now owns, so the Settings command can capture
    // it after this function returns.
    auto &settings = registry.keep(std::make_unique<TOptionForm>(context));
    registry.addWorkWindow(WorkWindow::Settings, &settings);

    TMain &main = registry.mainWindow();
    main.setCommand(MainCommand::Products, [&registry, &context] {
        bool mayOpen = false;
        // Run under guarded: if mayOpenCatalogue throws, the operator sees a message and mayOpen
        // stays false, so the catalogue does not open.
        guarded(context.messages, [&] { mayOpen = registry.mayOpenCatalogue(); });
        if (!mayOpen)
            return;
        TFPro2 catalogue(context, &registry.mainWindow());
        catalogue.setTagPrinting(
                [&context](QWidget *parent, const QList<TagProduct> &products, int current) {
                    openTagPrinting(context, parent, products, current);
                });
        catalogue.exec();
    });
    main.setCommand(MainCommand::Statistics, [&registry, &context] {
        TFTongji statistics(context, &registry.mainWindow());
        statistics.exec();
    });
    main.setCommand(MainCommand::Settings, [&registry, &settings] {
        if (!registry.mayOpenSettings())
            return;
        registry.CloseWorkWindows();
        settings.exec();
    });
    main.setCommand(MainCommand::ModiPwd, [&registry] {
        // The form gets two callbacks, one closing the work windows and one ending the program
        // with code 0.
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
