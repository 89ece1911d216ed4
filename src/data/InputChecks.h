#pragma once

#include <QChar>
#include <QString>

namespace vxr {

// Replaces every ASCII apostrophe by the right single quotation mark "’".
QString replaceApostrophes(const QString &text);
// Trims blanks and control characters, then replaces apostrophes: how typed values
// are cleaned before they are compared or stored.
QString cleanTyped(const QString &text);

// True when every character is a digit 0-9 or a point; the empty text passes.
bool isNumericText(const QString &text);
// True when every character is a digit 0-9; the empty text passes.
bool isDigitsText(const QString &text);

// The decimal key filter of the amount edits: digits and backspace pass, a point
// passes while the trimmed text holds none, everything else is discarded.
bool decimalKeyAccepted(QChar key, const QString &currentText);

} // namespace vxr
