#pragma once

#include <QPointer>

class ChildWindow;
class QMdiSubWindow;
class QWidget;

// The frame that holds the child windows, as the windows of the subsystems see it. The main
// window implements it, so a window can add itself to the frame without knowing the main window.
class WindowFrame
{
public:
    virtual ~WindowFrame() = default;

    // The frame's own widget: the parent of the dialogs its windows open.
    virtual QWidget *frameWidget() = 0;
    // Adds a child window to the frame; it frees itself when closed. Hides the logo panel.
    virtual QMdiSubWindow *addChildWindow(ChildWindow *window) = 0;
    // Shows a child window that is in the frame already and makes it the active one.
    virtual void activateChildWindow(ChildWindow *window) = 0;
    virtual void hideLogo() = 0;

    // The single-instance child windows; none while closed. The frame forgets each when the
    // window announces its closing.
    QPointer<ChildWindow> GoodsListWindow;
    QPointer<ChildWindow> BasketWindow;
    QPointer<ChildWindow> OrderSheetNamesWindow;
};
