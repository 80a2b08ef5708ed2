#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// Qt's Fusion style with two changes that look the same and cost less at start:
// - the arrows of the menu bar's and the tool bars' extension buttons are icons read when first
//   painted (file_icon.h): Fusion builds them from Qt's files for every menu bar and tool bar, and
//   its first reading loaded every image plugin; so is the maximize button of a child window's
//   system menu, which Fusion read from files for each child window;
// - a main window's tool bar at the top draws its light and dark lines as filled rows: drawn as
//   lines of a translucent colour, they were blended on a pool of threads that the first paint
//   had to start;
// - the frames the main window shows at start (a panel's light and dark edges, a styled panel's
//   outline) are filled as rows and columns of pixels: drawn as lines, each row of a column was a
//   span of its own through the line drawing. The same pixels, tested against Fusion's.
// Everything else is Fusion's.
class ProgramStyle : public QProxyStyle
{
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    mutable QHash<int, QIcon> m_extensionArrows;
    mutable QIcon m_maximizeButton;
};

// Puts ProgramStyle in place of Fusion; another style (-style ИМЯ) stays as it is.
void useProgramStyle();
