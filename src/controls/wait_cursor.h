#pragma once

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

// The wait cursor while statements run, restored on every way out, errors included.
class SqlWaitCursor
{
public:
    SqlWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SqlWaitCursor() { QApplication::restoreOverrideCursor(); }
    SqlWaitCursor(const SqlWaitCursor &) = delete;
    SqlWaitCursor &operator=(const SqlWaitCursor &) = delete;
};

// The hourglass on one widget only, restored to its default on every way out.
class WidgetWaitCursor
{
public:
    explicit WidgetWaitCursor(QWidget *widget) : m_widget(widget)
    {
        if (m_widget)
            m_widget->setCursor(Qt::WaitCursor);
    }
    ~WidgetWaitCursor()
    {
        if (m_widget)
            m_widget->unsetCursor();
    }
    WidgetWaitCursor(const WidgetWaitCursor &) = delete;
    WidgetWaitCursor &operator=(const WidgetWaitCursor &) = delete;

private:
    QPointer<QWidget> m_widget;
};
