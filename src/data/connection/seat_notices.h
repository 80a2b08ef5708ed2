#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DbConnection;

// Notifications between the workstations (seats) on one PostgreSQL database. What the bus delivers
// here and tells windows to read the database again (Notify::sharedBetweenSeats) also leaves as a
// database notification on one channel: at once outside a transaction, after the commit inside one,
// never for a transaction that rolled back. Every connection listens on that channel as it opens (a
// new connection after a lost one too); the session's connection delivers what other seats sent
// through this seat's bus as if it had been posted here, and leaves out what this seat sent itself.
// SQLite and ODBC data sources send and receive nothing: a window there hears of another program's
// change when it lists again.
namespace SeatNotices {

inline constexpr char Channel[] = "tarvin_data";

// This run of the program among the seats; made once per process.
QString seatId();

struct Notice
{
    int code = 0;
    int argument = 0;
    bool operator==(const Notice &) const = default;
};

// What one database notification carries: the seat that sent it, when (microseconds of the system
// clock, for measuring the delay) and the notices of one commit in their order.
struct Message
{
    QString seat;
    qint64 sentAtUs = 0;
    QList<Notice> notices;
};

// "seat sentAtUs code,argument code,argument ...", each payload at most the server's limit
// (notices beyond it go in further payloads).
QStringList payloads(const Message &message);
// The message of a payload; nothing when it is not one of this program's.
std::optional<Message> parse(const QString &payload);

// Puts the relay on the bus; DbConnection::open calls it.
void install();
// Subscribes a connection just opened to the channel (PostgreSQL only); again after the connection
// was opened anew, once.
void listen(DbConnection &connection);
// Delivers a payload that came on the channel through this seat's bus (what this seat sent, and what
// is no message of the program's, is left out).
void deliver(const QString &payload);

// For measurements: sees every message of another seat as it arrives, before the bus delivers it.
void setArrivalObserver(std::function<void(const Message &)> observer);

} // namespace SeatNotices
