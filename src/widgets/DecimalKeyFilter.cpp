#include "DecimalKeyFilter.h"

#include "data/InputChecks.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace vxr {

DecimalKeyFilter::DecimalKeyFilter(QLineEdit *edit, const QLineEdit *pointSource)
    : QObject(edit), m_pointSource(pointSource)
{
    edit->installEventFilter(this);
}

void DecimalKeyFilter::attach(QLineEdit *edit)
{
    new DecimalKeyFilter(edit, edit);
}

void DecimalKeyFilter::attach(QLineEdit *edit, const QLineEdit *pointSource)
{
    new DecimalKeyFilter(edit, pointSource);
}

bool DecimalKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        return false; // navigation, backspace and the window's own Enter handling
    default:
        break;
    }
    // A paste could bring in anything at once; it stays refused.
    if (key->matches(QKeySequence::Paste))
        return true;
    // Ctrl+A, Ctrl+Z and the like edit or select as in any field; they type nothing.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.front().isPrint())
        return false; // modifiers alone, Shift with an arrow, keys that type nothing
    return !decimalKeyAccepted(typed.front(), m_pointSource->text());
}

} // namespace vxr
