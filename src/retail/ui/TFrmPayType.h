#pragma once

#include "retail/RetailPosting.h"
#include "till/RetailPaymentRequest.h"
#include "till/ui/PaymentDialog.h"

#include <memory>

namespace Ui {
class TFrmPayType;
}

namespace vxr {

struct AppContext;

// The payment dialog of the retail bill: takes cash and, for a member, a
// stored-value amount for the bill handed over, posts the bill as a sale with
// its stock counters, and has the receipt printed when the shop wants one.
class TFrmPayType final : public PaymentDialog
{
    Q_OBJECT
public:
    explicit TFrmPayType(AppContext &ctx, QWidget *parent = nullptr);
    ~TFrmPayType() override;

    // The bill to be paid; set by the bill window before each showing.
    void setRequest(const RetailPaymentRequest &request);

Q_SIGNALS:
    // The bill was posted: the bill window starts the next bill, empty.
    void billPosted();

private:
    qint64 post(const Tendered &tendered) override;
    bool wantsReceipt() const override;
    void paid() override;

    std::unique_ptr<Ui::TFrmPayType> ui;
    AppContext &m_ctx;
    RetailPosting m_posting;
    RetailPaymentRequest m_request;
};

} // namespace vxr
