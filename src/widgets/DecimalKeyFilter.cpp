#include "DecimalKeyFilter.h"

#include "data/InputChecks.h"
#include "data/Messages.h"
#include "data/Texts.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace vxr {

DecimalKeyFilter::DecimalKeyFilter(QLineEdit *edit, const QLineEdit *pointSource,
                                   Messages *messages)
    : QObject(edit), m_pointSource(pointSource), m_messages(messages)
{
    edit->installEventFilter(this);
}

void DecimalKeyFilter::attach(QLineEdit *edit)
{
    new DecimalKeyFilter(edit, edit, nullptr);
}

void DecimalKeyFilter::attach(QLineEdit *edit, const QLineEdit *pointSource)
{
    new DecimalKeyFilter(edit, pointSource, nullptr);
}

void DecimalKeyFilter::attachMoney(QLineEdit *edit, Messages &messages)
{
    new DecimalKeyFilter(edit, edit, &messages);
}

bool DecimalKeyFilter::keepsCents(const QLineEdit *edit, const QString &typed) const
{
    // The text as it would be: the key replaces the selection or goes in at the cursor.
    QString after = edit->text();
    if (edit->hasSelectedText())
        after.replace(edit->selectionStart(), edit->selectedText().size(), typed);
    else
        after.insert(edit->cursorPosition(), typed);
    after = after.trimmed();
    const qsizetype point = after.indexOf(QLatin1Char('.'));
    if (point < 0 || after.size() - point - 1 <= 2)
        return true;
    m_messages->info(texts::beyondCents(after));
    return false;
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
    if (!decimalKeyAccepted(typed.front(), m_pointSource->text()))
        return true;
    const auto *edit = qobject_cast<const QLineEdit *>(watched);
    return m_messages && edit && typed.front() != QChar(8) && !keepsCents(edit, typed);
}

} // namespace vxr
