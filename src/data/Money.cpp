#include "Money.h"

#include <cmath>

namespace vxr {

namespace {

// Wide enough for the product of two amounts.
__extension__ using Wide = __int128;

// Divides by a power of ten, rounding half to even.
qint64 divideHalfEven(Wide value, Wide divisor)
{
    Wide quotient = value / divisor;
    Wide remainder = value % divisor;
    if (remainder < 0)
        remainder = -remainder;
    const Wide twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0))
        quotient += value < 0 ? -1 : 1;
    return qint64(quotient);
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    Wide whole = 0;
    Wide fraction = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - '0';
        if (seenPoint) {
            if (fractionDigits < 18) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            }
        } else {
            whole = whole * 10 + digit;
            if (whole > Wide(INT64_MAX / Scale))
                return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    Wide units;
    if (fractionDigits <= 4) {
        for (int d = fractionDigits; d < 4; ++d)
            fraction *= 10;
        units = whole * Scale + fraction;
    } else {
        Wide divisor = 1;
        for (int d = 4; d < fractionDigits; ++d)
            divisor *= 10;
        units = whole * Scale + divideHalfEven(fraction, divisor);
    }
    return fromUnits(qint64(negative ? -units : units));
}

Money Money::fromDouble(double value)
{
    return fromUnits(std::llround(value * Scale));
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromWhole(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        const QString text = value.toString().trimmed();
        if (auto parsed = parse(text))
            return *parsed;
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? fromDouble(d) : Money();
    }
    }
}

QString Money::toText() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    return QStringLiteral("%1%2.%3")
        .arg(m_units < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / Scale)
        .arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
}

QString Money::toFixed2() const
{
    qint64 magnitude = m_units < 0 ? -m_units : m_units;
    qint64 cents = magnitude / 100;
    if (magnitude % 100 >= 50)
        ++cents;
    const bool negative = m_units < 0 && cents != 0;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toGeneralText() const
{
    QString text = toText();
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

Money Money::times(Money factor) const
{
    return fromUnits(divideHalfEven(Wide(m_units) * factor.m_units, Scale));
}

qint64 Money::roundedHalfEven() const
{
    return divideHalfEven(m_units, Scale);
}

qint64 pointsPerUnit(Money salePrice, qint64 pointsRate)
{
    // price/100*rate in units: units*rate / (100*Scale), truncated toward zero.
    return qint64((Wide(salePrice.units()) * pointsRate) / (Wide(100) * Money::Scale));
}

} // namespace vxr
