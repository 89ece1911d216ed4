#pragma once

#include "returns/SaleReturns.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TReturnForm;
}

namespace vxr {

struct AppContext;
class CashDrawer;
class ReceiptLayout;

// The return of a sale: the operator scans or types the receipt's serial (or
// the sale number), sees the sale's lines with what was sold, returned and is
// returnable, sets the pieces to take back (or "全部退货") and a reason, and
// posts the return after confirming the refund. Created for each use and
// destroyed when it closes.
class TReturnForm final : public QDialog
{
    Q_OBJECT
public:
    using PrintHook = std::function<void(const ReceiptLayout &)>;

    explicit TReturnForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TReturnForm() override;

    // Opens on this sale (chosen in the member query) instead of an empty serial.
    void openSale(qint64 saleId) { m_openingSale = saleId; }
    // Prints the return slip when receipts are on; what it throws is reported
    // as a printer error.
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }
    // Opened after the slip when the refund is paid in cash; none: no drawer.
    void setCashDrawer(CashDrawer *drawer) { m_drawer = drawer; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void BtnFindClick();
    void BtnAllClick();
    void BtnOkClick();
    void BitBtn2Click();
    void DBGrid1CellChanged(int row, int column);
    // Enter finds the sale while the serial is typed, and returns once it shows.
    void edt_SerialOnEnter();

    // Shows the sale and its lines; throws Refusal / DbError.
    void ShowSale(qint64 saleId);
    void ShowRefund();
    // What the grid and the controls ask for; refuses a quantity that is no
    // whole number.
    ReturnRequest request() const;
    void printSlip(qint64 returnId);

    std::unique_ptr<Ui::TReturnForm> ui;
    AppContext &m_ctx;
    PrintHook m_printHook;
    CashDrawer *m_drawer = nullptr;
    qint64 m_openingSale = 0;
    ReturnableSale m_sale;
    // The return being tried: tried again after its answer was lost, it is found
    // rather than posted twice. A new one for another sale and after each return.
    PostingMark m_mark;
    bool m_filling = false;
};

} // namespace vxr
