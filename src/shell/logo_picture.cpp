/*
 * Supplies the logo from raw pixels in the program's resources, or paints it when they do not fit.
 */
#include "logo_picture.h"

#include "core/gear_outline.h"

#include <QPainter>
#include <QResource>

QImage drawLogoPicture()
{
    QImage image(LogoSide, LogoSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre, (80, 80), because the outline is built around (0, 0).
    p.translate(LogoSide / 2.0, LogoSide / 2.0);
    p.setPen(QPen(QColor(0x20, 0x4a, 0x87), 3));
    p.setBrush(QColor(0x72, 0x9f, 0xcf));
    p.drawPath(gearOutline(QPointF(0, 0), 70, 56, 24, 12));
    return image;
}

QPixmap logoPicture()
{
    const QResource drawn(QStringLiteral(":/tarvin/logo.argb32"));
    // 160 × 160 × 4 makes 102400 bytes. The size must match exactly, since the QImage below reads
    // that many straight from the resource.
    constexpr qint64 bytes = qint64(LogoSide) * LogoSide * 4;
    if (!drawn.isValid() || drawn.compressionAlgorithm() != QResource::NoCompression || drawn.size() != bytes)
        return QPixmap::fromImage(drawLogoPicture());
    const QImage kept(drawn.data(), LogoSide, LogoSide, LogoSide * 4, QImage::Format_ARGB32_Premultiplied);
    // fromImage copies: the picture outlives nothing it points into.
    return QPixmap::fromImage(kept);
}
