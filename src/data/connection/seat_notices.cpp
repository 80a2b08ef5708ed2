#include "seat_notices.h"

#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "db_connection.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

namespace SeatNotices {

namespace {

// The server takes payloads shorter than 8000 bytes.
constexpr int PayloadLimit = 7900;

std::function<void(const Message &)> &arrivalObserver()
{
    static std::function<void(const Message &)> observer;
    return observer;
}

// The bus calls this for every notification it delivers here.
void relay(int code, int argument)
{
    if (!Notify::sharedBetweenSeats(code))
        return;
    // The session's connection belongs to the program's main thread; connections that other threads
    // open (the database tool's, tests' races) are no seat's.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (const std::shared_ptr<DbConnection> connection = SessionState.CurrentConnection)
        connection->announce(code, argument);
}

// The bus calls this for every post and send: inside a transaction of the session's connection
// the notice waits for the commit.
bool hold(int code, int argument)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const std::shared_ptr<DbConnection> connection = SessionState.CurrentConnection;
    if (!connection || !connection->inTransaction())
        return false;
    connection->holdNotice(code, argument);
    return true;
}

} // namespace

QString seatId()
{
    static const QString id = QUuid::createUuid().toString(QUuid::Id128);
    return id;
}

QStringList payloads(const Message &message)
{
    const QString head = message.seat + u' ' + QString::number(message.sentAtUs);
    QStringList result;
    QString payload = head;
    for (const Notice &notice : message.notices) {
        const QString item = u' ' + QString::number(notice.code) + u',' + QString::number(notice.argument);
        if (payload.size() + item.size() > PayloadLimit) {
            result << payload;
            payload = head;
        }
        payload += item;
    }
    if (payload.size() > head.size())
        result << payload;
    return result;
}

std::optional<Message> parse(const QString &payload)
{
    const QStringList parts = payload.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return std::nullopt;
    Message message;
    message.seat = parts[0];
    bool ok = false;
    message.sentAtUs = parts[1].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QStringList pair = parts[i].split(u',');
        bool codeOk = false;
        bool argumentOk = false;
        const Notice notice{pair.value(0).toInt(&codeOk), pair.value(1).toInt(&argumentOk)};
        if (pair.size() != 2 || !codeOk || !argumentOk)
            return std::nullopt;
        message.notices << notice;
    }
    return message;
}

void install()
{
    NotificationBus::setRelay(&relay);
    NotificationBus::setGate(&hold);
}

void listen(DbConnection &connection)
{
    QSqlDriver *driver = connection.database().driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return;
    // Called again for a connection opened anew in place: the driver forgot its subscriptions when
    // it closed, but the handler below is still connected.
    if (!driver->subscribedToNotifications().contains(QLatin1String(Channel)) &&
        !driver->subscribeToNotification(QLatin1String(Channel))) {
        qWarning("Tarvin: no notifications from other workstations: %s", qPrintable(driver->lastError().text()));
        return;
    }
    static const char *const Listening = "tarvinListening";
    if (driver->property(Listening).toBool())
        return;
    driver->setProperty(Listening, true);
    // The driver goes with the connection, and this connection with it.
    QObject::connect(driver, &QSqlDriver::notification, driver,
                     [&connection](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                         // Another connection of this program to the same database would deliver it twice.
                         if (name == QLatin1String(Channel) && SessionState.CurrentConnection.get() == &connection)
                             deliver(payload.toString());
                     });
}

void deliver(const QString &payload)
{
    const std::optional<Message> message = parse(payload);
    if (!message || message->seat == seatId())
        return;
    if (const auto &observer = arrivalObserver())
        observer(*message);
    for (const Notice &notice : message->notices)
        if (Notify::sharedBetweenSeats(notice.code))
            NotificationBus::postLocally(notice.code, notice.argument);
}

void setArrivalObserver(std::function<void(const Message &)> observer)
{
    arrivalObserver() = std::move(observer);
}

} // namespace SeatNotices
