#pragma once

#include <QEvent>
#include <QString>

// The notification bus: windows hand (code, argument) to the main window, which
// delivers it to itself and then to every child window of the frame.
namespace NotificationBus {

// Queued: returns at once; the broadcast runs when the event queue is next served.
void post(int code, int argument);
// Synchronous: the whole broadcast, every receiver included, has run on return.
void send(int code, int argument);
// The node messages (NotifyTreeNodeAdded, NotifyTreeNodeUpdated) with the name typed for the
// node: posted to the main window only, never broadcast.
void postNodeMessage(int code, int parentId, int nodeId, const QString &name);

// Queued like post(), but for this workstation's windows only: what came from another workstation,
// and news that other workstations never heard the cause of (a sale rolled back here).
void postLocally(int code, int argument);

// Every notification that post() and send() deliver also goes to the relay, which tells the other
// workstations of the database those that concern them (the data layer installs it).
using Relay = void (*)(int code, int argument);
void setRelay(Relay relay);

// What post() and send() are given while a write's transaction is open is news of work not yet done:
// the gate (the data layer's) takes it and returns true, and the transaction delivers it after its
// commit, here and on the other workstations alike, or drops it at a rollback.
using Gate = bool (*)(int code, int argument);
void setGate(Gate gate);

} // namespace NotificationBus

// UM_BROADCAST, addressed to the main window.
class BroadcastEvent : public QEvent
{
public:
    static const QEvent::Type EventType;
    BroadcastEvent(int code, int argument) : QEvent(EventType), code(code), argument(argument) {}
    const int code;
    const int argument;
};

// The delivery of one notification to one window.
class NotificationEvent : public QEvent
{
public:
    static const QEvent::Type EventType;
    NotificationEvent(int code, int argument) : QEvent(EventType), code(code), argument(argument) {}
    const int code;
    const int argument;
};

// A node message: wParam is the parent category's ID, lParam the node's ID, name the node's name.
class NodeMessageEvent : public QEvent
{
public:
    static const QEvent::Type EventType;
    NodeMessageEvent(int code, int wParam, int lParam, const QString &name)
        : QEvent(EventType), code(code), wParam(wParam), lParam(lParam), name(name)
    {
    }
    const int code;
    const int wParam;
    const int lParam;
    const QString name;
};
