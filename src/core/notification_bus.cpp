/*
 * Carries a (code, argument) pair from any caller to the main window as a Qt event. The gate is
 * asked first and may keep the pair; otherwise the relay gets it, then the main window. Both hooks
 * are optional.
 */
#include "notification_bus.h"

#include "notification_codes.h"
#include "session_state.h"

#include <QCoreApplication>
#include <atomic>

const QEvent::Type BroadcastEvent::EventType = QEvent::Type(QEvent::User + Notify::UM_BROADCAST);
const QEvent::Type NotificationEvent::EventType = QEvent::Type(QEvent::registerEventType());
const QEvent::Type NodeMessageEvent::EventType = QEvent::Type(QEvent::registerEventType());

namespace NotificationBus {

namespace {
// Atomic: sales on connections of other threads post too.
std::atomic<Relay> g_relay = nullptr;
std::atomic<Gate> g_gate = nullptr;

// With no gate set nothing is held. The pointer is loaded once, so the test and the call use the
// same gate even if setGate() runs in between.
bool heldByTheGate(int code, int argument)
{
    const Gate gate = g_gate;
    return gate && gate(code, argument);
}
} // namespace

void setRelay(Relay relay)
{
    g_relay = relay;
}

void setGate(Gate gate)
{
    g_gate = gate;
}

void post(int code, int argument)
{
    if (heldByTheGate(code, argument))
        return;
    if (const Relay relay = g_relay)
        relay(code, argument);
    postLocally(code, argument);
}

void postLocally(int code, int argument)
{
    // Without a main window the pair is dropped silently. The event is on the heap because
    // postEvent() takes ownership of it.
    if (QObject *main = MainWindowHandle.data())
        QCoreApplication::postEvent(main, new BroadcastEvent(code, argument));
}

void send(int code, int argument)
{
    if (heldByTheGate(code, argument))
        return;
    if (const Relay relay = g_relay)
        relay(code, argument);
    if (QObject *main = MainWindowHandle.data()) {
        // sendEvent() takes no ownership, so a stack event suffices.
        BroadcastEvent event(code, argument);
        QCoreApplication::sendEvent(main, &event);
    }
}

void postNodeMessage(int code, int parentId, int nodeId, const QString &name)
{
    if (QObject *main = MainWindowHandle.data())
        QCoreApplication::postEvent(main, new NodeMessageEvent(code, parentId, nodeId, name));
}

} // namespace NotificationBus
