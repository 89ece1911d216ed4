#include "InputChecks.h"

namespace vxr {

QString replaceApostrophes(const QString &text)
{
    QString result = text;
    result.replace(QChar(0x27), QChar(0x2019));
    return result;
}

QString cleanTyped(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blankOrControl = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    while (begin < end && blankOrControl(text[begin]))
        ++begin;
    while (end > begin && blankOrControl(text[end - 1]))
        --end;
    return replaceApostrophes(text.mid(begin, end - begin));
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
