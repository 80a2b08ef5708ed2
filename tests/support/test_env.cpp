/*
 * Points the process at a temporary folder through environment variables and sets pauses and
 * locale, all in the constructor, so it must run before code that reads these settings.
 */
#include "test_env.h"

#include "core/app_locale.h"
#include "core/pause.h"

#include <QLocale>

TestEnvironment::TestEnvironment() : m_dir(std::make_unique<QTemporaryDir>())
{
    qputenv("TARVIN_SETTINGS", settingsPath().toUtf8());
    // The cache folder too: a suite neither reads nor leaves the user's.
    qputenv("XDG_CACHE_HOME", m_dir->filePath(QStringLiteral("cache")).toUtf8());
    setPauseScale(0);
    setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia));
}

QString TestEnvironment::settingsPath() const
{
    return m_dir->filePath(QStringLiteral("tarvin.reg"));
}

QString TestEnvironment::path(const QString &fileName) const
{
    return m_dir->filePath(fileName);
}

TestEnvironment &testEnvironment()
{
    // Built on the first call; later calls change nothing, and the folder lasts until exit.
    static TestEnvironment env;
    return env;
}
