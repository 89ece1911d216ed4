#include "MessageRecorder.h"

namespace vxr::test {

void MessageRecorder::info(const QString &text)
{
    m_shown.append(text);
}

bool MessageRecorder::ask(const QString &text)
{
    m_shown.append(text);
    return m_answers.isEmpty() ? true : m_answers.takeFirst();
}

} // namespace vxr::test
