#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

#include <functional>

namespace vxr {

// Focus that moves because a message box or another window came up is not the
// operator moving between fields: leave handlers ignore it.
inline bool operatorMovedFocus(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

inline bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A key that types: a character or backspace. Arrows, Home/End, Shift and Ctrl
// combinations move or select; they type nothing.
inline bool isTypedKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint();
}

// For an event filter: the watched widget handles the event first, then `then`
// runs; returns what the filter returns. A leave handler that sends the focus
// back needs it (the edit's own focus-out would drop the selection it makes),
// and so does a rule that looks at what a key left in the edit.
bool afterWidgetHandles(QObject *watched, QEvent *event, const std::function<void()> &then);

} // namespace vxr
