#include "program_icon.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// The sizes the build draws (src/shell/CMakeLists.txt).
const QList<int> &drawnSides()
{
    static const QList<int> sides{16, 24, 32, 48, 64, 128};
    return sides;
}

class ProgramIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }
    // Square; a side that was not drawn is scaled down from the next larger one (or up from the
    // largest). The same picture in every mode and state.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return {};
        QPixmap &drawn = m_drawn[side];
        if (drawn.isNull()) {
            int source = drawnSides().last();
            for (int s : drawnSides())
                if (s >= side) {
                    source = s;
                    break;
                }
            // The format named: no image plugin is asked to recognise the file.
            QImage image(QStringLiteral(":/tarvin/icons/tarvin-%1.png").arg(source), "PNG");
            if (!image.isNull() && source != side)
                image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            drawn = QPixmap::fromImage(image);
        }
        return drawn;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int s : drawnSides())
            sizes.append(QSize(s, s));
        return sizes;
    }
    QString key() const override { return QStringLiteral("TarvinProgramIcon"); }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

private:
    QHash<int, QPixmap> m_drawn;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}
