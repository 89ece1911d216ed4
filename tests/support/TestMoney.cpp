#include "TestMoney.h"

#include <QtGlobal>

namespace vxr {

char *toString(const Money &amount)
{
    return qstrdup(amount.toText().toUtf8().constData());
}

} // namespace vxr

namespace vxr::test {

Money money(const char *text)
{
    const std::optional<Money> parsed = Money::parse(QString::fromLatin1(text));
    if (!parsed)
        qFatal("not an amount: %s", text);
    return *parsed;
}

} // namespace vxr::test
