/*
 * A process-wide override, once set, wins over the system locale on every appLocale() call until
 * cleared; it is read and written without a lock.
 */
#include "app_locale.h"

#include <optional>

namespace {
std::optional<QLocale> g_override;
}

QLocale appLocale()
{
    if (g_override)
        return *g_override;
    QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

void setAppLocaleOverride(const QLocale &locale)
{
    g_override = locale;
}

void clearAppLocaleOverride()
{
    g_override.reset();
}
