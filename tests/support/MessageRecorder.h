#pragma once

#include "data/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vxr::test {

// A question as the program asked it.
struct Question
{
    QString text;
    Messages::Preset preset = Messages::Preset::No;
    QString title; // empty: the application title
};

// Records every message instead of showing it; questions take queued answers
// (Yes when none is queued).
class MessageRecorder final : public Messages
{
public:
    using Messages::ask;
    void info(const QString &text) override;
    bool ask(const QString &text, Preset preset, const QString &title) override;

    void queueAnswer(bool yes) { m_answers.append(yes); }
    // Messages and questions, in the order shown.
    const QStringList &shown() const { return m_shown; }
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last(); }
    // The questions alone, as asked.
    const QList<Question> &questions() const { return m_questions; }
    void clear()
    {
        m_shown.clear();
        m_questions.clear();
    }

private:
    QStringList m_shown;
    QList<Question> m_questions;
    QList<bool> m_answers;
};

} // namespace vxr::test
