/*
 * Decides whether a sale may carry a given date, by comparing it, today and the last sale's date
 * as day numbers. The first rule broken yields a Russian text with two of the dates, and an empty
 * text means consent. SaleDateAllowed supplies the clock and the session's state, shows the text
 * and turns it into a bool.
 */
#include "sale_date_rule.h"

#include "core/app_locale.h"
#include "core/clock.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/connection/sql_text.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

QString shortDate(const QDate &date)
{
    return appLocale().toString(date, QLocale::ShortFormat);
}

// The reason, the two dates and what to do.
QString refusal(const QString &reason, const QDate &shownDate, const QDate &today)
{
    return reason + crlf + QStringLiteral("Дата продажи : ") + shortDate(shownDate) + crlf +
           QStringLiteral("Текущая дата : ") + shortDate(today) + crlf + QStringLiteral("Продажа товара невозможна.") +
           crlf + QStringLiteral("Пригласите Администратора для устранения ошибки!");
}

} // namespace

QString SaleDateRefusal(const QDate &today, const QDate &lastSaleDate, const QDate &saleDate)
{
    const int t = DayNumber(today);
    const int l = DayNumber(lastSaleDate);
    const int d = DayNumber(saleDate);
    // Comes first, so a sale dated today is refused too: with today 10 May and the last sale 12
    // May, no date passes.
    if (t < l)
        return refusal(QStringLiteral("Дата последней продажи больше текущей даты:"), lastSaleDate, today);
    if (t < d)
        return refusal(QStringLiteral("Вы не можете продать товар датой будущего периода:"), saleDate, today);
    if (t > d)
        return refusal(QStringLiteral("Вы не можете продать товар датой прошлого периода:"), saleDate, today);
    return {};
}

bool SaleDateAllowed(const QDate &saleDate)
{
    // Returns before the dates are compared, so even a last sale after today does not stop the
    // administrator.
    if (SessionState.IsAdministrator)
        return true;
    const QString text = SaleDateRefusal(Clock::today(), SessionState.LastSaleDate, saleDate);
    if (text.isEmpty())
        return true;
    UserPrompt::ask(text, UserPrompt::Icon::Error, UserPrompt::Ok, UserPrompt::Ok);
    return false;
}
