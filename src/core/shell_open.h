#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a file, folder or address ("mailto:...", "https://...") with its default program. When
// nothing could open it the user is told so in a short message. Returns whether it opened.
bool ShellOpen(const QString &target);

// The address ShellOpen hands on: an address with a scheme as it is, anything else a local file.
QUrl shellOpenUrl(const QString &target);

// What really opens an address (QDesktopServices). Tests put in one of their own, so that no mail
// program or browser starts; an empty function puts the real one back.
using UrlOpener = std::function<bool(const QUrl &url)>;
void setUrlOpener(UrlOpener opener);
