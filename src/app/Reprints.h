#pragma once

#include <QDateTime>

#include <functional>

namespace vxr {

struct AppContext;
class ReceiptLayout;

// Prints a posted sale's receipt again, marked as a reprint, and says what went
// to the printer. A press that follows the last reprint within two seconds
// prints nothing: a key pressed twice gives one copy.
class Reprints final
{
public:
    using Print = std::function<void(const ReceiptLayout &)>;

    // Without a print function the receipt goes to the default printer.
    explicit Reprints(AppContext &context, Print print = {});

    void reprint(qint64 saleId);

    static QString doneMessage(qint64 saleId);

private:
    AppContext &m_context;
    Print m_print;
    QDateTime m_lastPrinted;
};

} // namespace vxr
