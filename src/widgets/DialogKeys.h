#pragma once

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace vxr {

// The keyboard rules every window follows.

// Enter on a focused button presses that button, as on the shop's usual desktop;
// elsewhere the window's default button (if any) answers Enter. Applies to every
// button of the window, present and future children alike.
void pressFocusedButtonOnEnter(QWidget *window);

// Esc does nothing in this window: it would close it and throw typed work away.
void ignoreEscape(QWidget *window);

// The typing limits of the window's edits count characters, never half of one:
// each edit's maxLength becomes a limit on what the operator types, counted in
// characters (an emoji is one), and text the program itself puts into an edit
// is never cut by it. Control characters cannot be typed or pasted; a paste
// longer than the room left is cut to it.
void limitTypingByCharacters(QWidget *window);
// The typing limit of an edit, in characters (its maxLength when no limit was set).
int typingLimit(const QLineEdit *edit);

// A character typed while the button has the focus starts a new text in the
// edit: the edit is emptied, takes the focus and the key. A scanner's next code
// read while the focus rests on the button so lands in the code field, and its
// Enter never presses the button; Enter alone still does.
void typingStartsOverIn(QAbstractButton *button, QLineEdit *edit);

// All three, for a window's constructor.
inline void applyKeyboardRules(QWidget *window, bool escapeCloses)
{
    pressFocusedButtonOnEnter(window);
    limitTypingByCharacters(window);
    if (!escapeCloses)
        ignoreEscape(window);
}

} // namespace vxr
