#include "program_style.h"

#include "file_icon.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOption>

namespace {

const char Fusion[] = "fusion";
// Where Qt keeps the pictures of its common style.
const QString ImagesFolder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

// The maximize button of a child window's system menu: Fusion builds it from Qt's files of three
// sizes as each child window is made, and that first reading loaded every image plugin.
QIcon maximizeButton()
{
    QList<std::pair<QSize, QString>> files;
    for (int side : {16, 32, 48})
        files.append({QSize(side, side), ImagesFolder + QStringLiteral("titlebar-max-%1.png").arg(side)});
    return iconFromFiles(files);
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
    return QProxyStyle::standardIcon(which, option, widget);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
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
