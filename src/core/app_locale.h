#pragma once

#include <QLocale>

// The locale for money, dates and numbers: the system's, or Russian when the
// system has none (the C locale), so a bare machine still shows "1 234,50 ₽".
QLocale appLocale();

// Tests fix the locale; an invalid (default) QLocale goes back to the rule above.
void setAppLocaleOverride(const QLocale &locale);
void clearAppLocaleOverride();
