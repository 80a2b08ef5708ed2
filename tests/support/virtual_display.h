#pragma once

#include <QString>
#include <QWidget>

// An X server of the suite's own (Xvfb on a display it picks itself), so that a suite sees what
// the window system is given, not only what the widgets hold. Create it in main() before the
// application object: it points DISPLAY at the server and selects Qt's xcb platform. Without
// Xvfb the suite runs on the platform it was given and running() says so.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool running() const { return m_pid > 0; }

    // The name the window manager shows for the window (its _NET_WM_NAME), read with xdotool.
    static QString windowName(QWidget *window);

private:
    int m_pid = 0;
};
