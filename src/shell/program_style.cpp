#include "program_style.h"

#include "file_icon.h"

#include <QApplication>
#include <QStyleOption>

namespace {

const char Fusion[] = "fusion";

// Qt's own pictures of the arrows, with the sizes Fusion gives them.
QIcon extensionArrow(bool horizontal, bool rightToLeft)
{
    const QString folder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    QList<std::pair<QSize, QString>> files;
    for (int side : {8, 16, 32}) {
        const int across = side * 5 / 8;
        if (horizontal)
            files.append({QSize(side, across), folder + QStringLiteral("toolbar-ext-h-%1%2.png")
                                                            .arg(rightToLeft ? QStringLiteral("rtl-") : QString())
                                                            .arg(side)});
        else
            files.append({QSize(across, side), folder + QStringLiteral("toolbar-ext-v-%1.png").arg(across)});
    }
    return iconFromFiles(files);
}

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QLatin1String(Fusion)) {}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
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

void useProgramStyle()
{
    if (QApplication::style()->name() == QLatin1String(Fusion))
        QApplication::setStyle(new ProgramStyle);
}
