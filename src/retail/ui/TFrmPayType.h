#pragma once

#include "retail/RetailPosting.h"
#include "till/ReceiptRequest.h"
#include "till/RetailPaymentRequest.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace Ui {
class TFrmPayType;
}

namespace vxr {

struct AppContext;

// The payment dialog of the retail bill: takes cash and, for a member, a
// stored-value amount for the bill handed over, posts the bill as a sale with
// its stock counters, and has the receipt printed when the shop wants one.
// exec() returns Accepted once the bill is posted, Rejected when cancelled.
class TFrmPayType final : public QDialog
{
    Q_OBJECT
public:
    using PrintHook = std::function<void(const ReceiptRequest &)>;

    explicit TFrmPayType(AppContext &ctx, QWidget *parent = nullptr);
    ~TFrmPayType() override;

    // The bill to be paid; set by the bill window before each showing.
    void setRequest(const RetailPaymentRequest &request);
    // Prints the receipt of a posted sale; whatever it throws is reported as a
    // printer error and the sale stays posted.
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }
    // The SaleID of the last sale posted in this run, 0 before the first.
    qint64 lastSaleId() const { return m_saleId; }

Q_SIGNALS:
    // The bill was posted: the bill window starts the next bill, empty.
    void billPosted();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool edt_PayMoneyKeyPress(QKeyEvent *event);
    bool edt_CashKeyPress(QKeyEvent *event);
    bool edt_CardKeyPress(QKeyEvent *event);
    bool edt_RealMoneyKeyPress(QKeyEvent *event);
    bool edt_PayZeroKeyPress(QKeyEvent *event);
    void edt_CashChange();
    void edt_CardChange();
    void edt_CardExit();
    void edt_RealMoneyExit();
    void BtnOkClick();
    void btnCancelClick();
    void CheckCardMoney();

    // The amount of an edit's trimmed text; the conversion message when it is none.
    std::optional<Money> amountIn(const QLineEdit *edit);
    // Received (as shown) against due; no value after a refused text.
    std::optional<bool> receivedCoversDue();
    // Shows received and change for the cash and card typed; the received amount.
    std::optional<Money> showReceived();
    // Enter in cash, card or received: confirm when enough is paid, otherwise the
    // message and back to the cash.
    void enterAmount(const QString &tooLittle, bool disableConfirm);
    void colour(QWidget *edit, const QColor &text, const QColor &base);
    void printReceipt(const RetailPaymentRequest &payment, int adminId);

    std::unique_ptr<Ui::TFrmPayType> ui;
    AppContext &m_ctx;
    RetailPosting m_posting;
    RetailPaymentRequest m_request;
    PrintHook m_printHook;
    qint64 m_saleId = 0;
};

} // namespace vxr
