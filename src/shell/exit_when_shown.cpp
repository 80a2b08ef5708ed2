/*
 * Watches a window for its first paint event, then ends the event loop from a zero timer.
 */
#include "exit_when_shown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class FirstPaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Later paints must not queue a second exit.
            watched->removeEventFilter(this);
            // The repaint that sent this event flushes the window before control returns to the loop.
            QTimer::singleShot(0, this, [this] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
                deleteLater();
            });
        }
        // False passes the event on, so the window still paints itself.
        return false;
    }
};

} // namespace

void exitWhenShownIfAsked(QWidget *window)
{
    if (qEnvironmentVariableIntValue("TARVIN_EXIT_WHEN_SHOWN") != 1)
        return;
    // As the watch's parent, the window frees it if it is destroyed first.
    window->installEventFilter(new FirstPaintWatch(window));
}
