#include "file_icon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {

using Files = QList<std::pair<QSize, QString>>;

int area(const QSize &s)
{
    return s.width() * s.height();
}

// The smallest file at least as large (by area) as asked for, else the largest.
const std::pair<QSize, QString> *bestFile(const Files &files, const QSize &asked)
{
    const std::pair<QSize, QString> *enough = nullptr, *largest = nullptr;
    for (const auto &file : files) {
        if (area(file.first) >= area(asked) && (!enough || area(file.first) < area(enough->first)))
            enough = &file;
        if (!largest || area(file.first) > area(largest->first))
            largest = &file;
    }
    return enough ? enough : largest;
}

// A picture larger than asked for is scaled down to fit, keeping its shape; a smaller one stays.
QSize shownSize(const QSize &file, const QSize &asked)
{
    return file.width() <= asked.width() && file.height() <= asked.height() ? file
                                                                            : file.scaled(asked, Qt::KeepAspectRatio);
}

// Read by the PNG handler built into Qt. Even with the format named, a reader that may detect
// the format asks every image plugin whether it can read the file, and that loads them all.
QImage readPng(const QString &fileName)
{
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

class FileIconEngine : public QIconEngine
{
public:
    explicit FileIconEngine(Files files) : m_files(std::move(files)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap p = pixmap(rect.size(), mode, state);
        QRect target(QPoint(), p.size());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, p);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const auto *file = bestFile(m_files, size);
        if (!file || size.isEmpty())
            return {};
        return shownSize(file->first, size);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const auto *file = bestFile(m_files, size);
        if (!file || size.isEmpty())
            return {};
        const QSize shown = shownSize(file->first, size);
        // One size may be drawn from two files (one of its own, one scaled down): both are kept.
        QPixmap &drawn = m_drawn[{file->second, shown}];
        if (drawn.isNull()) {
            drawn = QPixmap::fromImage(readPng(file->second));
            // Scaled as a pixmap, as Qt's icons are: the same pixels.
            if (!drawn.isNull() && drawn.size() != shown)
                drawn = drawn.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (mode == QIcon::Normal || drawn.isNull())
            return drawn;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto &file : m_files)
            sizes.append(file.first);
        return sizes;
    }
    bool isNull() override { return m_files.isEmpty(); }
    QString key() const override { return QStringLiteral("TarvinFileIcon"); }
    QIconEngine *clone() const override { return new FileIconEngine(*this); }

private:
    Files m_files;
    QHash<std::pair<QString, QSize>, QPixmap> m_drawn;
};

} // namespace

QIcon iconFromFiles(const QList<std::pair<QSize, QString>> &files)
{
    return QIcon(new FileIconEngine(files));
}
