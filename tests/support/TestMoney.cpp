/*
 * Helpers that turn text into Money for tests and print Money in QTest's reports.
 */
#include "TestMoney.h"

#include <QtGlobal>

namespace vxr {

char *toString(const Money &amount)
{
    // Returns a heap copy made with qstrdup, as QTest's toString protocol expects; QTest frees it.
    return qstrdup(amount.toText().toUtf8().constData());
}

} // namespace vxr

namespace vxr::test {

Money money(const QString &text)
{
    const std::optional<Money> parsed = Money::parse(text);
    if (!parsed)
        qFatal("not an amount: %s", qPrintable(text));
    return *parsed;
}

Money money(const char *text)
{
    return money(QString::fromLatin1(text));
}

} // namespace vxr::test
