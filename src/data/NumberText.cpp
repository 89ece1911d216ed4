/*
 * Turns numbers and database values into display text: two-decimal money with thousands commas,
 * general number text of at most 15 significant digits, field text chosen by the value's type, and
 * left padding for receipts measured in a double-byte code page.
 */
#include "NumberText.h"

#include "Dialect.h"
#include "Money.h"

#include <cmath>

namespace vxr {

QString groupedFixed2(const Money &amount)
{
    QString text = amount.toFixed2();
    const qsizetype digitsStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Commas go in every three digits leftwards from the point: "1234567.89" gets one at 4, then
    // at 1, giving "1,234,567.89"; for "-123.00" the first position is 1, not past the sign, so
    // none is added.
    for (qsizetype at = text.indexOf(QLatin1Char('.')) - 3; at > digitsStart; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', 15);
    // Very large or small values come out of 'g' in exponent form; 1e-7 becomes
    // "0.000000100000000" in fixed form and is trimmed to "0.0000001".
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 15);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    // A negative zero, or a tiny negative trimmed to zeros, shows as plain "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString fieldText(const QVariant &value, QMetaType declaredType)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return generalNumberText(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = Dialect::toDateTime(value);
        // A midnight time is shown as the date alone.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QString: {
        QString text = value.toString();
        const int declared = declaredType.id();
        // A text that parses as a number is reformatted only when the column was declared a
        // number.
        if (declared == QMetaType::Double || declared == QMetaType::Float) {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (ok)
                return generalNumberText(number);
        }
        return text;
    }
    default:
        return value.toString();
    }
}

QString add0(int width, qint64 number)
{
    // A number wider than the width is kept whole.
    return QString::number(number).rightJustified(qMin(width, 20), QLatin1Char('0'));
}

int codePageLength(const QString &text)
{
    int length = 0;
    for (QChar c : text)
        length += c.unicode() < 0x80 ? 1 : 2;
    return length;
}

QString addKongge(int width, const QString &text)
{
    const int length = codePageLength(text);
    if (length >= width)
        return text;
    // Each measured unit takes two blanks off: width 10 and "AB" give 10 - 4 = 6 blanks.
    const int blanks = qMin(width, 100) - 2 * length;
    return blanks > 0 ? QString(blanks, QLatin1Char(' ')) + text : text;
}

} // namespace vxr
