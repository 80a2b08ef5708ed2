/*
 * Ties a child widget to the frame window around it: a change of parent moves the activation watch
 * to the new frame, while notification events and activations reach the virtual handlers through
 * runGuarded.
 */
#include "child_window.h"

#include "core/command_guard.h"
#include "core/notification_bus.h"

#include <QMdiSubWindow>

ChildWindow::ChildWindow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QMdiSubWindow *ChildWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

bool ChildWindow::closeChild()
{
    if (QMdiSubWindow *frame = subWindow())
        return frame->close();
    return close();
}

bool ChildWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchFrame();
    if (event->type() == NotificationEvent::EventType) {
        auto *n = static_cast<NotificationEvent *>(event);
        runGuarded([&] { handleNotification(n->code, n->argument); });
        return true;
    }
    return QWidget::event(event);
}

void ChildWindow::handleNotification(int, int) {}

void ChildWindow::activated() {}

void ChildWindow::watchFrame()
{
    QMdiSubWindow *frame = subWindow();
    // The same frame keeps its one connection; a second would call activated() twice for each
    // activation.
    if (frame == m_watchedFrame)
        return;
    if (m_watchedFrame)
        disconnect(m_watchedFrame, nullptr, this, nullptr);
    m_watchedFrame = frame;
    if (!frame)
        return;
    // Only the step from inactive to active counts: maximizing the active window has the flag in
    // both states.
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
            runGuarded([this] { activated(); });
    });
}
