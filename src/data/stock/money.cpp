#include "money.h"

#include "core/app_locale.h"

#include <QLocale>
#include <QVariant>
#include <cmath>
#include <limits>

namespace {

constexpr int MaxDecimals = 4;

// Halves go away from zero, as a shop rounds.
qint64 roundedUnits(bool negative, qint64 whole, qint64 fraction, int fractionDigits, int extraDigit)
{
    qint64 units = whole * Money::UnitsPerWhole;
    for (int i = fractionDigits; i < MaxDecimals; ++i)
        fraction *= 10;
    units += fraction;
    if (extraDigit >= 5)
        ++units;
    return negative ? -units : units;
}

int currencyDecimals(const QLocale &locale)
{
    // The locale's number of currency digits, read off its format of zero without the sign, which
    // may hold the decimal point itself ("B/.0.00").
    QString zero = locale.toCurrencyString(0.0);
    zero.remove(locale.currencySymbol());
    const QChar point = locale.decimalPoint().isEmpty() ? QChar('.') : locale.decimalPoint().at(0);
    const int at = zero.indexOf(point);
    if (at < 0)
        return 0;
    int digits = 0;
    for (int i = at + 1; i < zero.size() && zero.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

// The whole part as the locale groups it. Past what QLocale takes, the lower eighteen digits go
// through it behind a leading 1 that is then cut off: their groups of three come out the same.
QString wholeText(const QLocale &locale, unsigned __int128 whole)
{
    if (whole <= quint64(std::numeric_limits<qlonglong>::max()))
        return locale.toString(qlonglong(whole));
    constexpr qint64 lowerLimit = 1'000'000'000'000'000'000;
    const QString lower = locale.toString(qlonglong(lowerLimit + qint64(whole % lowerLimit)));
    return locale.toString(qulonglong(whole / lowerLimit)) + lower.mid(locale.toString(1).size());
}

// An amount of units in the currency format of appLocale(), for Money and the wider MoneyTotal.
QString displayUnits(__int128 units)
{
    const QLocale locale = appLocale();
    const int decimals = currencyDecimals(locale);
    unsigned __int128 divisor = 1;
    for (int i = decimals; i < MaxDecimals; ++i)
        divisor *= 10;
    unsigned __int128 magnitude = units < 0 ? -static_cast<unsigned __int128>(units) : units;
    magnitude = (magnitude + divisor / 2) / divisor; // in the currency's smallest digit
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = units < 0 && magnitude != 0;

    QString number = wholeText(locale, magnitude / scale);
    if (decimals > 0)
        number += locale.decimalPoint() + QStringLiteral("%1").arg(qint64(magnitude % scale), decimals, 10, QChar('0'));

    // The locale places the symbol and the sign; its pattern is read off a whole 1 or -1.
    QString pattern = locale.toCurrencyString(qlonglong(negative ? -1 : 1));
    const int one = pattern.indexOf(QChar('1'));
    if (one < 0)
        return number;
    return pattern.replace(one, 1, number);
}

} // namespace

Money Money::fromDecimalText(QStringView text, bool *ok)
{
    const QStringView t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int wholeDigits = 0;
    int fractionDigits = 0;
    int extraDigit = 0;
    bool seenPoint = false;
    bool valid = true;
    constexpr qint64 wholeLimit = std::numeric_limits<qint64>::max() / UnitsPerWhole - 1;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            const int d = c.unicode() - '0';
            if (!seenPoint) {
                if (whole > wholeLimit / 10) {
                    valid = false;
                    break;
                }
                whole = whole * 10 + d;
                ++wholeDigits;
            } else if (fractionDigits < MaxDecimals) {
                fraction = fraction * 10 + d;
                ++fractionDigits;
            } else if (fractionDigits == MaxDecimals) {
                extraDigit = d;
                ++fractionDigits;
            }
        } else if ((c == u'.' || c == u',') && !seenPoint) {
            seenPoint = true;
        } else {
            valid = false;
            break;
        }
    }
    if (wholeDigits == 0 && (!seenPoint || fractionDigits == 0))
        valid = false;
    if (ok)
        *ok = valid;
    if (!valid)
        return Money();
    return Money(roundedUnits(negative, whole, fraction, qMin(fractionDigits, MaxDecimals), extraDigit));
}

Money Money::fromDouble(double d, bool *ok)
{
    // A REAL from SQLite: the nearest four-decimal amount is the value that was written.
    const double scaled = d * double(UnitsPerWhole);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18) {
        if (ok)
            *ok = false;
        return Money();
    }
    return Money(std::llround(scaled));
}

Money Money::fromVariant(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    if (value.isNull())
        return Money();
    // The engines' own types first, read in place: a listing reads a sum from every row.
    switch (value.typeId()) {
    case QMetaType::Int:
        return fromWhole(*static_cast<const int *>(value.constData()));
    case QMetaType::LongLong:
        return fromWhole(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Double:
        return fromDouble(*static_cast<const double *>(value.constData()), ok);
    default:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return fromWhole(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), ok);
    default:
        if (value.typeId() == qMetaTypeId<Money>())
            return value.value<Money>();
        return fromDecimalText(value.toString(), ok);
    }
}

QString Money::toSqlText() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    qint64 fraction = magnitude % UnitsPerWhole;
    int digits = MaxDecimals;
    while (digits > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    return QStringLiteral("%1%2.%3").arg(m_units < 0 ? QStringLiteral("-") : QString(),
                                         QString::number(magnitude / UnitsPerWhole),
                                         QString::number(fraction).rightJustified(digits, u'0'));
}

QString Money::display() const
{
    return displayUnits(m_units);
}

QString MoneyTotal::display() const
{
    return displayUnits(m_units);
}
