/*
 * Logs each message and question in order, calls any whenShown callback, and answers questions
 * from the queued answers, oldest first, else yes.
 */
#include "MessageRecorder.h"

namespace vxr::test {

void MessageRecorder::info(const QString &text)
{
    m_shown.append(text);
    if (m_look)
        m_look(text);
}

bool MessageRecorder::ask(const QString &text, Preset preset, const QString &title)
{
    m_shown.append(text);
    m_questions.append({ text, preset, title });
    if (m_look)
        m_look(text);
    return m_answers.isEmpty() ? true : m_answers.takeFirst();
}

} // namespace vxr::test
