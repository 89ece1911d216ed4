#pragma once

#include "ledger/ShiftReport.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TShiftReport;
}

namespace vxr {

struct AppContext;
class ReceiptLayout;

// The shift report: what an operator took in on a day (the signed-in operator
// and today to begin with) and the cash that should be in the drawer, printed
// on the receipt printer like a receipt. Only an administrator chooses another
// operator. Created for each use and destroyed when it closes.
class TShiftReport final : public QDialog
{
    Q_OBJECT
public:
    using PrintHook = std::function<void(const ReceiptLayout &)>;

    explicit TShiftReport(AppContext &ctx, QWidget *parent = nullptr);
    ~TShiftReport() override;

    // Prints a slip; whatever it throws is reported as a printer error.
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BtnPrintClick();
    void BitBtn2Click();
    // Shows the chosen operator's figures of the chosen day; false on failure.
    bool ShowFigures();

    OperatorChoice chosenOperator() const;

    std::unique_ptr<Ui::TShiftReport> ui;
    AppContext &m_ctx;
    PrintHook m_printHook;
    QList<OperatorChoice> m_operators;
    // What the labels show, for the slip.
    OperatorChoice m_shownOperator;
    QDate m_shownDay;
    ShiftFigures m_shown;
};

} // namespace vxr
