#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

// Base of every child window of the frame: it receives the notifications the main
// window delivers and frees itself when closed.
class ChildWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChildWindow(QWidget *parent = nullptr);

    // The frame window that holds this child, once it was added to the frame.
    QMdiSubWindow *subWindow() const;
    // Closes the frame window that holds this child (or the widget itself outside a frame).
    bool closeChild();

protected:
    bool event(QEvent *event) override;
    // A handler for a notification; an error it raises is shown and delivery goes on.
    virtual void handleNotification(int code, int argument);
    // Each time the window becomes the frame's active child; an error it raises is shown.
    virtual void activated();

private:
    void watchFrame();

    QPointer<QMdiSubWindow> m_watchedFrame;
};
