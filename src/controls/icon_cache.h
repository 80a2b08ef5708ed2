#pragma once

#include <QPixmap>
#include <QString>

// The theme's pictures as drawn, kept between runs in the user's cache folder: start-up draws the
// tool bars from small files of their pixels instead of reading the theme's index and parsing its
// SVG files again (the pixels as they are, not PNG: decoding those took a good part of the first
// paint). The folder is named after the dates of the installed themes' index and cache files and
// Qt's version, so an update of a theme (or of Qt) starts afresh. Normal pictures only, at one
// device pixel to the pixel; the style makes the other modes from them.
namespace IconCache {
// None when that picture is not kept (or cannot be read).
QPixmap load(const QString &name, const QSize &size);
// Keeps it for the next run; a folder that cannot be written keeps nothing.
void store(const QString &name, const QSize &size, const QPixmap &pixmap);

// When the file or folder was last changed and its size, "-" when there is none (from stat on
// Unix: QFileInfo converts each time to the local zone).
QByteArray fileStamp(const QString &path);
} // namespace IconCache
