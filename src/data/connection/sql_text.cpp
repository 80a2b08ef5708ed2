/*
 * Turns dates, typed numbers and a sort order into text that is placed inside a statement, and
 * formats money and row numbers for display. The date functions share one ISO day format and fall
 * back to NULL, while the number cleaners build their result digit by digit, so no other character
 * of the input can reach the output. ListOrdering is the one part with state: a header click sets
 * the order column, and the next listing compares it with the previous column to choose the
 * direction.
 */
#include "sql_text.h"

#include "core/app_locale.h"

#include <QLocale>
#include <QRegularExpression>
#include <limits>

namespace {

QString isoDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The locale's time separator, read off its short time format ("HH:mm" gives ":").
QChar timeSeparator()
{
    const QString format = appLocale().timeFormat(QLocale::ShortFormat);
    const qsizetype hour = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    for (qsizetype i = hour < 0 ? 0 : hour; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Starting at the hour, the first character that is neither a letter nor a blank is taken,
        // so "h:mm AP" gives ":".
        if (c != u'h' && c != u'H' && !c.isLetter() && !c.isSpace())
            return c;
    }
    return u':';
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which the arithmetic in
    // CleanInteger could not convert.
    return c >= u'0' && c <= u'9';
}

} // namespace

QString SqlDate(const QDate &date)
{
    return date.isValid() ? QLatin1Char('\'') + isoDay(date) + QLatin1Char('\'') : QStringLiteral("NULL");
}

QString SqlDate(const QDateTime &moment)
{
    return SqlDate(moment.isValid() ? moment.date() : QDate());
}

QString SqlHashDate(const QDate &date)
{
    return date.isValid() ? QLatin1Char('#') + isoDay(date) + QLatin1Char('#') : QStringLiteral("NULL");
}

QString SqlHashDate(const QDateTime &moment)
{
    return SqlHashDate(moment.isValid() ? moment.date() : QDate());
}

QString SqlDateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return QStringLiteral("NULL");
    const QTime time = moment.time();
    // Hours 0 and 12 both show as 12: 00:05 becomes 12:05 AM, 12:05 becomes 12:05 PM and 15:45
    // becomes 03:45 PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("'%1 %2%3%4 %5'")
        .arg(isoDay(moment.date()), QString::number(hour12).rightJustified(2, u'0'), timeSeparator(),
             QString::number(time.minute()).rightJustified(2, u'0'),
             time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CleanInteger(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("0");
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == text.size())
        return QStringLiteral("0");
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            return QStringLiteral("0");
        value = value * 10 + (text.at(i).unicode() - '0');
        // The limit is one above the int maximum so that -2147483648 still gets through. Checking
        // after each digit also keeps a long run of digits from overflowing value.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return QStringLiteral("0");
    }
    if (negative)
        value = -value;
    // The sign is known only here: 2147483648 passed the loop but is refused unless it was
    // negative.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return QStringLiteral("0");
    return QString::number(value);
}

QString CleanPrice(const QString &text)
{
    const QString separator = appLocale().decimalPoint();
    const QChar point = separator.isEmpty() ? QChar(u'.') : separator.at(0);
    QString out;
    out.reserve(text.size());
    // A minus sign and group separators are dropped too: with a decimal comma, "-1 234,50" gives
    // "1234.50".
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            out += c;
        else if (c == point)
            out += u'.';
    }
    return out;
}

QString DigitsOnly(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (isAsciiDigit(c))
            out += c;
    return out;
}

int DigitsOnlyNumber(const QString &text)
{
    bool ok = false;
    const int value = DigitsOnly(text).toInt(&ok);
    return ok ? value : 0;
}

int DayNumber(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QDate DateFromDayNumber(int dayNumber)
{
    // Undoes DayNumber: 20240301 splits into 2024, 3 and 1. A 0 gives month 0 and day 0, hence an
    // invalid date again.
    return QDate(dayNumber / 10000, dayNumber % 10000 / 100, dayNumber % 100);
}

char *CopyPadded(char *dest, int n, const QByteArray &text)
{
    if (!dest || n < 0)
        return dest;
    // The loop includes index n, so dest needs room for n + 1 bytes: with n = 3, "ab" is followed
    // by two zero bytes.
    for (int i = 0; i <= n; ++i)
        dest[i] = i < text.size() ? text.at(i) : '\0';
    return dest;
}

QString formatMoney(const Money &amount)
{
    return amount.display();
}

QString formatMoney(const MoneyTotal &amount)
{
    return amount.display();
}

QString rowNumber(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QChar('0'));
}

bool ListOrdering::columnClicked(int tag)
{
    if (tag <= 0)
        return false;
    orderColumn = tag;
    return true;
}

QString ListOrdering::userListing()
{
    // The comparison must come before previousOrderColumn is updated. Both columns start at 1 with
    // ascending false, so the first listing by column 1 flips to ASC and the next one to DESC.
    ascending = orderColumn == previousOrderColumn ? !ascending : true;
    previousOrderColumn = orderColumn;
    listed = true;
    return orderByClause();
}

QString ListOrdering::refreshListing()
{
    // Falling through to userListing records the new column as shown, so a further refresh keeps
    // its direction.
    if (!listed || orderColumn != previousOrderColumn)
        return userListing();
    return orderByClause();
}

QString ListOrdering::orderByClause() const
{
    // The column goes in as a number, which SQL reads as a position in the select list, so tags
    // must follow the order of the selected columns.
    return QStringLiteral(" ORDER BY ") + QString::number(orderColumn) +
           (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}
