#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

namespace vxr::test {

// Drives windows by the names of their controls, as an operator would.

// The child of that object name; fails the whole run when there is none, since
// every later step would be meaningless.
template<class T = QWidget>
T *child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s in %s", name, qPrintable(parent.objectName()));
    return found;
}

// Shows the window and waits until it is the active one (typing reaches it then).
bool showActive(QWidget &window);

// The object name of the window's focused control ("" when none).
QString focusName(const QWidget &window);

// Focuses the edit, selects what it holds and types over it key by key.
void type(QLineEdit *edit, const QString &text);
// Types the text key by key into the focused widget, any character included.
void typeKeys(QWidget *widget, const QString &text);
// Sends the code and Enter key by key to wherever the focus is at each key, as
// a barcode scanner does (Latin-1 only).
void scanAtFocus(const QWidget &window, const QString &code);
// Presses Enter on the widget.
void pressEnter(QWidget *widget);
// Presses one key combination written as in a menu ("Ctrl+A", "Shift+Home", "End").
void press(QWidget *widget, const QString &keys);

// Runs action, which opens a modal window; check runs on that window once it is
// up, then the window is closed unless check closed it. Returns false when no
// modal window came up while action ran.
bool withModal(const std::function<void()> &action, const std::function<void(QWidget &)> &check);

} // namespace vxr::test
