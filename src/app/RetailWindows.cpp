// The windows of the stock system's till: the retail bill, its payment dialog
// and the product search, which also serves the code-scanning sale.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "retail/ui/TFrmGoodsQuery.h"
#include "retail/ui/TFrmPayType.h"
#include "retail/ui/TFrmRetailInputBill.h"
#include "sales/ui/TSale3Form.h"
#include "till/ui/ReceiptPrinter.h"

namespace vxr {

void registerRetailWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    auto &goods = registry.keep(std::make_unique<TFrmGoodsQuery>(context));
    auto &bill = registry.keep(std::make_unique<TFrmRetailInputBill>(context));
    auto &payment = registry.keep(std::make_unique<TFrmPayType>(context));

    // The search hands the chosen code to whichever window opened it.
    const auto search = [&goods](std::function<void(const QString &)> handBack) {
        goods.search(std::move(handBack));
    };
    bill.setPaymentDialog(&payment);
    bill.setProductSearch(search);
    payment.setPrintHook(
            [&context](const ReceiptRequest &request) { printReceipt(context, request); });
    registry.setConsumptionWindow(ConsumptionWindow::RetailBill, &bill);

    if (auto *sale3 = registry.find<TSale3Form>())
        sale3->setProductSearch(search);
}

} // namespace vxr
