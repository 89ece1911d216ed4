#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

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

} // namespace vxr
