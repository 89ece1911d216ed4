#include "EscapedExceptions.h"

#include <QByteArray>
#include <QTest>

namespace vxr::test {

void failEscaped(const std::exception_ptr &escaped, const char *file, int line)
{
    // The program's own exceptions carry their message and detail in what().
    QByteArray text;
    try {
        std::rethrow_exception(escaped);
    } catch (const std::exception &e) {
        text = e.what();
    } catch (...) {
        text = "an exception of no known type";
    }
    const QByteArray message = "an exception escaped the test function: " + text;
    QTest::qFail(message.constData(), file, line);
}

} // namespace vxr::test
