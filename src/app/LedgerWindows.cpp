// The ledger's windows: the liability report of stored value and points, and
// the shift report printed on the receipt printer.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "ledger/ui/TShiftReport.h"
#include "ledger/ui/TStoredValueReport.h"
#include "till/ui/ReceiptPrinter.h"
#include "ui/TMain.h"

namespace vxr {

void registerLedgerWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    TMain &main = registry.mainWindow();
    main.addMenuCommand(QStringLiteral("MnuStoredValueReport"), QStringLiteral("【储值报表】"),
                        [&registry, &context] {
                            // What the shop owes its members is for administrators.
                            if (!context.login.isAdministrator()) {
                                context.messages.info(texts::NotAdministrator);
                                return;
                            }
                            TStoredValueReport report(context, &registry.mainWindow());
                            report.exec();
                        });
    main.addMenuCommand(QStringLiteral("MnuShiftReport"), QStringLiteral("【交班报表】"),
                        [&registry, &context] {
                            TShiftReport report(context, &registry.mainWindow());
                            report.setPrintHook([](const ReceiptLayout &slip) {
                                ReceiptPrinter().print(slip);
                            });
                            report.exec();
                        });
}

} // namespace vxr
