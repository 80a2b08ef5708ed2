#include "icon_theme.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

void useProgramIconTheme()
{
    // Start-up selects it before any window, and the data module again for windows made without
    // the program's start (the tests'): once is enough, the search paths' folders are read each time.
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString &dir : std::as_const(dataDirs)) {
        const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QDir(icons).exists())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(ProgramIconTheme));
    QIcon::setFallbackThemeName(QString::fromLatin1(FallbackIconTheme));
}
