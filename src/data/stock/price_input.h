#pragma once

#include "money.h"

#include <QString>

// The one reading of a price field, for every field where a price is typed or shown (the goods
// card, the sale dialog, the income dialog). It takes what the user writes and what the program
// shows: the locale's plain number ("1234,5", "1 234,50"), the locale's currency format
// ("1 234,50 ₽", "12,50 лв.", "$1,234.50") and the ruble signs a Russian user writes ("150р.",
// "1 234,50 руб."). Refused: a point where the locale writes a comma ("12.50" is not 1250), any
// other text that is no amount, a negative amount, an amount finer than PriceDecimals ("12,345";
// zeros after them, "12,500", change nothing and are taken) and an amount of PriceLimit or more.

// Kopecks: the program shows money with two decimals, so a price holds no more.
inline constexpr int PriceDecimals = 2;

// Prices stay below this. SQLite keeps money as REAL, and below it every amount of four decimals
// comes back to the last decimal; the fixed point of Money and of numeric(19,4) reach further.
inline constexpr Money PriceLimit = Money::fromWhole(100'000'000'000);

struct PriceReading
{
    bool ok = false;
    Money amount;
    // Why the text is no price, in Russian, naming the field and what to type; empty when ok.
    QString problem;
};

// field names the price in the message, as its label reads ("Цена продажи").
PriceReading readPrice(const QString &text, const QString &field);

// The amount of readPrice; throws TarvinError with its problem.
Money checkedPrice(const QString &text, const QString &field);
