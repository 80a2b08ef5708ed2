/*
 * Takes a clerk's session through the loss and return of its PostgreSQL server, using a private
 * server that the test can stop and start. The set-up creates the database as its owner and adds a
 * clerk login; the test then works through the main window with that login. Two commands fall into
 * the outage and one comes after it, each with a different name, so that a separate owner's
 * connection can count afterwards which of them reached the table. The session must keep the same
 * connection object throughout.
 */
#include "controls/data_module.h"
#include "core/session_state.h"
#include "data/connection/connection_string.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/postgres/store_roles.h"
#include "data/schema/schema.h"
#include "private_postgres.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

// A clerk's workstation logged in to the store's server; the server stops during the session and
// starts again. The command run during the outage fails with a clear message and writes nothing; the
// program goes on, and the next command works in the same session.
class TestServerOutage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aReceiptDuringTheOutageFailsAndTheNextIsMade();

private:
    int receiptsNamed(const QString &name);

    std::unique_ptr<PrivatePostgres> m_server;
    QString m_owner;
    QString m_clerk;
    std::unique_ptr<ProgramWindows> w;
};

void TestServerOutage::initTestCase()
{
    testEnvironment();
    m_server = std::make_unique<PrivatePostgres>();
    // A skip in initTestCase skips the test functions as well, so a machine without a usable
    // server reports no failure.
    if (!m_server->isRunning())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server of this suite's own: ") + m_server->failure()));
    m_owner = m_server->connectionString(QStringLiteral("shop"));
    createPostgresDatabase(m_owner);
    {
        auto connection = DbConnection::open(m_owner);
        // Groups and login are made in one transaction, so they appear together at the commit. The
        // block closes the owner's connection before the clerk logs in.
        DbTransaction transaction(*connection);
        StoreRoles::prepareGroups(*connection);
        StoreRoles::setLogin(*connection, StoreRoles::Kind::Clerk, QStringLiteral("kassa"), QStringLiteral("касса 1"));
        transaction.commit();
    }
    // The clerk's string is the owner's with user and password replaced, so server and database
    // stay the same.
    ConnectionString clerk = ConnectionString::parse(m_owner);
    clerk.set(QStringLiteral("UID"), QStringLiteral("kassa"));
    clerk.set(QStringLiteral("PWD"), QStringLiteral("касса 1"));
    m_clerk = clerk.toString();
}

void TestServerOutage::cleanupTestCase()
{
    // The windows go first, then the connection held by the session state, both while the private
    // server object still exists.
    w.reset();
    SessionState = SessionStateData();
}

int TestServerOutage::receiptsNamed(const QString &name)
{
    // A fresh owner's connection sees only committed rows and does not depend on the session under
    // test. count(*) always yields one row, so the field is read without a check for an empty
    // result.
    auto connection = DbConnection::open(m_owner);
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM [Товарный чек] WHERE named = ?"));
    command.addParameter(name);
    command.open(rows);
    return rows.field(0).asInteger();
}

void TestServerOutage::aReceiptDuringTheOutageFailsAndTheNextIsMade()
{
    w = createProgramWindows();
    w->main->show();
    {
        ScriptedPrompt prompt;
        prompt.answerDialog([this](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            login->cbNew->setChecked(true);
            login->cbConnectionString->setChecked(true);
            login->edConnectionString->setText(m_clerk);
            return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w->main->ALogin->trigger();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
    }
    QVERIFY(!SessionState.IsAdministrator);
    // Kept only to compare addresses at the end; it does not keep the connection alive.
    const DbConnection *session = SessionState.CurrentConnection.get();
    QVERIFY(session);

    // In PostgreSQL's "fast" mode the server disconnects its clients instead of waiting for them
    // to leave, so the clerk's open session is cut off.
    QVERIFY(m_server->stop(QStringLiteral("fast")));
    {
        ScriptedPrompt prompt;
        prompt.answerInput(QStringLiteral("Иванов"));
        w->main->NewCheck->trigger();
        QCOMPARE(prompt.errors().size(), 1);
        // The first command finds an established connection broken, so the message speaks of a
        // lost link. The second, further down, starts without one and gets a different text.
        QVERIFY2(prompt.errors().first().startsWith(QStringLiteral("Связь с сервером базы данных потеряна")),
                 qPrintable(prompt.errors().first()));
        // The clerk's password must not show up in what the user reads.
        QVERIFY(!prompt.errors().first().contains(QStringLiteral("касса 1")));
    }
    QCoreApplication::processEvents();
    {
        ScriptedPrompt prompt;
        prompt.answerInput(QStringLiteral("Сидоров"));
        w->main->NewCheck->trigger();
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().startsWith(QStringLiteral("Нет связи с сервером базы данных")),
                 qPrintable(prompt.errors().first()));
    }

    QVERIFY(m_server->start());
    QCoreApplication::processEvents();
    {
        ScriptedPrompt prompt;
        prompt.answerInput(QStringLiteral("Петров"));
        w->main->NewCheck->trigger();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
    }
    // The same address means the session reconnected inside its existing object, so holders of
    // that object need no new pointer.
    QCOMPARE(SessionState.CurrentConnection.get(), session);
    // Counted after the server is back: a failed command that was repeated on reconnecting would
    // give 1 here instead of 0.
    QCOMPARE(receiptsNamed(QStringLiteral("Иванов")), 0);
    QCOMPARE(receiptsNamed(QStringLiteral("Сидоров")), 0);
    QCOMPARE(receiptsNamed(QStringLiteral("Петров")), 1);
}

QTEST_MAIN(TestServerOutage)
#include "tst_server_outage.moc"
