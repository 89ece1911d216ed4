#pragma once

#include "till/CashDrawer.h"
#include "till/ReceiptLayout.h"

#include <QString>

class QFont;
class QPrinter;

namespace vxr {

struct AppContext;

// Draws a receipt layout on a roll: on the default printer, or into a PDF file
// for a preview. The layout's dots are those of a 203 dpi thermal head; the
// painter is scaled so the receipt has the same size in millimetres on any
// device. Every failure throws (std::runtime_error, or DbError from the layout).
class ReceiptPrinter final
{
public:
    static constexpr double LayoutDpi = 203.0;

    ReceiptPrinter();

    void print(const ReceiptLayout &layout) const;
    void printToPdf(const ReceiptLayout &layout, const QString &path) const;

    // The text as it prints in that font: a character no font on this machine
    // can draw (it would print as an empty box) becomes a question mark.
    static QString readable(const QString &text, const QFont &font);

private:
    void render(QPrinter &printer, const ReceiptLayout &layout) const;
};

// The receipt of a posted sale on the default printer, timed by the context's
// clock: the 58 mm and the 80 mm roll, and the one the request asks for.
void print58(const AppContext &ctx, const ReceiptRequest &request);
void print80(const AppContext &ctx, const ReceiptRequest &request);
void printReceipt(const AppContext &ctx, const ReceiptRequest &request);

// Raw bytes to the receipt printer's queue (the default printer), through lp.
RawSender receiptPrinterQueue();

} // namespace vxr
