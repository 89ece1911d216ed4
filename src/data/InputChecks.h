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
// True when the text holds something no database stores as typed: half of a
// UTF-16 pair (half an emoji, stored as "?") or U+FEFF (a byte-order mark, which
// is dropped when the text is read back from the start of a field).
bool hasUnstorableCharacters(const QString &text);
// The text with each control character shown as its visible picture (NUL as
// "␀"), for messages that repeat what was typed.
QString shownAsTyped(const QString &text);
// What a message repeats of a typed text: its first QuotedCharacters
// characters as shownAsTyped shows them, and "…" when there was more.
inline constexpr int QuotedCharacters = 20;
QString quotedTyped(const QString &text);

// A text to be stored: control characters removed. Raises Refusal naming the
// field when it has more characters than its column holds, or characters that
// cannot be stored as typed.
QString storableText(const QString &text, int maxCharacters, const QString &fieldName);

// The same for a multi-line memo: its line breaks are kept and counted.
QString storableMemo(const QString &text, int maxCharacters, const QString &fieldName);

// Replaces every ASCII apostrophe by the right single quotation mark "’".
QString replaceApostrophes(const QString &text);
// Removes control characters, trims blanks, then replaces apostrophes: how typed
// values are cleaned before they are compared or stored. Cleaning twice gives
// the same text as cleaning once.
QString cleanTyped(const QString &text);

// A card number as typed, cleaned as cleanTyped does but never changed into
// another card: a control character inside it (a NUL, say) or a character that
// cannot be stored as typed refuses the card (Refusal with unreadableCardMessage,
// which does not repeat the card). Blanks around it go.
QString cleanCard(const QString &text);
QString unreadableCardMessage();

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
