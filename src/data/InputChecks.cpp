#include "InputChecks.h"

#include "Refusal.h"

namespace vxr {

bool isControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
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
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

namespace {

QString withinLimit(const QString &clean, int maxCharacters, const QString &fieldName)
{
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
        if (c == QLatin1Char('\n') || !isControlCharacter(c))
            result += c;
    }
    return result;
}

QString trimmedOfBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blankOrControl = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    while (begin < end && blankOrControl(text[begin]))
        ++begin;
    while (end > begin && blankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString storableText(const QString &text, int maxCharacters, const QString &fieldName)
{
    return withinLimit(withoutControlCharacters(text), maxCharacters, fieldName);
}

QString storableMemo(const QString &text, int maxCharacters, const QString &fieldName)
{
    return withinLimit(memoCharacters(text), maxCharacters, fieldName);
}

QString replaceApostrophes(const QString &text)
{
    QString result = text;
    result.replace(QChar(0x27), QChar(0x2019));
    return result;
}

QString cleanTyped(const QString &text)
{
    return replaceApostrophes(withoutControlCharacters(trimmedOfBlanksAndControls(text)));
}

QString cleanTypedMemo(const QString &text)
{
    return replaceApostrophes(memoCharacters(trimmedOfBlanksAndControls(text)));
}

bool isNumericText(const QString &text)
{
    for (QChar c : text) {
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
    if (key.unicode() == 8)
        return true;
    if (key == QLatin1Char('.'))
        return !currentText.trimmed().contains(QLatin1Char('.'));
    return false;
}

} // namespace vxr
