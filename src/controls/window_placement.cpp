/*
 * Centres a window over its owner by moving a frame-sized rectangle onto the owner's centre, then
 * limiting it to the free area of the owner's screen.
 */
#include "window_placement.h"

#include <QScreen>
#include <QWidget>

void centreOverOwner(QWidget *window)
{
    if (!window || !window->parentWidget())
        return;
    const QWidget *owner = window->parentWidget()->window();
    if (!owner->isVisible())
        return;
    // The frame the window system adds is known only once the window was shown.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    QRect placed(QPoint(), frame);
    placed.moveCenter(owner->frameGeometry().center());
    if (const QScreen *screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner qMax keeps the upper limit from falling below the lower one when the window is
        // wider than the screen; the left edge then stays visible.
        placed.moveLeft(qBound(room.left(), placed.left(), qMax(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(qBound(room.top(), placed.top(), qMax(room.top(), room.bottom() - placed.height() + 1)));
    }
    window->move(placed.topLeft());
}
