#pragma once

#include "PaymentBehaviour.h"

#include <QDialog>

namespace vxr {

// A payment dialog: one skin of the payment behaviour. The subclass sets its
// form up (the amount controls named alike), starts the behaviour with its
// policy, hands each payment's terms over, and supplies the posting.
// exec() returns Accepted once a sale is posted, Rejected when cancelled.
class PaymentDialog : public QDialog, protected PaymentSkin
{
    Q_OBJECT
public:
    using PrintHook = PaymentBehaviour::PrintHook;

    // Prints the receipt of a posted sale; whatever it throws is reported as a
    // printer error and the sale stays posted.
    void setPrintHook(PrintHook hook);
    // Opened after the receipt when cash was handed over; none: no drawer.
    void setCashDrawer(CashDrawer *drawer);
    // The SaleID of the last sale posted in this run, 0 before the first.
    qint64 lastSaleId() const;

protected:
    PaymentDialog(QWidget *parent, Qt::WindowFlags flags);
    // Once the form is set up.
    void startBehaviour(AppContext &ctx, PaymentPolicy policy);
    void setTerms(const PaymentTerms &terms);

private:
    PaymentBehaviour *m_behaviour = nullptr;
};

} // namespace vxr
