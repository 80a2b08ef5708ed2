#pragma once

#include <QIcon>
#include <QProxyStyle>

// Qt's Fusion style with two changes that look the same and cost less:
// - the maximize button of a child window's system menu is an icon read when first painted
//   (file_icon.h): Fusion read it from Qt's files for each child window, and that first reading
//   loaded every image plugin;
// - a main window's tool bar at the top draws its light and dark lines as filled rows: drawn as
//   lines of a translucent colour, they were blended on a pool of threads that the first paint
//   had to start.
// Everything else is Fusion's.
class ProgramStyle : public QProxyStyle
{
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

private:
    mutable QIcon m_maximizeButton;
};

// Puts ProgramStyle in place of Fusion; another style (-style ИМЯ) stays as it is.
void useProgramStyle();
