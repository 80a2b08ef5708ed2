/*
 * Builds a price tag as a white frame of labels and paints it with a painter, without needing the
 * widget on the screen. The labels hold the whole state: ScaleControls changes their geometry and
 * fonts, and renderFrame and texts read them as they stand at that moment. SaveLayout records
 * positions and sizes under the labels' object names, and RestoreLayout puts them back, so those
 * names must stay unique. Hidden labels are left out of scaling, saving, texts and drawing.
 */
#include "tag_template.h"

#include "printing_fonts.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace {

// Trunc(f × v) as exact arithmetic gives it: 0.7 × 170 is 119, not 118.99999.
int scaled(double factor, int value)
{
    return int(std::floor(factor * value + 1e-9));
}

const QColor kInfoTip(0xff, 0xff, 0xe1);
const QColor kScrollBarGrey(0xc8, 0xc8, 0xc8);

// The type of the tag in logical pixels (one pixel of a 96 dpi screen) for a size in points.
QFont logicalFont(QFont font)
{
    // A size in pixels does not depend on the device's resolution, so type keeps its proportion to
    // the label boxes when the painter is scaled. 9 points give 12 pixels, 8 points give 10.67,
    // rounded to 11.
    const int points = font.pointSize() > 0 ? font.pointSize() : 1;
    font.setPixelSize(qMax(1, int(std::lround(points * 96.0 / 72.0))));
    return font;
}

} // namespace

// The vertical factor comes before the horizontal one. Only direct children are scaled, not their
// own children. Results are rounded down, so scaling back does not restore them: 9 points × 0.7 is
// 6, and 6 / 0.7 gives 8. RestoreLayout brings back the exact values.
void ScaleControls(QWidget *container, double vertical, double horizontal)
{
    if (!container)
        return;
    container->resize(scaled(horizontal, container->width()), scaled(vertical, container->height()));
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // isHidden is true for a child hidden itself, not for one whose parent is merely not shown
        // yet, so a tag that was never on the screen is still scaled.
        if (!w || w->isHidden() || w->isWindow())
            continue;
        const QRect g = w->geometry();
        w->setGeometry(scaled(horizontal, g.left()), scaled(vertical, g.top()), scaled(horizontal, g.width()),
                       scaled(vertical, g.height()));
        QFont f = w->font();
        // Type follows the vertical factor alone, so a change of width leaves its size as it is;
        // it never drops below 1 point.
        f.setPointSize(qMax(1, scaled(vertical, f.pointSize())));
        w->setFont(f);
    }
}

TSLabel::TSLabel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SLabel"));
    setWindowTitle(QStringLiteral("Ценник"));
    resize(260, 200);

    TagFrame = new QFrame(this);
    TagFrame->setObjectName(QStringLiteral("TagFrame"));
    TagFrame->setGeometry(0, 0, 187, 136);
    TagFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    TagFrame->setLineWidth(1);
    TagFrame->setAutoFillBackground(true);
    QPalette pal = TagFrame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    TagFrame->setPalette(pal);

    const QColor none;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // Some boxes overlap: lProducer reaches down to row 39 while lN1 starts at row 36. Labels are
    // painted in the order they are created here, so a later one, with its background if it has
    // one, lies on top.
    lFirm = addLabel(QStringLiteral("lFirm"), {3, 1, 172, 15}, 9, true, false, true, centred, true, kInfoTip);
    lCountry = addLabel(QStringLiteral("lCountry"), {4, 15, 168, 13}, 8, true, true, false, Qt::AlignLeft, false, none);
    lProducer =
        addLabel(QStringLiteral("lProducer"), {5, 25, 166, 15}, 9, true, true, false, Qt::AlignLeft, false, none);
    lN1 = addLabel(QStringLiteral("lN1"), {5, 36, 165, 13}, 8, true, false, false, centred, false, none);
    lProducerN = addLabel(QStringLiteral("lProducerN"), {7, 47, 164, 13}, 8, true, false, false, centred, false, none);
    lNamed = addLabel(QStringLiteral("lNamed"), {3, 59, 170, 37}, 9, true, false, false, Qt::AlignLeft, true,
                      kScrollBarGrey);
    lCena = addLabel(QStringLiteral("lCena"), {4, 98, 53, 20}, 12, true, false, false, Qt::AlignLeft, false, none);
    lCena->setText(QStringLiteral("Цена:"));
    lPrice = addLabel(QStringLiteral("lPrice"), {70, 95, 99, 23}, 14, true, false, false, centred, false, none);
    // Must come after the last addLabel: a label missing from the saved layout is skipped by
    // RestoreLayout.
    SaveLayout();
}

QLabel *TSLabel::addLabel(const QString &name, const QRect &geometry, int pointSize, bool bold, bool italic,
                          bool underline, Qt::Alignment alignment, bool wordWrap, const QColor &background)
{
    auto *label = new QLabel(TagFrame);
    label->setObjectName(name);
    label->setGeometry(geometry);
    QFont font = printingFont(QStringLiteral("MS Serif"), pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    // An invalid colour means no fill, and the white of the frame shows through.
    if (background.isValid()) {
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, background);
        label->setPalette(pal);
    }
    return label;
}

void TSLabel::SaveLayout()
{
    // The old record is dropped first, so a label hidden at this moment loses its entry and keeps
    // its current place at the next restore.
    m_layout.clear();
    for (QLabel *label : TagFrame->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->isHidden())
            continue;
        const QRect g = label->geometry();
        m_layout.insert(label->objectName(),
                        TWHLTF{g.width(), g.height(), g.left(), g.top(), label->font().pointSize()});
    }
    m_frameSize = TagFrame->size();
}

// Restores only geometry and point size; texts, styles, colours and visibility stay as they are
// now.
void TSLabel::RestoreLayout()
{
    TagFrame->resize(m_frameSize);
    for (QLabel *label : TagFrame->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const auto it = m_layout.constFind(label->objectName());
        if (it == m_layout.constEnd())
            continue;
        label->setGeometry(it->left, it->top, it->width, it->height);
        QFont f = label->font();
        f.setPointSize(it->fontSize);
        label->setFont(f);
    }
}

QMap<QString, QString> TSLabel::texts() const
{
    QMap<QString, QString> out;
    for (QLabel *label : TagFrame->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (!label->isHidden())
            out.insert(label->objectName(), label->text());
    return out;
}

namespace {

void scaleFont(QFont &font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * factor)));
    else
        font.setPointSizeF(qMax(1.0, font.pointSizeF() * factor));
}

// A text longer than its label (a long owner's name with the telephone, a country's full name)
// is set in a smaller font, down to three fifths of the size; a single line is cut with "…" beyond that.
void fitToLabel(QFont &font, QString &text, const QRect &r, bool wrap, QPaintDevice *device)
{
    if (r.width() <= 0 || r.height() <= 0 || text.isEmpty())
        return;
    if (!wrap) {
        const double wide = QFontMetricsF(font, device).horizontalAdvance(text);
        if (wide <= r.width())
            return;
        // A text 200 wide in a box of 160 gets the factor 0.8, and 12 pixels become 9. At 300 wide
        // the factor stops at 0.6, giving 7 pixels, and elidedText cuts what still does not fit; a
        // text that fits comes back unchanged.
        scaleFont(font, qMax(0.6, r.width() / wide));
        text = QFontMetricsF(font, device).elidedText(text, Qt::ElideRight, r.width());
        return;
    }
    const QFont original = font;
    // Each pass measures the font set by the pass before, so the first one tests the full size.
    // Scaling restarts from the original to keep roundings from adding up: 12 pixels go to 10, 9,
    // 8 and 7. The last size is used without being measured, and renderFrame clips any overflow.
    for (double factor = 0.9; factor >= 0.6; factor -= 0.1) {
        const QRectF needed = QFontMetricsF(font, device).boundingRect(QRectF(r), Qt::TextWordWrap, text);
        if (needed.height() <= r.height())
            return;
        font = original;
        scaleFont(font, factor);
    }
}

} // namespace

// Draws the tag with its top left at the given point, in the painter's own units. Fitting works on
// copies of font and text, so the labels are not changed and each call starts from their full
// size.
void TSLabel::renderFrame(QPainter *painter, const QPoint &at) const
{
    painter->save();
    painter->translate(at);
    const QRect frame(QPoint(0, 0), TagFrame->size());
    painter->fillRect(frame, Qt::white);
    for (QLabel *label : TagFrame->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->isHidden())
            continue;
        const QRect r = label->geometry();
        if (label->autoFillBackground())
            painter->fillRect(r, label->palette().color(QPalette::Window));
        QFont font = logicalFont(label->font());
        QString text = label->text();
        fitToLabel(font, text, r, label->wordWrap(), painter->device());
        painter->setFont(font);
        painter->setPen(Qt::black);
        int flags = int(label->alignment());
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // The inner save confines the clip to this label; otherwise the edge lines drawn after the
        // loop would be clipped to the last label.
        painter->save();
        painter->setClipRect(r);
        painter->drawText(r, flags, text);
        painter->restore();
    }
    // A soft raised edge: light above and to the left, grey below and to the right.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 1));
    // Corners of a QRect are its last pixels, (186, 135) for a frame of 187 × 136, so the edge
    // stays inside the frame. It is drawn last so that no label's background covers it.
    painter->drawLine(frame.topLeft(), frame.topRight());
    painter->drawLine(frame.topLeft(), frame.bottomLeft());
    painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter->drawLine(frame.bottomLeft(), frame.bottomRight());
    painter->drawLine(frame.topRight(), frame.bottomRight());
    painter->restore();
}
