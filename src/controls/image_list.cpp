#include "image_list.h"

#include <QApplication>
#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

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

namespace {

// An entry's picture, looked up in the theme (or drawn) the first time it is drawn or named: the
// lists hold every command's picture, and start-up shows only a few of them.
class EntryIconEngine : public QIconEngine
{
public:
    explicit EntryIconEngine(const ImageList::Entry &entry) : m_entry(entry) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (mode == QIcon::Normal || scale != 1.0)
            return icon().pixmap(size, scale, mode, state);
        return styled(mode, icon().pixmap(size, 1.0, QIcon::Normal, state));
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The theme's name; none for a drawn glyph.
    QString iconName() override { return icon().name(); }
    // Never null: a name the theme lacks is drawn.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ImageListEntry"); }
    QIconEngine *clone() const override { return new EntryIconEngine(*this); }

private:
    QIcon &icon()
    {
        if (!m_resolved) {
            m_resolved = true;
            m_icon = m_entry.themeName.isEmpty() ? QIcon() : QIcon::fromTheme(m_entry.themeName);
            if (m_icon.isNull())
                m_icon = drawnIcon(m_entry.glyph, m_entry.colour);
        }
        return m_icon;
    }
    // A disabled or selected picture made from the normal one with the present colours: the
    // theme's SVG engine keeps the one it made first, whatever the colours since.
    static QPixmap styled(QIcon::Mode mode, const QPixmap &normal)
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return normal;
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }

    ImageList::Entry m_entry;
    bool m_resolved = false;
    QIcon m_icon;
};

} // namespace

ImageList::ImageList(const QList<Entry> &entries)
{
    // Copies of an icon share its engine, so each entry is looked up once however many commands show it.
    for (const Entry &e : entries)
        m_icons.append(QIcon(new EntryIconEngine(e)));
}

QIcon ImageList::icon(int index) const
{
    if (index < 0 || index >= m_icons.size())
        return {};
    return m_icons[index];
}
