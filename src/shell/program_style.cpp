#include "program_style.h"

#include "file_icon.h"

#include <QApplication>
#include <QFrame>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <initializer_list>

namespace {

const char Fusion[] = "fusion";
// Where Qt keeps the pictures of its common style.
const QString ImagesFolder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

// Qt's own pictures of the arrows, with the sizes Fusion gives them.
QIcon extensionArrow(bool horizontal, bool rightToLeft)
{
    QList<std::pair<QSize, QString>> files;
    for (int side : {8, 16, 32}) {
        const int across = side * 5 / 8;
        if (horizontal)
            files.append({QSize(side, across), ImagesFolder + QStringLiteral("toolbar-ext-h-%1%2.png")
                                                            .arg(rightToLeft ? QStringLiteral("rtl-") : QString())
                                                            .arg(side)});
        else
            files.append({QSize(across, side), ImagesFolder + QStringLiteral("toolbar-ext-v-%1.png").arg(across)});
    }
    return iconFromFiles(files);
}

// The maximize button of a child window's system menu: Fusion builds it from Qt's files of three
// sizes as each child window is made, and that first reading loaded every image plugin.
QIcon maximizeButton()
{
    QList<std::pair<QSize, QString>> files;
    for (int side : {16, 32, 48})
        files.append({QSize(side, side), ImagesFolder + QStringLiteral("titlebar-max-%1.png").arg(side)});
    return iconFromFiles(files);
}

// Filled pixels stand for drawn lines only where they are the same: one device pixel to the pixel,
// no antialiasing, a transform that only moves, no composition but the usual, opaque colours.
bool fillsAsLines(const QPainter *painter, std::initializer_list<QColor> colours)
{
    if (!painter->device() || painter->device()->devicePixelRatio() != 1 ||
        painter->testRenderHint(QPainter::Antialiasing) ||
        painter->transform().type() > QTransform::TxTranslate ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0)
        return false;
    return std::all_of(colours.begin(), colours.end(), [](const QColor &c) { return c.alpha() == 255; });
}

// qDrawShadePanel without a fill: the top and left edges in one colour, then the bottom and right
// ones in the other, lineWidth pixels deep.
void fillShadePanel(QPainter *p, const QRect &r, const QColor &topLeft, const QColor &bottomRight, int lineWidth)
{
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    for (int i = 0; i < lineWidth; ++i) {
        p->fillRect(QRect(x, y + i, w - 1 - i, 1), topLeft);          // top
        p->fillRect(QRect(x + i, y + lineWidth - i, 1, h - 1 - lineWidth + i), topLeft); // left
    }
    for (int i = 0; i < lineWidth; ++i) {
        p->fillRect(QRect(x + i, y + h - 1 - i, w - i, 1), bottomRight);                 // bottom
        p->fillRect(QRect(x + w - 1 - i, y + i, 1, h - lineWidth - i), bottomRight);     // right
    }
}

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QLatin1String(Fusion)) {}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    if (which == SP_TitleBarMaxButton) {
        if (m_maximizeButton.isNull())
            m_maximizeButton = maximizeButton();
        return m_maximizeButton;
    }
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    const bool horizontal = which == SP_ToolBarHorizontalExtensionButton;
    const bool rightToLeft =
        horizontal && (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    QIcon &icon = m_extensionArrows[int(horizontal) * 2 + int(rightToLeft)];
    if (icon.isNull())
        icon = extensionArrow(horizontal, rightToLeft);
    return icon;
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    // Fusion's outline of a styled panel (the window area, the tree): the window colour darkened,
    // one pixel round the rectangle.
    const QRect r = option->rect;
    if (element != PE_Frame || (widget && widget->inherits("QComboBoxPrivateContainer")) ||
        option->palette.window().style() == Qt::TexturePattern || r.width() < 2 || r.height() < 2)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const QColor outline = option->palette.window().color().darker(140).lighter(108);
    if (!fillsAsLines(painter, {outline}))
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), outline);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), outline);
    painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), outline);
    painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), outline);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    // A panel's shaded edges, as the common style draws them (the status panels).
    if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        element == CE_ShapedFrame && frame && frame->frameShape == QFrame::Panel &&
        (frame->state & (State_Sunken | State_Raised)) && frame->lineWidth > 0 &&
        frame->rect.width() > 2 * frame->lineWidth && frame->rect.height() > 2 * frame->lineWidth) {
        const bool sunken = frame->state & State_Sunken;
        const QColor shade = frame->palette.dark().color(), light = frame->palette.light().color();
        if (fillsAsLines(painter, {shade, light})) {
            fillShadePanel(painter, frame->rect, sunken ? shade : light, sunken ? light : shade, frame->lineWidth);
            return;
        }
    }
    const auto *bar = qstyleoption_cast<const QStyleOptionToolBar *>(option);
    if (element != CE_ToolBar || !bar || bar->toolBarArea != Qt::TopToolBarArea || !(bar->state & State_Horizontal) ||
        !widget || !qobject_cast<const QMainWindow *>(widget->parentWidget()))
        return QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion's picture: a gradient from a lighter window colour down to the window colour, a light
    // row at the top, and at the bottom a dark row, or (the last or only bar) a dark row above a
    // light one that blends into the window below.
    const QRect r = bar->rect;
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, bar->palette.window().color().lighter(104));
    gradient.setColorAt(1, bar->palette.window().color());
    painter->fillRect(r, gradient);
    const QColor light(255, 255, 255, 90), dark(0, 0, 0, 60);
    const auto row = [&](int y, const QColor &colour) { painter->fillRect(QRect(r.left(), y, r.width(), 1), colour); };
    if (bar->positionOfLine == QStyleOptionToolBar::End || bar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
        row(r.bottom(), light);
        row(r.bottom() - 1, dark);
    } else {
        row(r.bottom(), dark);
    }
    row(r.top(), light);
}

void useProgramStyle()
{
    if (QApplication::style()->name() == QLatin1String(Fusion))
        QApplication::setStyle(new ProgramStyle);
}
