/*
 * Runs two seats against one PostgreSQL database and watches both ends of the channel between
 * them. The seat under test works through NotificationBus and SellGoods with its connection in
 * SessionState, while RecordingFrame, set as the main window, notes what the bus delivers.
 * OtherSeat holds a separate connection, collects payloads and sends its own. Arrival is
 * asynchronous, so most server tests send a last known payload, wait for it and judge what came
 * before. The first tests need no server and check just the text form of the messages.
 */
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/seat_notices.h"
#include "data/stock/money.h"
#include "data/stock/stock_ops.h"
#include "scripted_prompt.h"
#include "test_databases.h"
#include "test_env.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Notifications between workstations on one PostgreSQL database: what this seat sends on the
// channel, when, and what it does with what other seats send.

namespace {

using SeatNotices::Channel;

// Another workstation's connection to the same database: it hears every payload on the channel,
// this seat's too, and can send payloads of its own.
class OtherSeat
{
public:
    explicit OtherSeat(const QString &connectionString) : m_connection(DbConnection::open(connectionString))
    {
        // The lambda keeps this, so the object has to stay where it was built. Nothing subscribes
        // to the channel here: the class counts on DbConnection::open for that.
        QObject::connect(m_connection->database().driver(), &QSqlDriver::notification,
                         m_connection->database().driver(),
                         [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                             if (name == QLatin1String(Channel))
                                 heard << payload.toString();
                         });
    }
    // Uses pg_notify because NOTIFY itself takes no bound parameters. Outside a transaction the
    // payload goes out as soon as the statement is done.
    void send(const QString &payload)
    {
        QSqlQuery query(m_connection->database());
        query.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
        query.addBindValue(QString::fromLatin1(Channel));
        query.addBindValue(payload);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    // Everything heard before the marker that this seat or the other sends now, as "code,argument"
    // lists, one per payload; the marker and what came before it are forgotten.
    QStringList heardUntilMarker()
    {
        // PostgreSQL delivers notifications in the order of their commits, so once the marker is
        // here, whatever was committed before it is here too. That makes hearing nothing a firm
        // result without a guessed pause. The growing number keeps markers apart.
        const QString marker = QStringLiteral("marker ") + QString::number(++m_markers);
        send(marker);
        // The macro contains a plain return, which would not compile in a function that returns a
        // list; the lambda gives it a void function to leave. After a timeout the code below still
        // runs and takes all that was heard.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(heard.contains(marker), 5000); }();
        QStringList before;
        for (const QString &payload : heard.mid(0, heard.indexOf(marker))) {
            const auto message = SeatNotices::parse(payload);
            QStringList notices;
            if (message)
                for (const SeatNotices::Notice &n : message->notices)
                    notices << QStringLiteral("%1,%2").arg(n.code).arg(n.argument);
            // A payload that does not parse is kept as it came, so unexpected text shows up in the
            // comparison.
            before << (message ? notices.join(u' ') : payload);
        }
        heard.clear();
        return before;
    }

    QStringList heard;

private:
    std::shared_ptr<DbConnection> m_connection;
    int m_markers = 0;
};

// The main window as the bus sees it: records each broadcast as "code:argument".
class RecordingFrame : public QObject
{
public:
    QStringList received;
    bool event(QEvent *e) override
    {
        // Other events go to QObject; returning true for a broadcast marks it as handled.
        if (e->type() != BroadcastEvent::EventType)
            return QObject::event(e);
        auto *b = static_cast<BroadcastEvent *>(e);
        received << QStringLiteral("%1:%2").arg(b->code).arg(b->argument);
        return true;
    }
};

// Kinds of work for the data rows, which carry them as int and cast them back in the switch.
enum class Work {
    SaleCommitted,
    SaleRolledBack,
    PostedOutsideTransaction,
    SentOutsideTransaction,
    SameNoticeTwiceInOneTransaction,
    WorkstationNoticesOnly,
};

const QString GoodsRow = QStringLiteral(
    "INSERT INTO [Товар] (Named, Price, [in], [out], remainder) VALUES ('Свеча зажигания', 120.00, 10, 0, 10)");

} // namespace

class TestSeatNotices : public QObject
{
    Q_OBJECT
    std::unique_ptr<FreshDatabase> db;
    // MainWindowHandle points to this object for the whole run, so it is a member and not a local
    // of a test.
    RecordingFrame frame;

    static QString payloadOf(const QString &seat, const QString &notices)
    {
        return seat + QStringLiteral(" 1700000000000000 ") + notices;
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        MainWindowHandle = &frame;
    }
    void cleanup()
    {
        // The session lets go of its shared connection before the database object it came from is
        // destroyed. After a test without a database, the reset does nothing.
        SessionState = SessionStateData();
        frame.received.clear();
        db.reset();
    }

    void payloadsCarryTheSeatAndTheNotices()
    {
        SeatNotices::Message message{QStringLiteral("seat-a"), 42, {{1424, 7}, {1464, 0}, {1325, -3}}};
        const QStringList payloads = SeatNotices::payloads(message);
        QCOMPARE(payloads, QStringList{QStringLiteral("seat-a 42 1424,7 1464,0 1325,-3")});
        const auto back = SeatNotices::parse(payloads.first());
        QVERIFY(back);
        QCOMPARE(back->seat, message.seat);
        QCOMPARE(back->sentAtUs, message.sentAtUs);
        QCOMPARE(back->notices, message.notices);
    }

    void manyNoticesGoInPayloadsTheServerTakes()
    {
        // Uses the real seat id because its length counts towards the size of every payload.
        SeatNotices::Message message{SeatNotices::seatId(), 1, {}};
        // Each notice takes at least nine characters: a blank, a comma and seven digits. 2000 of
        // them are over 18000, too many for one payload.
        for (int i = 0; i < 2000; ++i)
            message.notices.append({Notify::GoodsChanged, 1000000 + i});
        const QStringList payloads = SeatNotices::payloads(message);
        QVERIFY(payloads.size() > 1);
        QList<SeatNotices::Notice> back;
        for (const QString &payload : payloads) {
            // PostgreSQL takes payloads shorter than 8000 bytes by default. The limit is in bytes,
            // hence the size of the UTF-8 form.
            QVERIFY(payload.toUtf8().size() < 8000);
            const auto part = SeatNotices::parse(payload);
            QVERIFY(part);
            QCOMPARE(part->seat, message.seat);
            back << part->notices;
        }
        // Comparing the joined parts with the original shows that no notice is lost, doubled or
        // moved where one payload ends and the next begins.
        QCOMPARE(back, message.notices);
    }

    void foreignPayloadsAreNoMessages_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("empty") << QString();
        QTest::newRow("seat alone") << QStringLiteral("seat-a");
        QTest::newRow("no notices") << QStringLiteral("seat-a 42");
        QTest::newRow("time not a number") << QStringLiteral("seat-a soon 1424,7");
        QTest::newRow("notice without argument") << QStringLiteral("seat-a 42 1424");
        QTest::newRow("argument not a number") << QStringLiteral("seat-a 42 1424,x");
        QTest::newRow("three parts") << QStringLiteral("seat-a 42 1424,7,8");
    }
    void foreignPayloadsAreNoMessages()
    {
        QFETCH(QString, payload);
        QVERIFY(!SeatNotices::parse(payload));
    }

    // What leaves this seat for each kind of work: each list is one payload.
    void otherSeatsHearCommittedWorkOnly_data()
    {
        QTest::addColumn<int>("work");
        QTest::addColumn<QStringList>("heard");
        // The last argument is the sale's date as a number: 10 March 2024 becomes 20240310.
        QTest::newRow("sale committed: after the commit, in one payload")
            << int(Work::SaleCommitted) << QStringList{QStringLiteral("1424,1 1464,0 1029,20240310")};
        QTest::newRow("sale rolled back: nothing") << int(Work::SaleRolledBack) << QStringList{};
        QTest::newRow("posted outside a transaction: at once")
            << int(Work::PostedOutsideTransaction) << QStringList{QStringLiteral("1324,5")};
        QTest::newRow("sent outside a transaction: at once")
            << int(Work::SentOutsideTransaction) << QStringList{QStringLiteral("1518,4")};
        // The repeated notice keeps its first place, so 1475 still stands before 1517, which was
        // sent between the two.
        QTest::newRow("the same notice twice in one transaction: once")
            << int(Work::SameNoticeTwiceInOneTransaction) << QStringList{QStringLiteral("1475,0 1517,2")};
        QTest::newRow("window closed, node messages: nothing") << int(Work::WorkstationNoticesOnly) << QStringList{};
    }
    void otherSeatsHearCommittedWorkOnly()
    {
        QFETCH(int, work);
        QFETCH(QStringList, heard);
        if (!engineAvailable(Engine::PostgreSql))
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        db = std::make_unique<FreshDatabase>(Engine::PostgreSql);
        DbCommand command(db->connectionString());
        DbRecordSet rows;
        command.setCommandText(GoodsRow);
        command.execute();
        SessionState.ConnectionString = db->connectionString();
        SessionState.CurrentConnection = db->sharedConnection();
        // Opened before the work starts, since PostgreSQL passes a notification only to sessions
        // that are already listening.
        OtherSeat other(db->connectionString());
        ScriptedPrompt prompt;

        switch (Work(work)) {
        case Work::SaleCommitted:
        case Work::SaleRolledBack: {
            // Lives in the block of the case, so without a commit it is undone at the break,
            // before the final check listens. The marker sent meanwhile goes over the other seat's
            // connection and does not wait for this transaction.
            DbTransaction transaction(db->connection());
            QVERIFY(SellGoods(command, rows, 1, 1, Money::fromUnits(1200000), QDate(2024, 3, 10)));
            // Nothing is on its way while the transaction is open.
            QCOMPARE(other.heardUntilMarker(), QStringList{});
            if (Work(work) == Work::SaleCommitted)
                transaction.commit();
            break;
        }
        case Work::PostedOutsideTransaction:
            NotificationBus::post(Notify::GoodsListChanged, 5);
            break;
        case Work::SentOutsideTransaction:
            NotificationBus::send(Notify::ReceiptLinesChanged, 4);
            break;
        case Work::SameNoticeTwiceInOneTransaction: {
            DbTransaction transaction(db->connection());
            NotificationBus::post(Notify::BasketUpdated, 0);
            NotificationBus::send(Notify::ReceiptGoodsAdded, 2);
            NotificationBus::post(Notify::BasketUpdated, 0);
            transaction.commit();
            break;
        }
        case Work::WorkstationNoticesOnly:
            NotificationBus::post(Notify::WindowClosed, 1);
            NotificationBus::post(Notify::BasketWindowClosed, 1);
            NotificationBus::postNodeMessage(Notify::TreeNodeAdded, 1, 2, QStringLiteral("Свечи"));
            break;
        }
        // Compares whole payloads, so notices spread over two of them would fail even with the
        // right codes in the right order.
        QCOMPARE(other.heardUntilMarker(), heard);
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
    }

    // What another seat sends reaches this seat's bus, and nothing of it goes back on the channel.
    void otherSeatsNoticesReachTheBus_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("another seat's notices, in order")
            << payloadOf(QStringLiteral("seat-b"), QStringLiteral("1424,9 1454,0"))
            << QStringList{QStringLiteral("1424:9"), QStringLiteral("1454:0")};
        QTest::newRow("this seat's own: left out")
            << payloadOf(SeatNotices::seatId(), QStringLiteral("1424,9")) << QStringList{};
        // Both notices come in one payload: 1434 is dropped and 1325 still arrives, so the choice
        // is made for each notice and not for the message as a whole.
        QTest::newRow("a code no seat shares: left out")
            << payloadOf(QStringLiteral("seat-b"), QStringLiteral("1434,1 1325,6"))
            << QStringList{QStringLiteral("1325:6")};
        QTest::newRow("not a message of the program") << QStringLiteral("hello") << QStringList{};
    }
    void otherSeatsNoticesReachTheBus()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, delivered);
        if (!engineAvailable(Engine::PostgreSql))
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        db = std::make_unique<FreshDatabase>(Engine::PostgreSql);
        SessionState.ConnectionString = db->connectionString();
        SessionState.CurrentConnection = db->sharedConnection();
        OtherSeat other(db->connectionString());

        other.send(payload);
        // An end mark in the form of a real notice, with an argument that no row uses. When it has
        // reached the frame, the payload sent before it has been dealt with.
        const QString last = payloadOf(QStringLiteral("seat-b"), QStringLiteral("1519,-1"));
        other.send(last);
        QTRY_VERIFY_WITH_TIMEOUT(frame.received.contains(QStringLiteral("1519:-1")), 5000);
        // Leaves out the end mark, which is the last entry.
        QCOMPARE(frame.received.mid(0, frame.received.size() - 1), delivered);
        // Delivered here, never told again to the others.
        const QStringList heard = other.heardUntilMarker();
        // The two are the payload and the end mark, as PostgreSQL also returns a seat's own
        // notifications to it. A third would be this seat passing on what it had received.
        QCOMPARE(heard.size(), 2);
    }

    // A connection that is not the session's hears the channel but delivers nothing.
    void onlyTheSessionsConnectionDelivers()
    {
        if (!engineAvailable(Engine::PostgreSql))
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        db = std::make_unique<FreshDatabase>(Engine::PostgreSql);
        SessionState.CurrentConnection = db->sharedConnection();
        // Not used again, but the variable keeps the connection open: it has to be listening while
        // the payload arrives.
        auto second = DbConnection::open(db->connectionString());
        OtherSeat other(db->connectionString());
        other.send(payloadOf(QStringLiteral("seat-b"), QStringLiteral("1424,9")));
        QTRY_COMPARE_WITH_TIMEOUT(frame.received, QStringList{QStringLiteral("1424:9")}, 5000);
        // The first delivery may come from either connection, so the test waits a little longer.
        // If the second one delivered as well, 1424:9 would be in the list twice.
        QTest::qWait(200);
        QCOMPARE(frame.received, QStringList{QStringLiteral("1424:9")});
    }
};

QTEST_MAIN(TestSeatNotices)
#include "tst_seat_notices.moc"
