#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>

class QVariant;

// An amount of money in fixed point with four decimals (units of 1/10000), like the currency
// type the windows read. Prices, line totals and sums never pass through binary floating point
// here; only a value that the database already returned as a floating number (SQLite's REAL) is
// rounded to four decimals on the way in.
class Money
{
public:
    static constexpr qint64 UnitsPerWhole = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromWhole(qint64 whole) { return Money(whole * UnitsPerWhole); }

    // "1234.50", "-0.5", "12", "1234,50": an optional sign, digits, one decimal point or comma and
    // digits; more than four decimals are rounded half away from zero. Anything else gives 0 and
    // *ok = false.
    static Money fromDecimalText(QStringView text, bool *ok = nullptr);
    // A value as a database driver delivers it: a number, a decimal text or NULL (0).
    static Money fromVariant(const QVariant &value, bool *ok = nullptr);
    // The nearest amount of four decimals; not ok (and 0) for what is no finite amount.
    static Money fromDouble(double value, bool *ok = nullptr);

    constexpr qint64 units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }

    // Decimal text with a point for an SQL statement: at least two decimals, at most four
    // ("1234.50", "0.1250", "-3.00").
    QString toSqlText() const;
    // The amount in the currency format of appLocale(): "1 234,50 ₽" under Russian settings.
    QString display() const;

    constexpr Money operator+(Money other) const { return Money(m_units + other.m_units); }
    constexpr Money operator-(Money other) const { return Money(m_units - other.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    Money &operator-=(Money other)
    {
        m_units -= other.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// A line total, price × quantity, and a sum of such: in the units of Money but wider, since two
// billion pieces at a billion pass Money's range. Any Money times any quantity fits exactly.
class MoneyTotal
{
public:
    constexpr MoneyTotal() = default;
    constexpr MoneyTotal(Money amount) : m_units(amount.units()) {}

    // As Money::display(), however large.
    QString display() const;

    constexpr MoneyTotal operator+(MoneyTotal other) const { return MoneyTotal(m_units + other.m_units); }
    MoneyTotal &operator+=(MoneyTotal other)
    {
        m_units += other.m_units;
        return *this;
    }
    constexpr auto operator<=>(const MoneyTotal &) const = default;

    friend constexpr MoneyTotal operator*(Money price, qint64 quantity);

private:
    using Units = __int128;
    constexpr explicit MoneyTotal(Units units) : m_units(units) {}
    Units m_units = 0;
};

constexpr MoneyTotal operator*(Money price, qint64 quantity)
{
    return MoneyTotal(MoneyTotal::Units(price.units()) * quantity);
}

constexpr MoneyTotal operator*(qint64 quantity, Money price)
{
    return price * quantity;
}

Q_DECLARE_METATYPE(Money)
