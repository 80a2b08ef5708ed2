#include "icon_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstring>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A file: this mark, the width and the height (32-bit, in the machine's order: the cache never
// leaves it), then the rows of premultiplied ARGB32 pixels.
constexpr char Mark[8] = {'T', 'R', 'V', 'P', 'I', 'X', '0', '1'};
constexpr qsizetype HeaderSize = sizeof Mark + 2 * sizeof(qint32);
constexpr int LargestSide = 1024;

QString fileName(const QString &name, const QSize &size)
{
    return QStringLiteral("%1-%2x%3.argb32").arg(name, QString::number(size.width()), QString::number(size.height()));
}

QByteArray encoded(const QImage &picture, QByteArray bytes = QByteArray(Mark, sizeof Mark))
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qint32 width = image.width(), height = image.height();
    bytes.append(reinterpret_cast<const char *>(&width), sizeof width);
    bytes.append(reinterpret_cast<const char *>(&height), sizeof height);
    for (int y = 0; y < height; ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(width) * 4);
    return bytes;
}

// The pixels after a header that ends in the width and the height; none when the bytes are no
// picture (of this size, when one is given).
QImage decodedImage(const QByteArray &bytes, qsizetype headerSize, const QSize &size = {})
{
    if (bytes.size() < headerSize)
        return {};
    qint32 width = 0, height = 0;
    std::memcpy(&width, bytes.constData() + headerSize - 2 * sizeof(qint32), sizeof width);
    std::memcpy(&height, bytes.constData() + headerSize - sizeof(qint32), sizeof height);
    if ((size.isValid() && QSize(width, height) != size) || width <= 0 || height <= 0 || width > LargestSide ||
        height > LargestSide || bytes.size() != headerSize + qsizetype(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + headerSize + qsizetype(y) * width * 4, size_t(width) * 4);
    return image;
}

QPixmap decoded(const QByteArray &bytes, const QSize &size)
{
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Mark, sizeof Mark) != 0)
        return {};
    QImage image = decodedImage(bytes, HeaderSize, size);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

// What the pictures depend on: the themes looked in, the dates of their index and cache files in
// every folder searched, and the version of the Qt that runs (its SVG drawing, its styles and text):
// Qt is updated without the program being built again.
QByteArray themeStamp()
{
    QByteArray stamp = QByteArray(qVersion()) + QByteArray(Mark, sizeof Mark);
    const QStringList themes = {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    for (const QString &path : QIcon::themeSearchPaths())
        for (const QString &theme : themes)
            for (const char *file : {"index.theme", "icon-theme.cache"}) {
                const QString filePath = path + u'/' + theme + u'/' + QLatin1String(file);
                stamp += '|' + filePath.toUtf8() + ':' + IconCache::fileStamp(filePath);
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

// At most limit bytes of the file; empty when it cannot be read. On Unix one read of a file opened
// by its name: a start reads a picture for every button of its tool bars, and QFile's opening,
// size check and reading took several calls into the system for each.
QByteArray readUpTo(const QString &path, qsizetype limit)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(limit);
#endif
}

} // namespace

QPixmap IconCache::load(const QString &name, const QSize &size)
{
    if (folder().isEmpty())
        return {};
    const QString path = QDir(folder()).filePath(fileName(name, size));
    return decoded(readUpTo(path, HeaderSize + qsizetype(size.width()) * size.height() * 4 + 1), size);
}

void IconCache::store(const QString &name, const QSize &size, const QPixmap &pixmap)
{
    if (pixmap.isNull() || !prepareFolder())
        return;
    QSaveFile file(QDir(folder()).filePath(fileName(name, size)));
    if (file.open(QIODevice::WriteOnly) && file.write(encoded(pixmap.toImage())) >= 0)
        file.commit();
}

QByteArray IconCache::fileStamp(const QString &path)
{
#ifdef Q_OS_LINUX
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QByteArrayLiteral("-");
    return QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec)) +
           ':' + QByteArray::number(qint64(info.st_size));
#else
    const QFileInfo info(path);
    return info.exists()
               ? QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':' + QByteArray::number(info.size())
               : QByteArrayLiteral("-");
#endif
}
