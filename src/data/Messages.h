#pragma once

#include <QString>

namespace vxr {

// Every message the program shows goes through here. The program shows message
// boxes titled with the application title; tests install a recorder.
class Messages
{
public:
    // The answer a question gives when the operator just presses Enter.
    enum class Preset { Yes, No };

    virtual ~Messages() = default;
    virtual void info(const QString &text) = 0;
    // A Yes/No question, titled with the application title unless a title is
    // given; true for Yes.
    virtual bool ask(const QString &text, Preset preset, const QString &title) = 0;
    // Enter answers No: nothing happens by a key pressed once too often.
    bool ask(const QString &text) { return ask(text, Preset::No, QString()); }
    // A message in the program's words with a detail for whoever looks into the
    // fault (the database's own text). Shown as one text unless overridden.
    virtual void infoWithDetail(const QString &text, const QString &detail)
    {
        info(detail.isEmpty() ? text : withDetail(text, detail));
    }

    // The message and its detail as one text.
    static QString withDetail(const QString &text, const QString &detail)
    {
        return text + QStringLiteral("\n\n详细信息：") + detail;
    }
};

} // namespace vxr
