// Returns and reprints: the return window from the menu and from a sale chosen
// in the member query, a marked reprint of any sale's receipt from the member
// query, and of the operator's last sale by a key in the consumption windows.

#include "Reprints.h"
#include "ShopHardware.h"
#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "members/ui/TViewForm.h"
#include "returns/ui/TReturnForm.h"
#include "till/ReceiptLayout.h"
#include "till/ui/ReceiptPrinter.h"
#include "ui/TMain.h"
#include "widgets/HandlerGuard.h"

#include <QDialog>
#include <QKeySequence>
#include <QShortcut>

#include <memory>

namespace vxr {

namespace {

// The key of the consumption windows that prints the last receipt again.
constexpr auto kReprintKey = Qt::Key_F12;

} // namespace

void registerReturnWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    // One for the program, so a reprint from the query and one by key count as
    // presses of the same key.
    const auto reprints = std::make_shared<Reprints>(context);
    const auto openReturn = [&registry, &context](QWidget *parent, qint64 saleId) {
        TReturnForm form(context, parent);
        form.setPrintHook([](const ReceiptLayout &slip) { ReceiptPrinter().print(slip); });
        form.setCashDrawer(&tillCashDrawer(registry));
        if (saleId > 0)
            form.openSale(saleId);
        form.exec();
    };
    registry.mainWindow().addMenuCommand(
            QStringLiteral("MnuReturn"), QStringLiteral("【退货】"),
            [&registry, openReturn] { openReturn(&registry.mainWindow(), 0); });

    if (TViewForm *query = registry.find<TViewForm>()) {
        query->setReturnHandler([query, openReturn](qint64 saleId) { openReturn(query, saleId); });
        query->setReprintHandler([reprints](qint64 saleId) { reprints->reprint(saleId); });
    }

    for (QDialog *window : registry.consumptionWindows()) {
        auto *key = new QShortcut(QKeySequence(kReprintKey), window);
        key->setObjectName(QStringLiteral("ReprintLastReceipt"));
        QObject::connect(key, &QShortcut::activated, window, [&context, reprints] {
            guarded(context.messages, [&] {
                reprints->reprint(ReceiptLayout::lastSaleOf(context.db, context.login.adminId()));
            });
        });
    }
}

} // namespace vxr
