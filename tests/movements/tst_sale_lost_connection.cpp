#include "core/session_state.h"
#include "core/settings_store.h"
#include "cutting_relay.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "movements/sale_dialog.h"
#include "scripted_prompt.h"
#include "test_database.h"
#include "test_env.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The sale dialog on a PostgreSQL server whose connection breaks at the sale's COMMIT. What the clerk
// is told follows from what the server did: a sale the server committed is told recorded, one it
// never committed is told not recorded, and when the program cannot find out it says so and where to
// look. A file database has no connection to lose: these rows are PostgreSQL's alone.
class TestSaleLostConnection : public QObject
{
    Q_OBJECT
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<CuttingRelay> m_relay;
    QString m_direct;  // the test's own view of the database, never cut
    QString m_session; // the workstation's, through the relay
    std::unique_ptr<DbCommand> m_command;
    std::unique_ptr<DbRecordSet> m_rows;
    std::unique_ptr<TFormSale> m_sale;

    int number(const QString &sql) const { return TestDatabase::scalar(m_direct, sql).toInt(); }

    // Sells one piece; returns the dialog's result, and whether the dialog was still open after the click.
    int sellOne(ScriptedPrompt &prompt, bool *stayedOpen)
    {
        prompt.answerDialog([stayedOpen](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            sale->setResult(0);
            sale->show();
            sale->edQuantity->setText(QStringLiteral("1"));
            sale->btOk->click();
            *stayedOpen = sale->isVisible();
            if (*stayedOpen)
                sale->reject();
            return sale->result();
        });
        m_sale->prepareNewSale(QStringLiteral("Свеча зажигания"), 17);
        return m_sale->showModal();
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        if (qEnvironmentVariable("TARVIN_TEST_PG").isEmpty())
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        m_settings = std::make_unique<SettingsStore>();
        SessionState.Settings = m_settings.get();
        m_relay = std::make_unique<CuttingRelay>(qEnvironmentVariable("TARVIN_TEST_PG"));
        if (!m_relay->isListening())
            QSKIP("no relay to cut connections on this system");
    }

    void init()
    {
        m_relay->setRefusing(false);
        m_direct = TestDatabase::create(QStringLiteral("postgresql"));
        TestDatabase::exec(m_direct, {QStringLiteral("INSERT INTO [Товар] (ID, Named, Price, [in], [out], remainder) "
                                                     "VALUES (17, 'Свеча зажигания', 150.00, 5, 0, 5)")});
        m_session = m_relay->through(m_direct);
        SessionState.IsAdministrator = false;
        SessionState.LastSaleDate = {};
        SessionState.ConnectionString = m_session;
        SessionState.CurrentConnection = sessionConnection(m_session);
        m_command = std::make_unique<DbCommand>(m_session);
        m_rows = std::make_unique<DbRecordSet>();
        m_sale = std::make_unique<TFormSale>();
    }

    void cleanup()
    {
        m_sale.reset();
        m_rows.reset();
        m_command.reset();
        SessionState.CurrentConnection.reset();
        SessionState.ConnectionString.clear();
    }

    void cleanupTestCase() { SessionState.Settings = nullptr; }

    void theClerkIsToldWhatTheServerDid_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("reachableAgain"); // the server can be reached to find out
        QTest::addColumn<QString>("told");        // the beginning of the one box shown
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("stayedOpen");
        const int answered = int(CuttingRelay::Cut::AfterTheAnswer);
        const int lost = int(CuttingRelay::Cut::AnswerLost);
        const int before = int(CuttingRelay::Cut::BeforeTheCommit);
        const int held = int(CuttingRelay::Cut::HeldBack);
        const QString recorded = QStringLiteral("Продажа записана");
        const QString notRecorded = QStringLiteral("Продажа не записана");
        const QString unknown = QStringLiteral("Неизвестно, записана ли продажа");
        const int info = int(UserPrompt::Icon::None); // the plain "Информация" box
        const int warning = int(UserPrompt::Icon::Warning);
        const int error = int(UserPrompt::Icon::Error);
        QTest::newRow("committed and answered, the read after it broke")
            << answered << false << recorded << warning << true << false;
        QTest::newRow("committed, the answer lost") << lost << true << recorded << info << true << false;
        QTest::newRow("never reached the server") << before << true << notRecorded << error << false << true;
        // The server has not seen the old session go: a COMMIT still on its way would be taken.
        QTest::newRow("never reached the server, whose session lives on")
            << held << true << unknown << warning << false << false;
        QTest::newRow("committed, the answer lost, no server to ask")
            << lost << false << unknown << warning << true << false;
        QTest::newRow("never reached the server, no server to ask")
            << before << false << unknown << warning << false << false;
    }
    void theClerkIsToldWhatTheServerDid()
    {
        QFETCH(int, cut);
        QFETCH(bool, reachableAgain);
        QFETCH(QString, told);
        QFETCH(int, icon);
        QFETCH(bool, recorded);
        QFETCH(bool, stayedOpen);

        m_relay->cutAtNextCommit(CuttingRelay::Cut(cut), !reachableAgain);
        ScriptedPrompt prompt;
        bool open = false;
        const int result = sellOne(prompt, &open);
        QVERIFY(m_relay->hasCut());
        const QList<ScriptedPrompt::Shown> boxes = prompt.shown.mid(1);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith(told), qPrintable(boxes[0].text));
        QCOMPARE(int(boxes[0].icon), icon);
        // "Nothing was written" is said only where the server is known not to have committed.
        QVERIFY2(!boxes[0].text.contains(QStringLiteral("ничего из него не записано")), qPrintable(boxes[0].text));
        if (told.startsWith(QStringLiteral("Неизвестно")))
            QVERIFY2(boxes[0].text.contains(QStringLiteral("«Список проданного товара»")), qPrintable(boxes[0].text));
        QCOMPARE(open, stayedOpen);
        QCOMPARE(result, stayedOpen ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM [Уход]")), recorded ? 1 : 0);
        QCOMPARE(number(QStringLiteral("SELECT [out] FROM [Товар] WHERE ID = 17")), recorded ? 1 : 0);
        QVERIFY(!SessionState.CurrentConnection->inTransaction());

        // The next sale, once the server is there again, goes through on the same connection.
        m_relay->setRefusing(false);
        m_relay->releaseHeld();
        QCoreApplication::processEvents();
        ScriptedPrompt next;
        QCOMPARE(sellOne(next, &open), int(QDialog::Accepted));
        QCOMPARE(next.shown.size(), 1);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM [Уход]")), recorded ? 2 : 1);
        QCOMPARE(number(QStringLiteral("SELECT count(DISTINCT token) FROM [Уход]")), recorded ? 2 : 1);
    }
};

QTEST_MAIN(TestSaleLostConnection)
#include "tst_sale_lost_connection.moc"
