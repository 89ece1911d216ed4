#pragma once

#include "sales/SalePosting.h"
#include "till/PaymentAmounts.h"
#include "till/PaymentRequest.h"
#include "till/ReceiptRequest.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace Ui {
class TPayType_Frm;
}

namespace vxr {

struct AppContext;

// The payment dialog of the consumption windows: takes cash and stored-value
// amounts for the order handed over, posts the sale and has the receipt printed.
// exec() returns Accepted once a sale is posted, Rejected when cancelled.
class TPayType_Frm final : public QDialog
{
    Q_OBJECT
public:
    using PrintHook = std::function<void(const ReceiptRequest &)>;

    explicit TPayType_Frm(AppContext &ctx, QWidget *parent = nullptr);
    ~TPayType_Frm() override;

    // The order to be paid; set by the calling window before each showing.
    void setRequest(const PaymentRequest &request);
    // Prints the receipt of a posted sale; whatever it throws is reported as a
    // printer error and the sale stays posted.
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }
    // The SaleID of the last sale posted in this run, 0 before the first.
    qint64 lastSaleId() const { return m_saleId; }

Q_SIGNALS:
    // A sale was posted: the code-scanning window resets its member and product fields.
    void clearStatusRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool edt_PayMoneyKeyPress(QKeyEvent *event);
    void edt_CashChange();
    bool edt_CashKeyPress(QKeyEvent *event);
    void edt_CardChange();
    bool edt_CardKeyPress(QKeyEvent *event);
    void edt_CardExit();
    bool edt_RealMoneyKeyPress(QKeyEvent *event);
    void edt_RealMoneyExit();
    bool edt_PayZeroKeyPress(QKeyEvent *event);
    void BtnOkClick();
    void btnCancelClick();
    void CheckCardMoney();
    void ClearStatus();

    // The amount in an edit's trimmed text; shows why when it is no amount.
    std::optional<Money> amountOf(const QString &text);
    // received >= due from the texts of the two edits; no value after a refused text.
    std::optional<bool> receivedCoversDue();
    void confirmReady();
    void setAmountColour(QWidget *edit, const QColor &text, const QColor &base);

    std::unique_ptr<Ui::TPayType_Frm> ui;
    AppContext &m_ctx;
    SalePosting m_posting;
    PaymentRequest m_request;
    PrintHook m_printHook;
    qint64 m_saleId = 0;
};

} // namespace vxr
