/*
 * Posts input to Qt's window system queue, aimed at the widget's top-level window. Each function
 * queues a press and its release and returns before either is delivered.
 */
#include "queued_input.h"

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace QueuedInput {

void click(QWidget *widget)
{
    // The native window belongs to the top-level widget and exists only once that has been
    // created, for instance by showing it.
    QWindow *window = widget->window()->windowHandle();
    // Relative to the window, not the widget: an 80x20 button at (100, 50) gives (139, 59).
    const QPointF local = widget->mapTo(widget->window(), widget->rect().center());
    const QPointF global = widget->mapToGlobal(widget->rect().center());
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

void keyPress(QWidget *widget, int key, const char *text)
{
    // Key events go to the window's focus widget, so focus moves first.
    widget->setFocus();
    QWindow *window = widget->window()->windowHandle();
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier,
                                                   QString::fromUtf8(text));
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier,
                                                   QString::fromUtf8(text));
}

} // namespace QueuedInput
