/*
 * Reprints a posted sale's receipt through the print function, refusing sale 0 and ignoring a
 * press within two seconds of the last successful reprint; each printed copy is recorded in the
 * audit trail and reported to the operator.
 */
#include "Reprints.h"

#include "data/AppContext.h"
#include "data/AuditTrail.h"
#include "data/Clock.h"
#include "data/Messages.h"
#include "data/NumberText.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/ReceiptLayout.h"
#include "till/ui/ReceiptPrinter.h"
#include "widgets/HandlerGuard.h"

#include <exception>

namespace vxr {

namespace {

constexpr qint64 kRepeatMs = 2000;

} // namespace

Reprints::Reprints(AppContext &context, Print print)
    : m_context(context),
      m_print(print ? std::move(print)
                    : Print([](const ReceiptLayout &copy) { ReceiptPrinter().print(copy); }))
{ }

QString Reprints::doneMessage(qint64 saleId)
{
    // The serial as the receipt prints it.
    return QStringLiteral("已重印 流水号 2008") + add0(8, saleId);
}

void Reprints::reprint(qint64 saleId)
{
    if (saleId == 0) {
        m_context.messages.info(QStringLiteral("还没有可以重印的小票。"));
        return;
    }
    const QDateTime now = m_context.clock.now();
    if (m_lastPrinted.isValid()) {
        const qint64 since = m_lastPrinted.msecsTo(now);
        // A negative span, from a clock set back, does not block. Last print at 10:00:00.000,
        // press at 10:00:01.500: 1500 < 2000, nothing printed.
        if (since >= 0 && since < kRepeatMs)
            return;
    }
    guarded(m_context.messages, [&] {
        const ReceiptLayout copy = ReceiptLayout::reprintOfSale(
                m_context.db, m_context.settings, saleId, m_context.settings.wideReceipt(), now);
        try {
            m_print(copy);
        } catch (const std::exception &) {
            m_context.messages.info(texts::PrintError);
            return;
        }
        // Set only after a print succeeds, so a failed print may be tried again at once.
        m_lastPrinted = now;
        AuditTrail(m_context.db).record(audit::Reprint, QStringLiteral("2008") + add0(8, saleId));
        m_context.messages.info(doneMessage(saleId));
    });
}

} // namespace vxr
