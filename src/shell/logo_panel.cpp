/*
 * Draws the gear as an antialiased picture and shows it above a bold line of text in a raised
 * frame. The constructor calls drawLogoPicture() once and its label keeps the resulting pixmap, so
 * a repaint does not draw the outline again.
 */
#include "logo_panel.h"

#include "core/gear_outline.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

QImage drawLogoPicture()
{
    QImage image(LogoSide, LogoSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so they are cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the picture's middle, (80, 80), so the outline can be centred on (0, 0).
    p.translate(LogoSide / 2.0, LogoSide / 2.0);
    p.setPen(QPen(QColor(0x20, 0x4a, 0x87), 3));
    p.setBrush(QColor(0x72, 0x9f, 0xcf));
    p.drawPath(gearOutline(QPointF(0, 0), 70, 56, 24, 12));
    return image;
}

LogoPanel::LogoPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelLogo"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("LogoPicture"));
    picture->setPixmap(QPixmap::fromImage(drawLogoPicture()));
    picture->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(QStringLiteral("Тарвин — учёт запчастей и продажи"), this);
    text->setObjectName(QStringLiteral("LogoText"));
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    text->setFont(f);
    layout->addWidget(picture);
    layout->addWidget(text);
}
