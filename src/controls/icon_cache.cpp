#include "icon_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString fileName(const QString &name, const QSize &size)
{
    return QStringLiteral("%1-%2x%3.png").arg(name, QString::number(size.width()), QString::number(size.height()));
}

// What the pictures depend on: the themes looked in, the dates of their index and cache files in
// every folder searched, and Qt's version (its SVG drawing).
QByteArray themeStamp()
{
    QByteArray stamp = QByteArrayLiteral(QT_VERSION_STR);
    const QStringList themes = {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    for (const QString &path : QIcon::themeSearchPaths())
        for (const QString &theme : themes)
            for (const char *file : {"index.theme", "icon-theme.cache"}) {
                const QFileInfo info(path + u'/' + theme + u'/' + QLatin1String(file));
                stamp += '|' + info.filePath().toUtf8() + ':' +
                         (info.exists() ? QByteArray::number(info.lastModified().toMSecsSinceEpoch()) : "-");
            }
    return QCryptographicHash::hash(stamp, QCryptographicHash::Sha1).toHex().left(16);
}

// The folder of the present themes; empty when there is no cache folder. Folders of earlier
// themes are removed when the first picture of new ones is kept.
const QString &folder()
{
    static const QString path = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty())
            return QString();
        return QDir(base).filePath(QStringLiteral("tarvin/icons/") + QString::fromLatin1(themeStamp()));
    }();
    return path;
}

bool prepareFolder()
{
    const QString &path = folder();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    QDir parent = QFileInfo(path).dir();
    for (const QString &old : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(parent.filePath(old)).removeRecursively();
    return QDir().mkpath(path);
}

} // namespace

QPixmap IconCache::load(const QString &name, const QSize &size)
{
    if (folder().isEmpty())
        return {};
    const QString file = QDir(folder()).filePath(fileName(name, size));
    if (!QFileInfo::exists(file))
        return {};
    QPixmap pixmap;
    pixmap.load(file, "PNG");
    return pixmap;
}

void IconCache::store(const QString &name, const QSize &size, const QPixmap &pixmap)
{
    if (pixmap.isNull() || !prepareFolder())
        return;
    QSaveFile file(QDir(folder()).filePath(fileName(name, size)));
    if (file.open(QIODevice::WriteOnly) && pixmap.save(&file, "PNG"))
        file.commit();
}
