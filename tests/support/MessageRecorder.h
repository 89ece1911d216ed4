#pragma once

#include "data/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
    // Runs as each message or question comes up, while the windows look as the
    // operator sees them behind it.
    void whenShown(std::function<void(const QString &text)> look) { m_look = std::move(look); }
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
    std::function<void(const QString &)> m_look;
};

} // namespace vxr::test
