#pragma once

#include "data/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vxr::test {

// Records every message instead of showing it; questions take queued answers
// (Yes when none is queued).
class MessageRecorder final : public Messages
{
public:
    void info(const QString &text) override;
    bool ask(const QString &text) override;

    void queueAnswer(bool yes) { m_answers.append(yes); }
    const QStringList &shown() const { return m_shown; }
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last(); }
    void clear() { m_shown.clear(); }

private:
    QStringList m_shown;
    QList<bool> m_answers;
};

} // namespace vxr::test
