#include "logo_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <QtMath>

QImage drawLogoPicture()
{
    QImage image(LogoSide, LogoSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(LogoSide / 2.0, LogoSide / 2.0);
    QPainterPath gear;
    const int teeth = 12;
    for (int i = 0; i < teeth * 2; ++i) {
        const double r = (i % 2 == 0) ? 70 : 56;
        const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const QPointF p0(r * qCos(a0), r * qSin(a0)), p1(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 0), 24, 24);
    p.setPen(QPen(QColor(0x20, 0x4a, 0x87), 3));
    p.setBrush(QColor(0x72, 0x9f, 0xcf));
    p.drawPath(gear.subtracted(hole));
    return image;
}

QPixmap logoPicture()
{
    const QResource drawn(QStringLiteral(":/tarvin/logo.argb32"));
    constexpr qint64 bytes = qint64(LogoSide) * LogoSide * 4;
    if (!drawn.isValid() || drawn.compressionAlgorithm() != QResource::NoCompression || drawn.size() != bytes)
        return QPixmap::fromImage(drawLogoPicture());
    const QImage kept(drawn.data(), LogoSide, LogoSide, LogoSide * 4, QImage::Format_ARGB32_Premultiplied);
    // fromImage copies: the picture outlives nothing it points into.
    return QPixmap::fromImage(kept);
}
