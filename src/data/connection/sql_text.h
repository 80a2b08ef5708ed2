#pragma once

#include "data/stock/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// How values get into the text of a statement, the display formats of the lists and their ordering
// by column. Text a user typed never goes through here into a statement: it is a bound parameter.

// Date literals. An invalid (null) date stands for "no date" and gives "NULL"; a time of day is dropped.
QString SqlDate(const QDate &date); // '2024-03-01'
QString SqlDate(const QDateTime &moment);
QString SqlHashDate(const QDate &date); // #2024-03-01#
QString SqlHashDate(const QDateTime &moment);
QString SqlDateTime(const QDateTime &moment); // '2024-03-01 03:45 PM', the locale's time separator

// "0" for blank text; the whole number of text that is one (leading blanks and a sign allowed,
// nothing else, within 32 bits); "0" otherwise.
QString CleanInteger(const QString &text);
// The digits of text, the locale's decimal separator written as "."; everything else dropped.
// May be empty or hold several points: the statement that uses it then fails.
QString CleanPrice(const QString &text);
// The digits of text, in order.
QString DigitsOnly(const QString &text);
// DigitsOnly as a whole number, as the dialogs' input checks read a money field: 0 when there are
// no digits or the number does not fit 32 bits.
int DigitsOnlyNumber(const QString &text);

// yyyymmdd, e.g. 20240301; 0 for an invalid date.
int DayNumber(const QDate &date);
QDate DateFromDayNumber(int dayNumber);

// Writes exactly n + 1 bytes to dest (n >= 0): the bytes of text while it has them, 0 after. When
// text is longer than n + 1 bytes the copy is cut and has no terminating 0. Returns dest.
char *CopyPadded(char *dest, int n, const QByteArray &text);

// The money format of the lists and dialogs: the locale's currency format, "1 234,50 ₽".
QString formatMoney(const Money &amount);
QString formatMoney(const MoneyTotal &amount);
// Running row numbers with at least three digits: "001", "999", "1000".
QString rowNumber(int n);

// The ordering of a list window by column. Only the user's own listing ("Получить список", a header
// click) changes the order: userListing(). A listing the program starts (a notification, opening the
// window on other rows) shows the rows in the order on show: refreshListing(). A header click calls
// columnClicked(tag) first and lists again when it returns true.
struct ListOrdering
{
    int orderColumn = 1;
    int previousOrderColumn = 1;
    bool ascending = false;
    bool listed = false; // an order is on show

    // A header tag above 0 becomes the order column (true: list again); 0 or less does nothing.
    bool columnClicked(int tag);
    // Takes any tag as it is (the order sheet window has an ordering of its own for 0).
    void setOrderColumn(int column) { orderColumn = column; }
    // The same column as last time reverses the direction, another one sorts ascending.
    // Returns " ORDER BY <column> ASC" or " DESC".
    QString userListing();
    // The column and direction on show; the first listing of all sorts ascending by the order column,
    // and a column set since the last listing sorts ascending by it.
    QString refreshListing();
    // The clause of the order as it stands.
    QString orderByClause() const;
};
