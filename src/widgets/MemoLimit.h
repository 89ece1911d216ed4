#pragma once

class QPlainTextEdit;
class QString;

namespace vxr {

// The typing limit of a multi-line memo, counted in characters (a line break is
// one): what the operator types, pastes or drops beyond it is left out. Tab
// moves on to the next control, as in the one-line edits.
void limitMemoTyping(QPlainTextEdit *memo, int maxCharacters);

// Puts the program's own text into a memo; the typing limit never cuts it.
void setMemoText(QPlainTextEdit *memo, const QString &text);

} // namespace vxr
