#pragma once

#include "data/connection/sql_text.h"

#include <QRegularExpression>
#include <QString>
#include <optional>

// The whole number a field holds, read by the same rule as CleanInteger (leading blanks and a sign
// allowed, nothing else, within 32 bits); nothing when the text is not one. CleanInteger alone
// cannot tell "0" from text that is no number at all.
inline std::optional<int> wholeNumber(const QString &text)
{
    const QString clean = CleanInteger(text);
    if (clean != QLatin1String("0"))
        return clean.toInt();
    static const QRegularExpression zero(QStringLiteral("^\\s*[+-]?0+$"));
    if (zero.match(text).hasMatch())
        return 0;
    return std::nullopt;
}
