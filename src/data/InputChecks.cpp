/*
 * Cleans and checks text typed at the till before it is compared or stored: control characters are
 * removed or shown as pictures, blanks are trimmed, apostrophes are replaced, and lengths are
 * counted in characters rather than UTF-16 units. storableText and storableMemo pass their cleaned
 * text to withinLimit, which throws Refusal for unstorable characters or overlong text, while
 * cleanTyped and cleanTypedMemo only clean. cleanCard trims but refuses, rather than removes, any
 * control inside the card. The numeric helpers test typed amounts one character at a time.
 */
#include "InputChecks.h"

#include "Refusal.h"

#include <algorithm>

namespace vxr {

bool isControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // 0x00 to 0x1f is the C0 range, 0x7f is DEL and 0x80 to 0x9f is the C1 range; tab and line
    // breaks fall in C0, so they count as controls too.
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

QString withoutControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!isControlCharacter(c))
            result += c;
    }
    return result;
}

int characterCount(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid pair counts once: "a😀" is three UTF-16 units but two characters. A lone high
        // surrogate at the end counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool hasUnstorableCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // U+FEFF is refused wherever it stands, not only at the start.
        if (c.unicode() == 0xfeff)
            return true;
        // The whole pair is skipped so that its low half is not met on the next step and taken for
        // a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // Reached only by a lone half: a low surrogate with no high before it, or a high surrogate
        // not followed by a low one.
        if (c.isSurrogate())
            return true;
    }
    return false;
}

QString shownAsTyped(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        // 0x2400 plus the code gives each C0 control its picture, a tab (0x09) becoming U+2409.
        // DEL's picture lies outside that run, and C1 controls have none, so they show as U+FFFD.
        if (c.unicode() < 0x20)
            shown += QChar(0x2400 + c.unicode()); // the Control Pictures block
        else if (c.unicode() == 0x7f)
            shown += QChar(0x2421);
        else if (isControlCharacter(c))
            shown += QChar(0xfffd);
        else
            shown += c;
    }
    return shown;
}

QString quotedTyped(const QString &text)
{
    qsizetype end = 0;
    // Steps two units over a high surrogate that has a unit after it, so a pair is never cut. With
    // 25 plain characters end stops at 20 and "…" is appended; with exactly 20, end reaches the
    // size and nothing is appended.
    for (int counted = 0; end < text.size() && counted < QuotedCharacters; ++counted)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return end < text.size() ? shownAsTyped(text.left(end)) + QStringLiteral("…")
                             : shownAsTyped(text);
}

namespace {

QString withinLimit(const QString &clean, int maxCharacters, const QString &fieldName)
{
    // Unstorable characters are checked before length, so a text with both faults gets this
    // message.
    if (hasUnstorableCharacters(clean))
        throw Refusal(
                QStringLiteral("%1中有无法保存的字符（半个表情符号，或看不见的字节顺序标记），"
                               "请删去后重新输入。")
                        .arg(fieldName));
    // Counts characters, not units: a limit of 20 admits 20 emoji, which are 40 UTF-16 units.
    if (characterCount(clean) > maxCharacters)
        throw Refusal(
                QStringLiteral("%1最多%2个字，请缩短后再保存。").arg(fieldName).arg(maxCharacters));
    return clean;
}

// Control characters removed, line breaks kept.
QString memoCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Only "\n" survives; "\r" is a control, so a CR LF line break keeps just its LF.
        if (c == QLatin1Char('\n') || !isControlCharacter(c))
            result += c;
    }
    return result;
}

// Blanks: the ASCII ones and every other kind of space (U+2000 and the like).
bool isBlank(QChar c)
{
    // isSpace also covers tab and line breaks, so trimmedOfBlanks strips those at the edges as
    // well.
    return c == QLatin1Char(' ') || c.isSpace();
}

QString trimmedOfBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // An all-blank text gives an empty result; the second loop stops at begin, so the two ends
    // never cross.
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString storableText(const QString &text, int maxCharacters, const QString &fieldName)
{
    // Controls are removed before counting, so an invisible control never counts toward the limit.
    return withinLimit(withoutControlCharacters(text), maxCharacters, fieldName);
}

QString storableMemo(const QString &text, int maxCharacters, const QString &fieldName)
{
    return withinLimit(memoCharacters(text), maxCharacters, fieldName);
}

QString replaceApostrophes(const QString &text)
{
    QString result = text;
    // 0x27 is the ASCII apostrophe, and U+2019 is the right single quotation mark.
    result.replace(QChar(0x27), QChar(0x2019));
    return result;
}

QString cleanTyped(const QString &text)
{
    // Controls first: trimming first would stop at a control that then goes and
    // leaves the blank behind it at the edge.
    return replaceApostrophes(trimmedOfBlanks(withoutControlCharacters(text)));
}

QString cleanTypedMemo(const QString &text)
{
    // Line breaks count as blanks here, so the ones at the start and end of a memo are trimmed
    // away and only the inner ones stay.
    return replaceApostrophes(trimmedOfBlanks(memoCharacters(text)));
}

QString cleanCard(const QString &text)
{
    // Blanks at the edges go (tab and line breaks among them: a scanner may send
    // one); any other control, anywhere, would make the card another card.
    const QString card = trimmedOfBlanks(text);
    // Trimming comes first so that a scanner's trailing line break goes before the control test,
    // which then sees only the card itself.
    if (hasUnstorableCharacters(card)
        || std::any_of(card.cbegin(), card.cend(), [](QChar c) { return isControlCharacter(c); }))
        throw Refusal(unreadableCardMessage());
    return replaceApostrophes(card);
}

QString unreadableCardMessage()
{
    return QStringLiteral("卡号中有无法识别的字符（控制字符、半个表情符号或看不见的标记），"
                          "请重新输入卡号。");
}

bool isNumericText(const QString &text)
{
    for (QChar c : text) {
        // Points are not counted: "1.2.3" passes as well as "12.5".
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool isDigitsText(const QString &text)
{
    for (QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

bool decimalKeyAccepted(QChar key, const QString &currentText)
{
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9'))
        return true;
    // 8 is the backspace character code.
    if (key.unicode() == 8)
        return true;
    if (key == QLatin1Char('.'))
        return !currentText.trimmed().contains(QLatin1Char('.'));
    return false;
}

} // namespace vxr
