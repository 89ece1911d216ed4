#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace vxr {

// An exact amount of money (or of points): ten-thousandths in a 64-bit integer,
// the precision of a currency column. Never goes through binary floating point
// except when a value read from a REAL column is rounded back to four decimals.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static constexpr Money fromWhole(qint64 whole) { return fromUnits(whole * Scale); }

    // Parses a typed amount: optional sign, digits, at most one point. More than
    // four decimals are rounded half to even. Anything else gives no value.
    static std::optional<Money> parse(QStringView text);
    // Rounds a floating-point value to the nearest ten-thousandth.
    static Money fromDouble(double value);
    // A database value: integer, floating point or exact decimal text. Null is 0.
    static Money fromVariant(const QVariant &value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }

    // Exact decimal text with four decimals ("40.3000"), for binding.
    QString toText() const;
    // The "0.00" form, halves rounded away from zero.
    QString toFixed2() const;
    // General number text: no trailing zeros, a point only when needed (59.7, 0, -0.3).
    QString toGeneralText() const;

    Money times(qint64 quantity) const { return fromUnits(m_units * quantity); }
    // Exact product rounded half to even to four decimals.
    Money times(Money factor) const;
    // Whole number, halves to the even neighbour.
    qint64 roundedHalfEven() const;
    // Whole number, truncated toward zero.
    qint64 truncated() const { return m_units / Scale; }

    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    qint64 m_units = 0;
};

// Points earned by one unit: sale price ÷ 100 × points rate, truncated toward zero.
qint64 pointsPerUnit(Money salePrice, qint64 pointsRate);

} // namespace vxr
