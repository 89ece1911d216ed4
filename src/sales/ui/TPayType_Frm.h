#pragma once

#include "sales/SalePosting.h"
#include "till/PaymentRequest.h"
#include "till/ui/PaymentDialog.h"

#include <memory>

namespace Ui {
class TPayType_Frm;
}

namespace vxr {

struct AppContext;

// The payment dialog of the consumption windows: takes cash and stored-value
// amounts for the order handed over, posts the sale and has the receipt printed.
class TPayType_Frm final : public PaymentDialog
{
    Q_OBJECT
public:
    explicit TPayType_Frm(AppContext &ctx, QWidget *parent = nullptr);
    ~TPayType_Frm() override;

    // The order to be paid; set by the calling window before each showing.
    void setRequest(const PaymentRequest &request);

Q_SIGNALS:
    // A sale was posted: the code-scanning window resets its member and product fields.
    void clearStatusRequested();

private:
    qint64 post(const Tendered &tendered) override;
    bool wantsReceipt() const override;
    void paid() override;
    void ClearStatus();

    std::unique_ptr<Ui::TPayType_Frm> ui;
    AppContext &m_ctx;
    SalePosting m_posting;
    PaymentRequest m_request;
};

} // namespace vxr
