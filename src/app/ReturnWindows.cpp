// Returns and reprints: the return window from the menu and from a sale chosen
// in the member query, a marked reprint of any sale's receipt from the member
// query, and of the operator's last sale by a key in the consumption windows.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "members/ui/TViewForm.h"
#include "returns/ui/TReturnForm.h"
#include "till/ReceiptLayout.h"
#include "till/ui/ReceiptPrinter.h"
#include "ui/TMain.h"
#include "widgets/HandlerGuard.h"

#include <QDialog>
#include <QKeySequence>
#include <QShortcut>

#include <exception>

namespace vxr {

namespace {

// The key of the consumption windows that prints the last receipt again.
constexpr auto kReprintKey = Qt::Key_F12;

void reprint(AppContext &context, qint64 saleId)
{
    if (saleId == 0) {
        context.messages.info(QStringLiteral("还没有可以重印的小票。"));
        return;
    }
    guarded(context.messages, [&] {
        const ReceiptLayout copy =
                ReceiptLayout::reprintOfSale(context.db, context.settings, saleId,
                                             context.settings.PrintBig == 2, context.clock.now());
        try {
            ReceiptPrinter().print(copy);
        } catch (const std::exception &) {
            context.messages.info(texts::PrintError);
        }
    });
}

} // namespace

void registerReturnWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    const auto openReturn = [&context](QWidget *parent, qint64 saleId) {
        TReturnForm form(context, parent);
        form.setPrintHook([](const ReceiptLayout &slip) { ReceiptPrinter().print(slip); });
        if (saleId > 0)
            form.openSale(saleId);
        form.exec();
    };
    registry.mainWindow().addMenuCommand(
            QStringLiteral("MnuReturn"), QStringLiteral("【退货】"),
            [&registry, openReturn] { openReturn(&registry.mainWindow(), 0); });

    if (TViewForm *query = registry.find<TViewForm>()) {
        query->setReturnHandler([query, openReturn](qint64 saleId) { openReturn(query, saleId); });
        query->setReprintHandler([&context](qint64 saleId) { reprint(context, saleId); });
    }

    for (QDialog *window : registry.consumptionWindows()) {
        auto *key = new QShortcut(QKeySequence(kReprintKey), window);
        key->setObjectName(QStringLiteral("ReprintLastReceipt"));
        QObject::connect(key, &QShortcut::activated, window, [&context] {
            guarded(context.messages, [&] {
                reprint(context, ReceiptLayout::lastSaleOf(context.db, context.login.adminId()));
            });
        });
    }
}

} // namespace vxr
