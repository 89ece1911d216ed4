#pragma once

#include "Refusal.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace vxr {

// An amount of money that cannot be held: more than four decimals, beyond the
// range, or a text that is no number. The text says which, for the operator.
class MoneyError : public Refusal
{
public:
    using Refusal::Refusal;
};

// An exact amount of money (or of points): ten-thousandths in a 64-bit integer,
// the precision of a currency column.
//
// Range: at most 99 999 999 999.9999 either way (15 significant digits). Every
// value of the range survives a trip through an SQLite REAL column and fits
// PostgreSQL's NUMERIC(19,4). Every way in checks it: typed text, database
// values, products and sums raise MoneyError instead of wrapping around.
class Money
{
public:
    static constexpr qint64 Scale = 10000;
    static constexpr qint64 MaxUnits = 999'999'999'999'999;

    enum class ParseError {
        None,
        NotANumber, // empty, letters, signs inside, two points, a lone point
        TooManyDecimals, // more than four decimals
        OutOfRange, // beyond the range above
        BeyondCents, // typed money with more than two decimals
    };

    constexpr Money() = default;
    // Raises MoneyError beyond the range.
    static Money fromUnits(qint64 units);
    static Money fromWhole(qint64 whole);

    // Parses an amount: optional sign, digits, at most one point, at most four
    // decimals, within the range. Nothing else gives a value; why says what failed.
    static std::optional<Money> parse(QStringView text, ParseError *why = nullptr);
    // The same, raising MoneyError with the operator's message.
    static Money parseOrRefuse(QStringView text);
    // An amount a person types: what parse takes, to the cent at most. The
    // arithmetic keeps four decimals; what is typed as money has two.
    static std::optional<Money> parseTyped(QStringView text, ParseError *why = nullptr);
    // The same, raising MoneyError with the operator's message.
    static Money parseTypedOrRefuse(QStringView text);
    // The message for a text that parse refused.
    static QString parseMessage(QStringView text, ParseError why);

    // Rounds a floating-point value (a REAL column) to the nearest ten-thousandth.
    // Raises MoneyError for a value beyond the range or no number at all.
    static Money fromDouble(double value);
    // A database value: integer, floating point or exact decimal text (a numeric
    // column may hand over more decimals, which are rounded half to even). Null
    // is 0; anything else raises MoneyError.
    static Money fromVariant(const QVariant &value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Exact decimal text with four decimals ("40.3000"), for binding.
    QString toText() const;
    // The "0.00" form, halves rounded away from zero.
    QString toFixed2() const;
    // General number text: no trailing zeros, a point only when needed (59.7, 0, -0.3).
    QString toGeneralText() const;

    // Products and sums raise MoneyError beyond the range.
    Money times(qint64 quantity) const;
    // Exact product rounded half to even to four decimals.
    Money times(Money factor) const;
    // Whole number, halves to the even neighbour.
    qint64 roundedHalfEven() const;
    // Whole number, truncated toward zero.
    qint64 truncated() const { return m_units / Scale; }

    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const { return raw(-m_units); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;

    // The message of a value beyond the range.
    static QString rangeMessage();

private:
    static constexpr Money raw(qint64 units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    qint64 m_units = 0;
};

// Points earned by one unit: sale price ÷ 100 × points rate, truncated toward zero.
qint64 pointsPerUnit(Money salePrice, qint64 pointsRate);

} // namespace vxr
