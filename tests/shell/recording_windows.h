/*
 * Windows for tests that record what they are sent. Both write every notification they handle into
 * one shared log, so a test can compare the order of delivery across windows, and the child can
 * also refuse to close or post a notification while closing.
 */
#pragma once

#include "controls/child_window.h"
#include "core/notification_bus.h"
#include "core/tarvin_error.h"
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QStringList>
#include <functional>

// A shared log of who received what, in order: "main:1424", "A:1424".
inline QStringList &deliveryLog()
{
    // Lives as long as the process, so entries of an earlier test stay until a test clears them.
    static QStringList log;
    return log;
}

class RecordingMainWindow : public TFMainPro
{
public:
    QList<std::tuple<int, int, int, QString>> nodeMessages;

protected:
    void handleNotification(int code, int argument) override
    {
        deliveryLog() << QStringLiteral("main:%1").arg(code);
        TFMainPro::handleNotification(code, argument);
    }
    void handleNodeMessage(int code, int parentId, int nodeId, const QString &name) override
    {
        // The base method is not called: the message is recorded and the tree gets nothing from
        // it.
        nodeMessages.append({code, parentId, nodeId, name});
    }
};

class RecordingChild : public ChildWindow
{
public:
    explicit RecordingChild(const QString &name)
    {
        setObjectName(name);
        setWindowTitle(name);
    }
    std::function<void(int code, int argument)> onNotification;
    bool refuseClose = false;
    int closedCode = 0; // posted while closing, when set

protected:
    void handleNotification(int code, int argument) override
    {
        deliveryLog() << QStringLiteral("%1:%2").arg(objectName()).arg(code);
        if (onNotification)
            onNotification(code, argument);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // Refusal wins over closedCode, which is then not posted.
        if (refuseClose) {
            event->ignore();
            return;
        }
        if (closedCode)
            NotificationBus::post(closedCode, 1);
        event->accept();
    }
};
