// The windows of member consumption: the code-scanning and manual-entry sales,
// the payment dialog and the receipt printer behind it.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "sales/ui/TPayType_Frm.h"
#include "sales/ui/TSale3Form.h"
#include "sales/ui/TSaleForm.h"
#include "till/ui/ReceiptPrinter.h"

namespace vxr {

void registerSalesWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    auto &sale3 = registry.keep(std::make_unique<TSale3Form>(context));
    auto &payment = registry.keep(std::make_unique<TPayType_Frm>(context));

    sale3.setPaymentDialog(&payment);
    payment.setPrintHook(
            [&context](const ReceiptRequest &request) { printReceipt(context, request); });
    registry.setConsumptionWindow(ConsumptionWindow::CodeScanning, &sale3);

    auto &manual = registry.keep(std::make_unique<TSaleForm>(context));
    manual.setPaymentDialog(&payment);
    registry.setConsumptionWindow(ConsumptionWindow::ManualEntry, &manual);
    registry.addWorkWindow(WorkWindow::ManualSale, &manual);
}

} // namespace vxr
