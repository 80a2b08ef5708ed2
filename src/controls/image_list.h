#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// An indexed list of images, as the commands and tree nodes refer to them by number.
// Images come from the installed icon theme, looked up when first drawn; a missing one is drawn,
// so a bare X server still shows a recognisable picture.
class ImageList
{
public:
    // One entry per index: a theme icon name, and the glyph and colour drawn when it is missing.
    struct Entry
    {
        QString themeName;
        QString glyph;
        QColor colour;
    };
    ImageList() = default;
    explicit ImageList(const QList<Entry> &entries);

    QIcon icon(int index) const; // empty for an index out of range
    int count() const { return int(m_icons.size()); }

private:
    QList<QIcon> m_icons;
};

QIcon drawnIcon(const QString &glyph, const QColor &colour);
