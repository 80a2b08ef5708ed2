#include "price_input.h"

#include "core/app_locale.h"
#include "core/tarvin_error.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isMinus(QChar c)
{
    return c == u'-' || c == QChar(0x2212);
}

// The locale's sign and code, and the ruble as Russian users write it; the longest first, so
// "руб." goes before "р".
QStringList currencySigns(const QLocale &locale)
{
    QStringList signs{locale.currencySymbol(QLocale::CurrencySymbol),
                      locale.currencySymbol(QLocale::CurrencyIsoCode),
                      QStringLiteral("₽"),
                      QStringLiteral("руб."),
                      QStringLiteral("руб"),
                      QStringLiteral("р."),
                      QStringLiteral("р"),
                      QStringLiteral("RUB")};
    signs.removeAll(QString());
    std::stable_sort(signs.begin(), signs.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return signs;
}

// Takes one currency sign off the start or the end of text.
void takeCurrencySign(QString &text, const QStringList &signs)
{
    for (const QString &sign : signs) {
        if (text.startsWith(sign, Qt::CaseInsensitive)) {
            text = text.mid(sign.size()).trimmed();
            return;
        }
        if (text.endsWith(sign, Qt::CaseInsensitive)) {
            text.chop(sign.size());
            text = text.trimmed();
            return;
        }
    }
}

bool takeMinus(QString &text)
{
    if (text.isEmpty() || !isMinus(text.at(0)))
        return false;
    text = text.mid(1).trimmed();
    return true;
}

// The number as the locale writes it ("1 234,50"), as decimal text with a point ("1234.50");
// empty when it is none. A thousands separator counts only before a group of three digits, so
// under a locale that groups with a point "12.50" is no number either.
QString decimalText(const QString &text, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Russian groups with a no-break blank; a user types an ordinary one.
    const bool blankGroups = group.size() == 1 && group.at(0).isSpace();
    auto isGroup = [&](QChar c) {
        return blankGroups ? c.isSpace() : group.size() == 1 && c == group.at(0) && group != point;
    };

    QString out;
    qsizetype i = 0;
    int digitsInGroup = 0;
    bool grouped = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c)) {
            out += c;
            ++digitsInGroup;
            anyDigit = true;
        } else if (isGroup(c)) {
            const bool groupFits = grouped ? digitsInGroup == 3 : digitsInGroup >= 1 && digitsInGroup <= 3;
            if (!groupFits)
                return {};
            grouped = true;
            digitsInGroup = 0;
        } else {
            break;
        }
    }
    if (grouped && digitsInGroup != 3)
        return {};
    if (i < text.size() && point.size() == 1 && text.at(i) == point.at(0)) {
        out += u'.';
        for (++i; i < text.size(); ++i) {
            if (!isAsciiDigit(text.at(i)))
                return {};
            out += text.at(i);
            anyDigit = true;
        }
    }
    if (i != text.size() || !anyDigit)
        return {};
    return out;
}

PriceReading refused(const QString &problem)
{
    return PriceReading{false, Money(), problem};
}

// Digits after the point that count: zeros at the end change no amount.
int significantDecimals(const QString &decimal)
{
    const qsizetype point = decimal.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = decimal.size();
    while (end > point + 1 && decimal.at(end - 1) == u'0')
        --end;
    return int(end - point - 1);
}

QString afterThePoint(const QString &point)
{
    if (point == QLatin1String(","))
        return QStringLiteral("После запятой");
    if (point == QLatin1String("."))
        return QStringLiteral("После точки");
    return QStringLiteral("После знака «%1»").arg(point);
}

} // namespace

PriceReading readPrice(const QString &text, const QString &field)
{
    const QLocale locale = appLocale();
    QString rest = text.trimmed();
    // "(1,00 $)" and "-1,00 ₽", the sign before or after the currency sign.
    bool negative = false;
    if (rest.size() >= 2 && rest.startsWith(u'(') && rest.endsWith(u')')) {
        negative = true;
        rest = rest.mid(1, rest.size() - 2).trimmed();
    }
    negative = takeMinus(rest) || negative;
    takeCurrencySign(rest, currencySigns(locale));
    negative = takeMinus(rest) || negative;

    const QString decimal = decimalText(rest, locale);
    if (decimal.isEmpty())
        return refused(
            QStringLiteral("%1 задана неверно: \"%2\". Введите сумму цифрами, например 150").arg(field, text) +
            locale.decimalPoint() + QStringLiteral("00."));
    if (negative)
        return refused(QStringLiteral("%1 не может быть меньше нуля: \"%2\".").arg(field, text));
    // Kopecks at most: a finer amount is shown rounded, and the next change of its row would store that.
    if (significantDecimals(decimal) > PriceDecimals)
        return refused(QStringLiteral("%1 задана неверно: \"%2\". %3 — не больше двух цифр (копейки), например 12")
                           .arg(field, text, afterThePoint(locale.decimalPoint())) +
                       locale.decimalPoint() + QStringLiteral("35."));
    bool fits = false;
    const Money amount = Money::fromDecimalText(decimal, &fits);
    if (!fits || amount >= PriceLimit) {
        // "лв." ends the sentence already.
        const QString limit = PriceLimit.display();
        return refused(QStringLiteral("%1 слишком велика: \"%2\". Цена должна быть меньше ").arg(field, text) + limit +
                       (limit.endsWith(u'.') ? QString() : QStringLiteral(".")));
    }
    return PriceReading{true, amount, QString()};
}

Money checkedPrice(const QString &text, const QString &field)
{
    const PriceReading reading = readPrice(text, field);
    if (!reading.ok)
        throw TarvinError(reading.problem);
    return reading.amount;
}
