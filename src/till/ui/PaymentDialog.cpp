/*
 * Forwards the dialog's payment setters to the behaviour it starts, handing itself over as the
 * skin that posts the sale and decides on the receipt.
 */
#include "PaymentDialog.h"

namespace vxr {

PaymentDialog::PaymentDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) { }

void PaymentDialog::startBehaviour(AppContext &ctx, PaymentPolicy policy)
{
    // Every forwarder below dereferences m_behaviour, which is null until this runs.
    m_behaviour = new PaymentBehaviour(*this, ctx, std::move(policy), *this);
}

void PaymentDialog::setTerms(const PaymentTerms &terms)
{
    m_behaviour->setTerms(terms);
}

void PaymentDialog::setPrintHook(PrintHook hook)
{
    m_behaviour->setPrintHook(std::move(hook));
}

void PaymentDialog::setCashDrawer(CashDrawer *drawer)
{
    m_behaviour->setCashDrawer(drawer);
}

qint64 PaymentDialog::lastSaleId() const
{
    return m_behaviour->lastSaleId();
}

} // namespace vxr
