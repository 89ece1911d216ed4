#pragma once

#include <QChar>
#include <QString>

namespace vxr {

// C0 and C1 control characters and DEL: never part of a stored text.
bool isControlCharacter(QChar c);
// The text with every control character removed.
QString withoutControlCharacters(const QString &text);
// Characters as a person counts them: a character outside the basic plane (an
// emoji) is one, not two UTF-16 units.
int characterCount(const QString &text);
// A text to be stored: control characters removed. Raises Refusal naming the
// field when it has more characters than its column holds.
QString storableText(const QString &text, int maxCharacters, const QString &fieldName);

// The same for a multi-line memo: its line breaks are kept and counted.
QString storableMemo(const QString &text, int maxCharacters, const QString &fieldName);

// Replaces every ASCII apostrophe by the right single quotation mark "’".
QString replaceApostrophes(const QString &text);
// Trims blanks, removes control characters, then replaces apostrophes: how typed
// values are cleaned before they are compared or stored.
QString cleanTyped(const QString &text);

// cleanTyped for a multi-line memo: the line breaks inside it stay.
QString cleanTypedMemo(const QString &text);

// True when every character is a digit 0-9 or a point; the empty text passes.
bool isNumericText(const QString &text);
// True when every character is a digit 0-9; the empty text passes.
bool isDigitsText(const QString &text);

// The decimal key filter of the amount edits: digits and backspace pass, a point
// passes while the trimmed text holds none, everything else is discarded.
bool decimalKeyAccepted(QChar key, const QString &currentText);

} // namespace vxr
