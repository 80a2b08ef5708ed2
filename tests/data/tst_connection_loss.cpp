#include "core/pause.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/seat_notices.h"
#include "data/schema/schema.h"
#include "data/stock/stock_ops.h"
#include "private_postgres.h"
#include "queued_input.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

// The PostgreSQL server stops while a session is open and starts again: the action during the
// outage fails with a clear message and changes nothing, the next one works on the same connection.
// On a server of this suite's own: the shared test server serves other suites meanwhile.
class TestConnectionLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void actionDuringOutageFailsAndTheNextWorks_data();
    void actionDuringOutageFailsAndTheNextWorks();
    void theActionThatMetTheLossDoesNotReconnect();
    void theRestOfALostTransactionIsNotWritten();
    void commandsAndRecordSetsGoOnAfterTheReconnection();

private:
    enum class Moment { BeforeTheAction, AfterItsFirstStatement, BeforeItsCommit };
    // A sale of one piece in a transaction, as the sale dialog runs it; the server stops at moment.
    void sellOne(DbConnection &connection, Moment moment, const QString &stopMode);
    int remainder();
    int salesRecorded();
    // What the program does between two actions: the event loop runs.
    static void betweenActions() { QCoreApplication::processEvents(); }

    std::unique_ptr<PrivatePostgres> m_server;
    QString m_shop;
};

void TestConnectionLoss::initTestCase()
{
    testEnvironment();
    m_server = std::make_unique<PrivatePostgres>();
    if (!m_server->isRunning())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server of this suite's own: ") + m_server->failure()));
    m_shop = m_server->connectionString(QStringLiteral("shop"));
    createPostgresDatabase(m_shop);
}

void TestConnectionLoss::init()
{
    if (!m_server->isRunning())
        QVERIFY(m_server->start());
    auto connection = DbConnection::open(m_shop);
    connection->runScript(QStringLiteral("DELETE FROM \"уход\"; DELETE FROM \"товар\";"
                                         "INSERT INTO \"товар\" (\"id\", \"named\", \"price\", \"in\", \"out\", "
                                         "\"remainder\") VALUES (1, 'Свеча зажигания', 150, 5, 0, 5);"));
}

int TestConnectionLoss::remainder()
{
    auto connection = DbConnection::open(m_shop);
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT remainder FROM Товар WHERE ID = 1"));
    command.open(rows);
    return rows.field(0).asInteger();
}

int TestConnectionLoss::salesRecorded()
{
    auto connection = DbConnection::open(m_shop);
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM [Уход]"));
    command.open(rows);
    return rows.field(0).asInteger();
}

void TestConnectionLoss::sellOne(DbConnection &connection, Moment moment, const QString &stopMode)
{
    const auto stopHere = [&](Moment now) {
        if (now == moment)
            QVERIFY(m_server->stop(stopMode));
    };
    DbCommand command(connection.shared_from_this());
    DbRecordSet rows;
    stopHere(Moment::BeforeTheAction);
    DbTransaction transaction(connection);
    command.setCommandText(QStringLiteral("SELECT remainder FROM Товар WHERE ID = 1"));
    command.open(rows);
    rows.close();
    stopHere(Moment::AfterItsFirstStatement);
    if (!SellGoods(command, rows, 1, 1, Money::fromUnits(150 * Money::UnitsPerWhole), QDate(2024, 5, 6)))
        throw DbError(QStringLiteral("sale refused"));
    stopHere(Moment::BeforeItsCommit);
    transaction.commit();
}

void TestConnectionLoss::actionDuringOutageFailsAndTheNextWorks_data()
{
    QTest::addColumn<int>("moment");
    QTest::addColumn<QString>("stopMode");
    // fast: the server tells its clients it shuts down; immediate: their sockets just close.
    for (const QString &mode : {QStringLiteral("fast"), QStringLiteral("immediate")}) {
        QTest::addRow("stopped before the sale, %s", qPrintable(mode)) << int(Moment::BeforeTheAction) << mode;
        QTest::addRow("stopped in the middle of the sale, %s", qPrintable(mode))
            << int(Moment::AfterItsFirstStatement) << mode;
        QTest::addRow("stopped before the commit, %s", qPrintable(mode)) << int(Moment::BeforeItsCommit) << mode;
    }
}

void TestConnectionLoss::actionDuringOutageFailsAndTheNextWorks()
{
    QFETCH(int, moment);
    QFETCH(QString, stopMode);
    std::shared_ptr<DbConnection> session = sessionConnection(m_shop);
    QCOMPARE(remainder(), 5);

    QString message;
    bool lost = false;
    bool commitUnanswered = false;
    try {
        sellOne(*session, Moment(moment), stopMode);
    } catch (const DbError &e) {
        message = e.message();
        lost = e.isConnectionLost();
        commitUnanswered = e.isCommitUnanswered();
    }
    QVERIFY2(lost, qPrintable(message));
    // Only a COMMIT sent into the broken connection leaves the program without knowing what the
    // server did; a loss met before it took the transaction with it.
    QCOMPARE(commitUnanswered, Moment(moment) == Moment::BeforeItsCommit);
    QVERIFY2(message.startsWith(QStringLiteral("Связь с сервером базы данных потеряна: действие не выполнено, ничего "
                                               "из него не записано.")),
             qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("PWD=")));
    QVERIFY(!session->inTransaction());
    QVERIFY(session->isLost());

    // While the server is still down, the next action says so and the program goes on.
    betweenActions();
    try {
        sellOne(*session, Moment(-1), stopMode);
        QFAIL("a sale went through without a server");
    } catch (const DbError &e) {
        QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QStringLiteral("Нет связи с сервером базы данных")), qPrintable(e.message()));
    }

    QVERIFY(m_server->start());
    QCOMPARE(remainder(), 5);
    QCOMPARE(salesRecorded(), 0);

    betweenActions();
    sellOne(*session, Moment(-1), stopMode);
    QVERIFY(!session->isLost());
    QCOMPARE(remainder(), 4);
    QCOMPARE(salesRecorded(), 1);
}

// The rest of an action that met the loss must not run on a new session even when the server is
// back at once: it would write its second half without the first.
void TestConnectionLoss::theActionThatMetTheLossDoesNotReconnect()
{
    std::shared_ptr<DbConnection> session = sessionConnection(m_shop);
    DbCommand command(session);
    command.setCommandText(QStringLiteral("UPDATE Товар SET [out] = [out] + 1 WHERE ID = 1"));
    QCOMPARE(command.execute(), 1);
    QVERIFY(m_server->stop(QStringLiteral("fast")));
    QVERIFY_THROWS_EXCEPTION(DbError, command.execute());
    QVERIFY(m_server->start());
    command.setCommandText(QStringLiteral("UPDATE Товар SET [remainder] = [in] - [out] WHERE ID = 1"));
    try {
        command.execute();
        QFAIL("the action went on on a new session");
    } catch (const DbError &e) {
        QVERIFY(e.isConnectionLost());
    }
    QCOMPARE(remainder(), 5);
    betweenActions();
    QCOMPARE(command.execute(), 1);
    QCOMPARE(remainder(), 4);
}

// A handler that catches the failure and goes on within its transaction (the price-tag list looks
// whether the article is there already) writes nothing either, even when events ran and the server
// is back: the transaction's first half went with the server's session. The user's clicks, held back
// while the transaction was open, are let through at once: there is nothing left to protect.
void TestConnectionLoss::theRestOfALostTransactionIsNotWritten()
{
    std::shared_ptr<DbConnection> session = sessionConnection(m_shop);
    DbCommand command(session);
    QPushButton button(QStringLiteral("Продать"));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    {
        DbTransaction transaction(*session);
        command.setCommandText(QStringLiteral("UPDATE Товар SET [out] = [out] + 1 WHERE ID = 1"));
        QCOMPARE(command.execute(), 1);
        QueuedInput::click(&button);
        processPendingEvents();
        QCOMPARE(clicks, 0);
        QVERIFY(m_server->stop(QStringLiteral("fast")));
        command.setCommandText(QStringLiteral("UPDATE Товар SET [remainder] = [in] - [out] WHERE ID = 1"));
        QVERIFY_THROWS_EXCEPTION(DbError, command.execute());
        processPendingEvents();
        QCOMPARE(clicks, 1);
        QVERIFY(m_server->start());
        betweenActions();
        try {
            command.execute();
            QFAIL("the rest of the transaction ran on a new session");
        } catch (const DbError &e) {
            QVERIFY(e.isConnectionLost());
        }
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
    }
    QCOMPARE(remainder(), 5);
    command.setCommandText(QStringLiteral("SELECT [out] FROM Товар WHERE ID = 1"));
    DbRecordSet rows;
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0);
}

// The windows keep their commands and record sets over an outage: they run on the same connection.
void TestConnectionLoss::commandsAndRecordSetsGoOnAfterTheReconnection()
{
    std::shared_ptr<DbConnection> session = sessionConnection(m_shop);
    DbCommand command(m_shop);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT named FROM Товар ORDER BY ID"));
    command.open(rows);
    QCOMPARE(rows.field(0).asString(), QStringLiteral("Свеча зажигания"));
    QVERIFY(m_server->stop(QStringLiteral("immediate")));
    QVERIFY_THROWS_EXCEPTION(DbError, command.open(rows));
    QVERIFY(!rows.isOpen());
    QVERIFY(m_server->start());
    betweenActions();
    command.open(rows);
    QCOMPARE(rows.field(0).asString(), QStringLiteral("Свеча зажигания"));
    QCOMPARE(&command.connection(), session.get());
    rows.close();

    // The new session listens to the other workstations again.
    QSqlDriver *driver = session->database().driver();
    QVERIFY(driver->subscribedToNotifications().contains(QLatin1String(SeatNotices::Channel)));
    QStringList heard;
    connect(driver, &QSqlDriver::notification, this,
            [&heard](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                heard << payload.toString();
            });
    auto other = DbConnection::open(m_shop);
    QSqlQuery notify(other->database());
    QVERIFY(notify.exec(QStringLiteral("SELECT pg_notify('%1', 'после перерыва')").arg(SeatNotices::Channel)));
    QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QStringLiteral("после перерыва")), 5000);
    QCOMPARE(heard.count(QStringLiteral("после перерыва")), 1);
}

QTEST_MAIN(TestConnectionLoss)
#include "tst_connection_loss.moc"
