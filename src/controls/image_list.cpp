#include "image_list.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

QIcon drawnIcon(const QString &glyph, const QColor &colour)
{
    QIcon icon;
    for (int size : {16, 22, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(colour.darker(150));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(int(size * 0.62));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pm.rect(), Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

ImageList::ImageList(const QList<Entry> &entries)
{
    for (const Entry &e : entries) {
        QIcon icon = e.themeName.isEmpty() ? QIcon() : QIcon::fromTheme(e.themeName);
        if (icon.isNull())
            icon = drawnIcon(e.glyph, e.colour);
        m_icons.append(icon);
    }
}

QIcon ImageList::icon(int index) const
{
    if (index < 0 || index >= m_icons.size())
        return {};
    return m_icons[index];
}
