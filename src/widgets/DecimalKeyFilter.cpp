#include "DecimalKeyFilter.h"

#include "data/InputChecks.h"

#include <QKeyEvent>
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
    const QString typed = key->text();
    if (typed.isEmpty())
        return false; // modifiers alone
    return !decimalKeyAccepted(typed.front(), m_pointSource->text());
}

} // namespace vxr
