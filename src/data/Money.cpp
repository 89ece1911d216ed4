/*
 * Implements Money as a count of ten-thousandths held in a qint64. Intermediate values are
 * computed in a 128-bit Wide, so sums and products can be range-checked before they are narrowed.
 * Text is parsed in stages: digitsOf splits it into sign, whole and fraction digits, trimZeros
 * drops trailing zero decimals, and unitsOf scales the digits to four decimals, rounding half to
 * even. parse and fromVariant apply different rules to the same Digits: parse refuses extra
 * decimals, while fromVariant rounds them away.
 */
#include "Money.h"

#include "Texts.h"

#include <cmath>

namespace vxr {

namespace {

// Wide enough for the product of two amounts.
__extension__ using Wide = __int128;

// Divides by a positive divisor, rounding half to even.
Wide divideHalfEven(Wide value, Wide divisor)
{
    // C++ division truncates toward zero. Rounding therefore moves the quotient away from zero,
    // and only when the remainder is past half, or exactly half with an odd quotient. 25/10 gives
    // 2, 35/10 gives 4, and -35/10 gives -4.
    Wide quotient = value / divisor;
    Wide remainder = value % divisor;
    if (remainder < 0)
        remainder = -remainder;
    const Wide twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0))
        quotient += value < 0 ? -1 : 1;
    return quotient;
}

bool inRange(Wide units)
{
    // Both bounds are checked on the wide value, before anything is narrowed to qint64.
    return units <= Money::MaxUnits && units >= -Money::MaxUnits;
}

Money checked(Wide units)
{
    if (!inRange(units))
        throw MoneyError(Money::rangeMessage());
    return Money::fromUnits(qint64(units));
}

// The digits of a decimal text; rounding decides what more than four decimals mean.
struct Digits
{
    bool negative = false;
    Wide whole = 0;
    Wide fraction = 0; // the first 30 decimals at most
    int fractionDigits = 0;
    bool extraNonZero = false; // a non-zero decimal past those kept
    bool tooLong = false; // more whole digits than any amount has
};

// Accepts an optional sign, then digits with at most one point. "5." and ".5" are numbers, but "."
// and "-" have no digit and give nullopt. Whole digits stop accumulating once past MaxUnits, which
// keeps Wide from overflowing. Only the first 30 decimals are kept, and past those only whether
// any is non-zero.
std::optional<Digits> digitsOf(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    Digits d;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        d.negative = text[0] == QLatin1Char('-');
        ++i;
    }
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
            if (d.fractionDigits < 30) {
                d.fraction = d.fraction * 10 + digit;
                ++d.fractionDigits;
            } else if (digit != 0) {
                d.extraNonZero = true;
            }
        } else if (!d.tooLong) {
            d.whole = d.whole * 10 + digit;
            if (d.whole > Wide(Money::MaxUnits))
                d.tooLong = true;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    return d;
}

// Drops trailing zero decimals: "1.5000" has one decimal.
void trimZeros(Digits &d)
{
    // Zeros are not trimmed when a non-zero decimal was dropped, so that text keeps more than four
    // decimals and is refused by parse.
    while (d.fractionDigits > 0 && d.fraction % 10 == 0 && !d.extraNonZero) {
        d.fraction /= 10;
        --d.fractionDigits;
    }
}

Wide unitsOf(const Digits &d)
{
    Wide fraction = d.fraction;
    int digits = d.fractionDigits;
    // Pads or rounds the fraction to exactly four digits. "1.5" has fraction 5 with one digit,
    // which becomes 5000 and gives 15000 units. "0.12345" is divided by 10, half to even, giving
    // 1234.
    for (; digits < 4; ++digits)
        fraction *= 10;
    if (digits > 4) {
        Wide divisor = 1;
        for (int k = 4; k < digits; ++k)
            divisor *= 10;
        fraction = divideHalfEven(fraction, divisor);
    }
    const Wide units = d.whole * Money::Scale + fraction;
    return d.negative ? -units : units;
}

} // namespace

Money Money::fromUnits(qint64 units)
{
    if (!inRange(units))
        throw MoneyError(rangeMessage());
    return raw(units);
}

Money Money::fromWhole(qint64 whole)
{
    return checked(Wide(whole) * Scale);
}

QString Money::rangeMessage()
{
    return texts::MoneyOutOfRange;
}

std::optional<Money> Money::parse(QStringView text, ParseError *why)
{
    auto fail = [why](ParseError e) -> std::optional<Money> {
        if (why)
            *why = e;
        return std::nullopt;
    };
    std::optional<Digits> d = digitsOf(text);
    if (!d)
        return fail(ParseError::NotANumber);
    trimZeros(*d);
    // Decimals are checked before the range, so "1.23456" reports TooManyDecimals even when it is
    // also huge.
    if (d->fractionDigits > 4 || d->extraNonZero)
        return fail(ParseError::TooManyDecimals);
    if (d->tooLong)
        return fail(ParseError::OutOfRange);
    const Wide units = unitsOf(*d);
    if (!inRange(units))
        return fail(ParseError::OutOfRange);
    if (why)
        *why = ParseError::None;
    return raw(qint64(units));
}

QString Money::parseMessage(QStringView text, ParseError why)
{
    switch (why) {
    case ParseError::TooManyDecimals:
        return texts::tooManyDecimals(text.toString());
    case ParseError::BeyondCents:
        return texts::beyondCents(text.toString());
    case ParseError::OutOfRange:
        return rangeMessage();
    case ParseError::NotANumber:
    case ParseError::None:
        break;
    }
    return texts::conversionError(text.toString());
}

Money Money::parseOrRefuse(QStringView text)
{
    ParseError why = ParseError::None;
    if (auto value = parse(text, &why))
        return *value;
    throw MoneyError(parseMessage(text, why));
}

std::optional<Money> Money::parseTyped(QStringView text, ParseError *why)
{
    ParseError failed = ParseError::None;
    std::optional<Money> value = parse(text, &failed);
    // Trailing zeros are no decimals: "12.3400" is 12.34.
    if (failed == ParseError::TooManyDecimals || (value && value->units() % (Scale / 100) != 0)) {
        failed = ParseError::BeyondCents;
        value.reset();
    }
    if (why)
        *why = failed;
    return value;
}

Money Money::parseTypedOrRefuse(QStringView text)
{
    ParseError why = ParseError::None;
    if (auto value = parseTyped(text, &why))
        return *value;
    throw MoneyError(parseMessage(text, why));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw MoneyError(texts::conversionError(QString::number(value)));
    // The product is rounded to whole units, and the range is checked on the double before the
    // cast so the cast cannot overflow.
    const double scaled = std::nearbyint(value * Scale);
    if (std::fabs(scaled) > double(MaxUnits))
        throw MoneyError(rangeMessage());
    return raw(qint64(scaled));
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return fromWhole(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong whole = value.toULongLong();
        // Compared before the cast to qint64, so a large unsigned value is refused rather than
        // turning negative. fromWhole then checks the scaled product.
        if (whole > qulonglong(MaxUnits / Scale))
            throw MoneyError(rangeMessage());
        return fromWhole(qint64(whole));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        // Exact decimal text (PostgreSQL's numeric) or a number stored as text.
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        if (std::optional<Digits> d = digitsOf(text)) {
            if (d->tooLong)
                throw MoneyError(rangeMessage());
            return checked(unitsOf(*d));
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw MoneyError(texts::conversionError(text));
        return fromDouble(number);
    }
    }
}

QString Money::toText() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    // -40.3 has magnitude 403000, which prints as "-" "40" "." "3000".
    return QStringLiteral("%1%2.%3")
            .arg(m_units < 0 ? QStringLiteral("-") : QString())
            .arg(magnitude / Scale)
            .arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
}

QString Money::toFixed2() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    // Rounds the hundredths of a cent away from zero. 12.3450 has 123450 units, giving 1234 cents
    // with 50 left over, so 1235 and "12.35". A negative value that rounds to 0.00 prints without
    // the minus sign.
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
    // "59.7000" loses its zeros and becomes "59.7". "0.0000" becomes "0." and then "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

Money Money::times(qint64 quantity) const
{
    return checked(Wide(m_units) * quantity);
}

Money Money::times(Money factor) const
{
    // The product of two unit counts carries Scale twice, so it is divided once. 2.5 × 1.5 gives
    // 25000 × 15000 = 375,000,000, and dividing by 10000 gives 37500, which is 3.75.
    return checked(divideHalfEven(Wide(m_units) * factor.m_units, Scale));
}

qint64 Money::roundedHalfEven() const
{
    // 2.5 gives 2 and 3.5 gives 4.
    return qint64(divideHalfEven(m_units, Scale));
}

Money Money::operator+(Money o) const
{
    return checked(Wide(m_units) + o.m_units);
}

Money Money::operator-(Money o) const
{
    return checked(Wide(m_units) - o.m_units);
}

qint64 pointsPerUnit(Money salePrice, qint64 pointsRate)
{
    // price/100*rate in units: units*rate / (100*Scale), truncated toward zero.
    return qint64((Wide(salePrice.units()) * pointsRate) / (Wide(100) * Money::Scale));
}

} // namespace vxr
