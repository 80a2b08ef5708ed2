#include "shell_open.h"

#include "user_prompt.h"

#include <QDesktopServices>
#include <QDir>

namespace {
UrlOpener g_opener;
}

void setUrlOpener(UrlOpener opener)
{
    g_opener = std::move(opener);
}

QUrl shellOpenUrl(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    // "C:\..." reads as an address with the scheme "c": a scheme of one letter is a drive.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(target));
}

bool ShellOpen(const QString &target)
{
    const QUrl url = shellOpenUrl(target);
    const bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        UserPrompt::information(QStringLiteral("Не удалось открыть ") + target +
                                QStringLiteral(": в системе не задана программа, которая его открывает."));
    return opened;
}
