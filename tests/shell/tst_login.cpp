/*
 * Runs the program's login against a real database and checks what it leaves in SessionState, in
 * the stored settings and in the windows. Before each test or data row init() makes a new database
 * and new windows; a ScriptedPrompt then fills the login dialog while ALogin is triggered, and the
 * test reads the outcome. Other tests work the dialog's own methods directly, without opening a
 * session. SessionState, the settings file and the temporary ODBC set-up are shared by the whole
 * run, so a test that changes one relies on init(), cleanup() or its own last lines to put it
 * back.
 */
#include "catalogue/category_tree_editing.h"
#include "controls/tree_view_ado.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/password_hash.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "data/connection/db_connection.h"
#include "data/odbc/odbc_environment.h"
#include "data/schema/schema.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/session_login.h"
#include "shell/startup.h"
#include "shell/stock_check_at_login.h"
#include "test_database.h"
#include "test_databases.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// The login on a real database: through a data source of a temporary ODBC set-up and through a
// connection string typed by hand.
class TestLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_odbc;
    // Made anew by init() and released by cleanup(). A test that must close the windows early may
    // reset it itself, since cleanup() resetting an empty pointer does nothing.
    std::unique_ptr<ProgramWindows> w;
    QString m_cs;
    // The path of the SQLite file behind m_cs. Tests put it into typed connection strings and into
    // the data sources they create.
    QString m_file;

    // What a user enters in the dialog. The tests fill it by position (password, new password,
    // data source, connection string), so the order of the fields matters. If both a data source
    // and a string are given, scriptLogin() uses the string.
    struct Typed
    {
        QString password;
        QString newPassword;
        QString dsn;              // a data source chosen in the list, or
        QString connectionString; // a string typed by hand
    };
    // Answers the login dialog as a user fills it; the result is what "Принять" gives.
    void scriptLogin(ScriptedPrompt &prompt, const Typed &t)
    {
        // The answer runs later, when the dialog is shown and scriptLogin() has already returned,
        // so t is captured by value and not by reference.
        prompt.answerDialog([t](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            login->edPassword->setText(t.password);
            login->edPassword_new->setText(t.newPassword);
            if (!t.connectionString.isEmpty()) {
                login->cbNew->setChecked(true);
                login->cbConnectionString->setChecked(true);
                login->edConnectionString->setText(t.connectionString);
            } else {
                // With the check box off the dialog takes its source from the list. A name that is
                // not listed makes findText() return -1, which leaves nothing selected.
                login->cbNew->setChecked(false);
                login->cbDSN->setCurrentIndex(login->cbDSN->findText(t.dsn));
            }
            // When the dialog's own checks refuse the input, the script ends it as cancelled, so a
            // test does not hang on a dialog that stays open.
            return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // Performs one whole login through the menu action. A test that wants to read the messages
    // passes its own prompt; otherwise one is made for this call and goes with it. The answer has
    // to be scripted before the trigger, because the dialog is answered while the action runs.
    void login(const Typed &t, ScriptedPrompt *outer = nullptr)
    {
        std::optional<ScriptedPrompt> own;
        if (!outer)
            own.emplace();
        scriptLogin(outer ? *outer : *own, t);
        w->main->ALogin->trigger();
    }
    // A login by connection string on the test's database. Called without arguments it gives no
    // password, which the tests use as a clerk's login.
    Typed typedString(const QString &password = {}, const QString &newPassword = {}) const
    {
        return Typed{password, newPassword, {}, QStringLiteral("Driver=SQLite3;Database=") + m_file};
    }
    // Reads the settings store and not SessionState.PasswordHash: the session's copy is empty
    // after a clerk's login, while the stored hash has to survive it.
    QString storedHash() const
    {
        return ReadSettingString(SessionState.Settings, Settings::Key, Settings::TarvinPassword, true);
    }
    // Samples one command of the main window and one of the category tree, so a change of mode
    // that reached just one of the two windows reads as false.
    bool adminCommandsEnabled() const
    {
        return w->main->IncomeList->isEnabled() && w->tree->CreateNewNode->isEnabled();
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        QVERIFY(QDir(m_odbc.path()).mkpath(QStringLiteral("sys")));
        // unixODBC looks for odbcinst.ini in the folder named by ODBCSYSINI and for the user's
        // data sources in the file named by ODBCINI. Both point into the temporary folder, so the
        // tests neither see nor change the data sources of the machine. The driver section written
        // below must be called SQLite3, the name the typed connection strings use.
        qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.filePath(QStringLiteral("sys"))));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(QStringLiteral("user.ini"))));
        QFile inst(m_odbc.filePath(QStringLiteral("sys/odbcinst.ini")));
        QVERIFY(inst.open(QIODevice::WriteOnly));
        inst.write("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n");
    }

    void init()
    {
        // The stored password hash and the last data source live in the settings file. Left in
        // place, the first password of one test would turn the next test's "first password" into a
        // wrong one. It is removed before the windows are made.
        QFile::remove(testEnvironment().settingsPath());
        SessionState = SessionStateData();
        m_cs = TestDatabase::create(QStringLiteral("sqlite"));
        // The connection's description is taken as the file path when such a file exists.
        // Otherwise the path is cut from the connection string: for
        // "Driver=SQLite3;Database=/tmp/a.db" section() gives "/tmp/a.db". It returns everything
        // after the first "Database=", so that key has to be the last one in the string.
        m_file = sessionConnection(m_cs)->description();
        if (!QFile::exists(m_file))
            m_file = m_cs.section(QStringLiteral("Database="), 1);
        // The least data the tests count on: one category that is its own parent, shown as the
        // single top item of the tree, and one owner whose blank telephone must not appear in the
        // window's caption.
        TestDatabase::exec(m_cs, {"INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (1, 1, 'Двигатель')",
                                  "INSERT INTO Владелец (ID, Named, Phone) VALUES (1, 'ИП Кельмар', '  ')"});
        w = createProgramWindows();
        w->main->show();
    }
    void cleanup()
    {
        // The windows go first, while the session they were working on still exists; the session
        // state is cleared after them.
        w.reset();
        // The session's connection goes before the application does, whichever test ran last.
        SessionState = SessionStateData();
    }

    // The run's windows besides the frame, in the order start-up makes them, all hidden until used.
    void startupCreatesTheRunWindowsInOrder()
    {
        // children() lists the children in the order they were added, so comparing whole lists
        // finds a window that is missing, made twice or made out of turn. Children of other
        // classes are passed over.
        const QStringList order{"TFLogin",     "TFTuning",  "TFormAbout",   "TFormCountry",
                                "TFormMakers", "TFormSale", "TFormPreView", "TFormIncomePrint"};
        QStringList created;
        for (const QObject *child : w->main->children()) {
            const QString name = QString::fromLatin1(child->metaObject()->className());
            if (order.contains(name)) {
                created << name;
                QVERIFY2(!static_cast<const QWidget *>(child)->isVisible(), qPrintable(name));
            }
        }
        QCOMPARE(created, order);
    }

    void firstPasswordTypedTwiceMakesAnAdministrator()
    {
        // With no hash stored yet, the same password in both fields sets it and opens the session
        // as an administrator.
        login(typedString(QStringLiteral("секрет"), QStringLiteral("секрет")));
        QVERIFY(SessionState.IsAdministrator);
        QVERIFY(adminCommandsEnabled());
        // The stored text is an Argon2id hash with its parameters and salt in front, so it is
        // checked by prefix and with verifyPassword() and not compared with a fixed value.
        QVERIFY(storedHash().startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!storedHash().contains(QStringLiteral("секрет")));
        QVERIFY(verifyPassword(storedHash(), QStringLiteral("секрет")));
        // The next login with it is an administrator again; any other, or none, a clerk.
        login(typedString(QStringLiteral("секрет")));
        QVERIFY(SessionState.IsAdministrator);
        QCOMPARE(w->main->statusPanel(0)->text(), QStringLiteral("Администратор"));
        // A wrong password is not an error: the login succeeds with a clerk's rights. The sales
        // list therefore stays enabled while the administrator's commands are switched off again.
        login(typedString(QStringLiteral("другой")));
        QVERIFY(!SessionState.IsAdministrator);
        QCOMPARE(w->main->statusPanel(0)->text(), QStringLiteral("Продавец")); // a wrong password shows
        QVERIFY(!adminCommandsEnabled());
        QVERIFY(w->main->ListSale->isEnabled());
        QVERIFY(SessionState.PasswordHash.isEmpty());
        QVERIFY(verifyPassword(storedHash(), QStringLiteral("секрет"))); // a clerk login keeps it
        login(typedString());
        QVERIFY(!SessionState.IsAdministrator);
    }

    // Two different entries with no hash stored count as a typing mistake: the user enters as a
    // clerk and the next login can still set the first password.
    void differentFirstPasswordsStoreNothing()
    {
        login(typedString(QStringLiteral("один"), QStringLiteral("два")));
        QVERIFY(!SessionState.IsAdministrator);
        QVERIFY(storedHash().isEmpty());
    }

    void newPasswordReplacesTheOld()
    {
        // The first login sets the password; the second proves the old one and gives a new one.
        // From then on the old password makes a clerk and the new one an administrator, which
        // shows that the hash was replaced and not added to.
        login(typedString(QStringLiteral("старый"), QStringLiteral("старый")));
        login(typedString(QStringLiteral("старый"), QStringLiteral("новый")));
        QVERIFY(SessionState.IsAdministrator);
        login(typedString(QStringLiteral("старый")));
        QVERIFY(!SessionState.IsAdministrator);
        login(typedString(QStringLiteral("новый")));
        QVERIFY(SessionState.IsAdministrator);
    }

    // The same dialog object serves every login of the run, so whatever stayed in its fields would
    // be there for the next user.
    void passwordFieldsAreEmptiedAfterALogin()
    {
        login(typedString(QStringLiteral("x"), QStringLiteral("x")));
        QVERIFY(w->login->edPassword->text().isEmpty());
        QVERIFY(w->login->edPassword_new->text().isEmpty());
    }

    void ownerCaption_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("caption");
        // A telephone of blanks counts as none and the caption is the name alone. Any other is put
        // in brackets exactly as stored, so the outer spaces of " 8-800 " stay inside them.
        QTest::newRow("blank telephone") << QStringLiteral("  ") << QStringLiteral("ИП Кельмар");
        QTest::newRow("telephone as stored") << QStringLiteral(" 8-800 ") << QStringLiteral("ИП Кельмар ( 8-800 )");
    }
    void ownerCaption()
    {
        QFETCH(QString, phone);
        QFETCH(QString, caption);
        // The telephone is changed before the login, because the caption is put together from the
        // owner's record during it.
        DbCommand c(m_cs);
        c.setCommandText(QStringLiteral("UPDATE Владелец SET Phone = ? WHERE ID = 1"));
        c.addParameter(phone);
        c.execute();
        login(typedString());
        QCOMPARE(w->main->windowTitle(), caption);
        QCOMPARE(SessionState.OwnerCaption, caption);
    }

    void treeFillsAndStatusShowsTheLastSaleDate()
    {
        login(typedString());
        QCOMPARE(w->tree->TreeView->topLevelItemCount(), 1);
        // The test has entered no sale, and the date is then 12 March 1960 and not an invalid one;
        // the status bar shows it like any other.
        QCOMPARE(SessionState.LastSaleDate, QDate(1960, 3, 12));
        QCOMPARE(w->main->statusPanel(2)->text(), QStringLiteral("Дата последней продажи : 12.03.1960"));
        // A sale's notification shows its day.
        NotificationBus::send(Notify::LastSaleDate, 20240301);
        // The notification carries the day as one number, year * 10000 + month * 100 + day:
        // 20240301 is 2024, 03 and 01, shown as 01.03.2024.
        QCOMPARE(w->main->statusPanel(2)->text(), QStringLiteral("Дата последней продажи : 01.03.2024"));
    }

    void futureLastSaleDateIsReportedOncePerLogin()
    {
        // Counted from the program's own clock, so the sale lies three days ahead of the day the
        // login compares it with.
        const QDate future = Clock::today().addDays(3);
        TestDatabase::exec(
            m_cs, {QStringLiteral("INSERT INTO [Уход] (id_goods, quantity, price, date) VALUES (1, 1, 10, '%1')")
                       .arg(future.toString(Qt::ISODate))});
        ScriptedPrompt prompt;
        login(typedString(), &prompt);
        const QStringList infos = prompt.texts().filter(QStringLiteral("Дата последней продажи больше текущей даты:"));
        // The filter keeps the texts about this date alone, so other messages of the login do not
        // count; a second report of the same date would make it two.
        QCOMPARE(infos.size(), 1);
        QVERIFY(infos[0].contains(future.toString(QStringLiteral("dd.MM.yyyy"))));
        // The report changes nothing: the future date is still taken as the last sale date.
        QCOMPARE(SessionState.LastSaleDate, future);
    }

    void failingConnectionLeavesModeAndCaption()
    {
        // A good administrator's login comes first, so that there is a mode, a caption and a
        // connection for the failing one to damage.
        login(typedString(QStringLiteral("p"), QStringLiteral("p")));
        QVERIFY(SessionState.IsAdministrator);
        const QString caption = w->main->windowTitle();
        const QString connectionString = SessionState.ConnectionString;
        const std::shared_ptr<DbConnection> connection = SessionState.CurrentConnection;
        ScriptedPrompt prompt;
        login(Typed{QStringLiteral("p"),
                    {},
                    {},
                    QStringLiteral("Driver=SQLite3;Database=/нет/такой/папки/shop.db;PWD=тайна")},
              &prompt);
        QCOMPARE(prompt.errors().size(), 1);
        // The typed string holds a password, and the error about the failed connection must not
        // repeat it on the screen.
        QVERIFY(!prompt.errors()[0].contains(QStringLiteral("тайна")));
        QVERIFY(SessionState.IsAdministrator);
        QVERIFY(adminCommandsEnabled());
        QCOMPARE(w->main->windowTitle(), caption);
        // The windows still work on the database they showed: the session's string and connection stay.
        QCOMPARE(SessionState.ConnectionString, connectionString);
        // Compares the pointers, not the databases: the session must keep the very connection
        // object it had, not one reopened on the same file.
        QCOMPARE(SessionState.CurrentConnection, connection);
    }

    void warnsWhenTheDatabaseCannotFoldRussianLetters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("characterType"); // PostgreSQL: the database's LC_CTYPE, empty for the server's
        QTest::addColumn<bool>("warned");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << QString() << false;
        QTest::newRow("postgresql, UTF-8") << QStringLiteral("postgresql") << QString() << false;
        // Under the character type C PostgreSQL changes the case of ASCII letters alone, so a
        // search that ignores case would miss Russian names written in another case. This row
        // expects the warning; the two others expect silence.
        QTest::newRow("postgresql, character type C") << QStringLiteral("postgresql") << QStringLiteral("C") << true;
    }
    void warnsWhenTheDatabaseCannotFoldRussianLetters()
    {
        QFETCH(QString, engine);
        QFETCH(QString, characterType);
        QFETCH(bool, warned);
        if (engine == QLatin1String("postgresql") && !engineAvailable(Engine::PostgreSql))
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        // SQLite uses the database init() made. For PostgreSQL a new one is created, after the
        // check above has skipped the row when no server is set.
        QString cs = engine == QLatin1String("sqlite") ? m_cs : TestDatabase::create(engine);
        QString made; // a database of the test's own, dropped at the end
        if (!characterType.isEmpty()) {
            // Twelve hexadecimal digits of a random UUID keep the name apart from databases of
            // other runs on the same server.
            made = QStringLiteral("tarvin_ctype_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
            // A database is created from a connection to another one, here the maintenance
            // database. The template has to be template0, since PostgreSQL refuses a locale that
            // differs from the one of its other templates. The second argument fills both places
            // of %2, the collation and the character type.
            DbConnection::open(testServerMaintenance())
                ->runScript(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' LC_COLLATE '%2' LC_CTYPE '%2' "
                                           "TEMPLATE template0;")
                                .arg(made, characterType));
            cs = withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), made);
            // The new database is empty, so the tables have to exist before the login reads from
            // them.
            createSchema(*DbConnection::open(cs));
        }
        ScriptedPrompt prompt;
        login(Typed{{}, {}, {}, cs}, &prompt);
        const QStringList warnings =
            prompt.texts().filter(QStringLiteral("не приводит русские буквы к одному регистру"));
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        for (const ScriptedPrompt::Shown &box : prompt.shown) {
            if (!warnings.contains(box.text))
                continue;
            QVERIFY(box.text.contains(QStringLiteral("тип символов «C»")));
            QCOMPARE(box.title, QStringLiteral("Предупреждение"));
            QCOMPARE(int(box.icon), int(UserPrompt::Icon::Warning));
        }
        // The login goes on all the same.
        QCOMPARE(SessionState.ConnectionString, cs);
        QVERIFY(w->main->ListSale->isEnabled());
        // The windows and the session let go of the database before it is dropped, since
        // PostgreSQL does not drop one that is in use. FORCE ends connections that may still be
        // open on it.
        if (!made.isEmpty()) {
            w.reset();
            SessionState = SessionStateData();
            DbConnection::open(testServerMaintenance())
                ->runScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(made));
        }
    }

    void cancelledDialogChangesNothing()
    {
        ScriptedPrompt prompt; // the dialog is answered with Cancel
        w->main->ALogin->trigger();
        // Before the first login the sales list is disabled and the caption is the program's name;
        // cancelling must leave it so, with no connection string set.
        QVERIFY(SessionState.ConnectionString.isEmpty());
        QVERIFY(!w->main->ListSale->isEnabled());
        QCOMPARE(w->main->windowTitle(), QStringLiteral("Тарвин"));
    }

    void dataSourceLogin()
    {
        // The path from creating a data source to logging in by its name. CreateDataSource()
        // writes into the temporary ODBC set-up, which outlives a single test, so the source is
        // removed again on the last line.
        TExtProperties p;
        p.DSN = QStringLiteral("ТарвинТест");
        p.DBQ = m_file;
        p.DefaultDir = QFileInfo(m_file).absolutePath() + u'/';
        QVERIFY(CreateDataSource(p));
        login(Typed{{}, {}, p.DSN, {}});
        // The session's string names the source and nothing else; the file's path stays in the
        // ODBC set-up.
        QCOMPARE(SessionState.ConnectionString, QStringLiteral("DSN=ТарвинТест"));
        QCOMPARE(w->tree->TreeView->topLevelItemCount(), 1);
        QCOMPARE(ReadSettingString(SessionState.Settings, Settings::Key, Settings::DSN, true), p.DSN);
        // A login by data source has no provider to remember, and the setting holds the word
        // "[пусто]" in its place.
        QCOMPARE(ReadSettingString(SessionState.Settings, Settings::Key, Settings::Provider, true),
                 QStringLiteral("[пусто]"));
        // The next showing selects it again; a preset that no longer exists selects nothing.
        w->login->Environment = w->session->ODBCEnv();
        // FormShow() is called directly to prepare the dialog as a new showing would. Environment
        // and PresetDSN are its input and have to be set before it.
        w->login->PresetDSN = p.DSN;
        w->login->FormShow();
        QCOMPARE(w->login->cbDSN->currentText(), p.DSN);
        w->login->PresetDSN = QStringLiteral("Удалённый");
        w->login->FormShow();
        QCOMPARE(w->login->cbDSN->currentIndex(), -1);
        w->login->cbNew->setChecked(false);
        // Nothing is selected in the list and no new source is asked for, so there is nothing to
        // connect to and the dialog refuses.
        QVERIFY(!w->login->btOkClick());
        QVERIFY(RemoveDataSource(p.DSN));
    }

    // No password of the last session waits in the dialog for the next user of the seat: the
    // string comes back without it and every password field is empty. A string without a password
    // comes back as it was typed.
    void theNextLoginFindsNoPassword_data()
    {
        QTest::addColumn<QString>("tail");       // typed after "Driver=SQLite3;Database=FILE"
        QTest::addColumn<QString>("dbPassword"); // typed into its own field
        QTest::addColumn<QString>("connected");  // the tail of the string the session opened
        QTest::addColumn<QString>("shown");      // the tail of the string the next login shows
        QTest::newRow("PWD= in the string") << ";PWD=тайна"
                                            << ""
                                            << ";PWD=тайна"
                                            << "";
        // Either spelling of the key is recognised. The password is taken out of the string and
        // put back at its end as PWD, so the session's string differs from the typed one here.
        QTest::newRow("Password= in the string") << ";Password=тайна"
                                                 << ""
                                                 << ";PWD=тайна"
                                                 << "";
        // In ODBC strings braces let a value contain a semicolon. Cutting at the first semicolon
        // would leave "на}" behind, which the last check of the test looks for.
        QTest::newRow("braced, with a semicolon") << ";PWD={тай;на}"
                                                  << ""
                                                  << ";PWD={тай;на}"
                                                  << "";
        QTest::newRow("in a field of its own") << ""
                                               << "тайна"
                                               << ";PWD=тайна"
                                               << "";
        // The lone semicolon at the end shows whether a string without a password is left alone:
        // rebuilding it from its parts could drop that semicolon.
        QTest::newRow("none") << ";"
                              << ""
                              << ";"
                              << ";";
    }
    void theNextLoginFindsNoPassword()
    {
        QFETCH(QString, tail);
        QFETCH(QString, dbPassword);
        QFETCH(QString, connected);
        QFETCH(QString, shown);
        const QString base = QStringLiteral("Driver=SQLite3;Database=") + m_file;
        {
            ScriptedPrompt prompt;
            // Capturing by reference works here because the dialog is answered inside trigger(),
            // while the variables of the test still exist.
            prompt.answerDialog([&](QDialog *d) {
                auto *login = static_cast<TFLogin *>(d);
                login->cbNew->setChecked(true);
                login->cbConnectionString->setChecked(true);
                login->edConnectionString->setText(base + tail);
                login->edDbPassword->setText(dbPassword);
                return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            w->main->ALogin->trigger();
            QCOMPARE(prompt.errors(), QStringList());
            QCOMPARE(SessionState.ConnectionString, base + connected);
        }
        // "Новый сеанс" again: what the dialog holds as it is shown.
        QStringList texts;
        QString string;
        QString result;
        ScriptedPrompt prompt;
        prompt.answerDialog([&](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            // Reads every line edit of the dialog, not just the known password fields, so a
            // password left in any of them is found.
            for (const QLineEdit *e : login->findChildren<QLineEdit *>())
                texts << e->text();
            string = login->edConnectionString->text();
            result = login->ResultConnectionString;
            return int(QDialog::Rejected);
        });
        w->main->ALogin->trigger();
        QCOMPARE(string, base + shown);
        QVERIFY(result.isEmpty());
        // Looks for pieces, not whole passwords: "тай" begins both of those used in the rows, and
        // "на}" is the end of the braced one that would remain if it were cut at its semicolon.
        for (const QString &text : texts)
            QVERIFY2(!text.contains(QStringLiteral("тай")) && !text.contains(QStringLiteral("на}")), qPrintable(text));
    }

    // A password typed into the connection string is never shown: the string is masked from its
    // first letter on, and when the string is left the password moves into its own masked field.
    void aPasswordTypedIntoTheStringIsMasked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");     // the string once left
        QTest::addColumn<QString>("password"); // its own field then
        QTest::addColumn<QString>("result");   // what "Принять" gives
        QTest::newRow("at the end") << "Driver=SQLite3;Database=/x.db;PWD=тайна"
                                    << "Driver=SQLite3;Database=/x.db"
                                    << "тайна"
                                    << "Driver=SQLite3;Database=/x.db;PWD=тайна";
        // Leaving the string takes the password out from between its neighbours and joins them
        // again. Accepting appends it at the end, so its place and the case of its key change
        // while the meaning stays.
        QTest::newRow("in the middle, small letters") << "Driver=SQLite3;pwd=тайна;Database=/x.db"
                                                      << "Driver=SQLite3;Database=/x.db"
                                                      << "тайна"
                                                      << "Driver=SQLite3;Database=/x.db;PWD=тайна";
        // The password's own field shows the bare value "тай;на". The braces return in the result,
        // because the value holds a semicolon.
        QTest::newRow("braced, with a semicolon") << "Driver=SQLite3;PWD={тай;на}"
                                                  << "Driver=SQLite3"
                                                  << "тай;на"
                                                  << "Driver=SQLite3;PWD={тай;на}";
        QTest::newRow("none") << "Driver=SQLite3;Database=/x.db"
                              << "Driver=SQLite3;Database=/x.db"
                              << ""
                              << "Driver=SQLite3;Database=/x.db";
    }
    void aPasswordTypedIntoTheStringIsMasked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, password);
        QFETCH(QString, result);
        TFLogin *d = w->login;
        d->cbNew->setChecked(true);
        d->cbConnectionString->setChecked(true);
        d->show();
        // The keyboard focus can be gained and lost only in an active window, and the move of the
        // password depends on the string losing it.
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->edConnectionString->setFocus();
        QVERIFY(d->edConnectionString->hasFocus());
        // Typed letter by letter, since setText() would skip the half-written states in which a
        // password could show. The rest of each string is Latin, so a Cyrillic "т" in the
        // displayed text can come only from the start of the password.
        for (const QChar c : typed) {
            QTest::sendKeyEvent(QTest::Click, d->edConnectionString, Qt::Key_unknown, QString(c), Qt::NoModifier);
            // None of the password's letters is ever on the screen.
            QVERIFY2(!d->edConnectionString->displayText().contains(u'т'),
                     qPrintable(d->edConnectionString->displayText()));
        }
        QCOMPARE(d->edConnectionString->text(), typed);
        // Checked while the string still has the focus: it stays masked as long as it holds a
        // password and is plain in the row without one.
        QCOMPARE(d->edConnectionString->echoMode(), password.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
        d->edDbPassword->setFocus(); // the string is left
        QCOMPARE(d->edConnectionString->text(), left);
        QCOMPARE(d->edConnectionString->echoMode(), QLineEdit::Normal);
        QCOMPARE(d->edDbPassword->text(), password);
        QCOMPARE(d->edDbPassword->echoMode(), QLineEdit::Password);
        QVERIFY(d->edDbPassword->isVisible());
        // Called without the login action, so the test ends at the string the dialog hands over
        // and no session is opened on it.
        QVERIFY(d->btOkClick());
        QCOMPARE(d->ResultConnectionString, result);
        d->hide();
    }

    void dialogChecks_data()
    {
        QTest::addColumn<bool>("useString");
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("no connection string")
            << true << QString() << QString() << QStringLiteral("Строка подсоединения не задана");
        // The path is empty in this row as well, yet the message is about the name: the name is
        // checked before the file.
        QTest::newRow("no data source name")
            << false << QStringLiteral("  ") << QString() << QStringLiteral("Имя источника данных не задано");
        QTest::newRow("no such file") << false << QStringLiteral("Новый") << QStringLiteral("/нет/файла.db")
                                      << QStringLiteral("Файл БД (/нет/файла.db) не существует");
    }
    void dialogChecks()
    {
        QFETCH(bool, useString);
        QFETCH(QString, dsn);
        QFETCH(QString, path);
        QFETCH(QString, message);
        ScriptedPrompt prompt;
        TFLogin *d = w->login;
        d->cbNew->setChecked(true);
        d->cbConnectionString->setChecked(useString);
        // Blanks alone count as no connection string. In the rows that create a data source the
        // field is not used.
        d->edConnectionString->setText(QStringLiteral("   "));
        d->edDSN->setText(dsn);
        d->edPath->setText(path);
        QVERIFY(!d->btOkClick());
        // Exactly one message: the dialog stops at the first thing it finds wrong.
        QCOMPARE(prompt.texts(), QStringList({message}));
        QCOMPARE(prompt.shown[0].title, QStringLiteral("Предупреждение"));
    }

    void collapsedAndExpandedLayout()
    {
        TFLogin *d = w->login;
        // Positions are taken in the dialog's own coordinates, because controls inside a group box
        // have positions relative to that box and could not be compared directly.
        const auto top = [d](QWidget *c) { return c->mapTo(d, QPoint(0, 0)).y(); };
        d->show();
        d->cbNew->setChecked(false);
        // If the box was already off, setChecked(false) changes nothing and sends no signal, so
        // the handler is called by hand to be sure the collapsed layout is made.
        d->cbNewClick();
        // Collapsed: the new data source's part and the connection string out of view, the buttons
        // beside the check box under the access group, the dialog no higher than its content.
        QVERIFY(!d->gbNew->isEnabled());
        QVERIFY(!d->gbNew->isVisible());
        QVERIFY(!d->edConnectionString->isVisible());
        QCOMPARE(top(d->btOk), top(d->btCancel));
        QVERIFY(top(d->btOk) >= d->gbAccess->geometry().bottom());
        QVERIFY(d->height() < d->ExpandedHeight);
        // The whole Cancel button has to lie inside the dialog; a height cut too short would hide
        // part of it.
        QVERIFY(d->rect().contains(QRect(d->btCancel->mapTo(d, QPoint(0, 0)), d->btCancel->size())));
        // Here the state does change, so the signal alone has to restore the height and button
        // positions remembered for the expanded form.
        d->cbNew->setChecked(true);
        QCOMPARE(d->height(), d->ExpandedHeight);
        QCOMPARE(top(d->btCancel), d->ExpandedButtonTop);
        QVERIFY(top(d->btOk) > d->edConnectionString->geometry().bottom());
        QVERIFY(d->edPath->isEnabled());
    }

    // Laid out when first shown: a dialog switched before its first showing shows that form.
    void firstShowingLaysOutTheChosenForm_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::newRow("collapsed") << false;
        QTest::newRow("new data source") << true;
    }
    void firstShowingLaysOutTheChosenForm()
    {
        QFETCH(bool, expanded);
        // A dialog of the test's own that has not been shown yet, with its check box set before
        // show(), so the first layout has to take the choice into account.
        TFLogin d(w->main.get());
        d.cbNew->setChecked(expanded);
        d.show();
        // The expanded height is known after the first showing in either form; without it a dialog
        // first shown collapsed could not be expanded properly.
        QVERIFY(d.ExpandedHeight > 0);
        QCOMPARE(d.gbNew->isVisible(), expanded);
        QCOMPARE(d.edConnectionString->isVisible(), expanded);
        // Compares two truth values: the height equals the expanded one exactly when the row asks
        // for the expanded form. The button's position below is checked in the same way.
        QCOMPARE(d.height() == d.ExpandedHeight, expanded);
        QCOMPARE(d.btCancel->mapTo(&d, QPoint(0, 0)).y() == d.ExpandedButtonTop, expanded);
        QVERIFY(d.rect().contains(QRect(d.btCancel->mapTo(&d, QPoint(0, 0)), d.btCancel->size())));
        d.cbNew->setChecked(!expanded);
        QCOMPARE(d.height() == d.ExpandedHeight, !expanded);
    }

    void acceptNeedsADataSource_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("newSource");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("preset data source listed") << QStringLiteral("ТарвинТест") << false << true;
        QTest::newRow("preset data source gone") << QStringLiteral("Удалённый") << false << false;
        QTest::newRow("none chosen, a new one to create") << QStringLiteral("Удалённый") << true << true;
    }
    void acceptNeedsADataSource()
    {
        QFETCH(QString, preset);
        QFETCH(bool, newSource);
        QFETCH(bool, enabled);
        TExtProperties p;
        p.DSN = QStringLiteral("ТарвинТест");
        p.DBQ = m_file;
        p.DefaultDir = QFileInfo(m_file).absolutePath() + u'/';
        QVERIFY(CreateDataSource(p));
        TFLogin *d = w->login;
        d->Environment = w->session->ODBCEnv();
        d->PresetDSN = preset;
        // All three inputs are set before FormShow(), which decides from them whether the dialog
        // can be accepted: a source found in the list is enough, and so is the wish to create one.
        d->cbNew->setChecked(newSource);
        d->FormShow();
        QCOMPARE(d->btOk->isEnabled(), enabled);
        // Choosing one in the list enables it.
        d->cbNew->setChecked(false);
        // In the rows where nothing was selected this changes the index from -1, and that change
        // has to enable the button without another FormShow().
        d->cbDSN->setCurrentIndex(d->cbDSN->findText(p.DSN));
        QVERIFY(d->btOk->isEnabled());
        QVERIFY(RemoveDataSource(p.DSN));
    }

    // An administrator's login checks the stock counters and offers to repair what disagrees; a clerk
    // is asked nothing and nothing changes.
    void stockCheckAtLogin_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("broken"); // articles whose out was raised by hand
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("leftBroken");
        QTest::newRow("administrator, all agree") << true << 0 << int(UserPrompt::Yes) << QStringList() << 0;
        // Article 1 has 4 in and 3 out, so 1 remains, but its recorded sales add up to 1. The
        // repair sets out to 1 and the remainder to 4 - 1 = 3.
        QTest::newRow("administrator repairs")
            << true << 1 << int(UserPrompt::Yes)
            << QStringList{"у 1 товара приход, расход или остаток не сходятся",
                           "• «Товар 1» (ID 1): расход 3 → 1, остаток 1 → 3", "Счётчики пересчитаны у товаров: 1."}
            << 0;
        QTest::newRow("administrator declines")
            << true << 1 << int(UserPrompt::No) << QStringList{"• «Товар 1» (ID 1): расход 3 → 1, остаток 1 → 3"} << 1;
        // Five articles are named and the others counted: 8 - 5 = 3. The repair still covers all
        // eight.
        QTest::newRow("a few named, the rest counted") << true << 8 << int(UserPrompt::Yes)
                                                       << QStringList{"у 8 товаров приход", "• «Товар 5» (ID 5)",
                                                                      "… и ещё 3", "Счётчики пересчитаны у товаров: 8."}
                                                       << 0;
        QTest::newRow("clerk") << false << 2 << int(UserPrompt::Yes) << QStringList() << 2;
    }
    void stockCheckAtLogin()
    {
        QFETCH(bool, administrator);
        QFETCH(int, broken);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, leftBroken);
        // Ten articles with a delivery of 4 and a sale of 1 each; the first ones sold 2 more by hand.
        QStringList fill;
        // The remainder is always 4 - out, so a broken article agrees with itself (4, 3 and 1) and
        // is found only by adding up its recorded sales. With broken = 8, articles 1 to 8 are
        // wrong and 9 and 10 are right.
        for (int i = 1; i <= 10; ++i) {
            const int out = i <= broken ? 3 : 1;
            fill << QStringLiteral(
                        "INSERT INTO Товар (ID, Named, [in], [out], remainder) VALUES (%1, 'Товар %1', 4, %2, %3)")
                        .arg(QString::number(i), QString::number(out), QString::number(4 - out))
                 << QStringLiteral(
                        "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (%1, 4, 1.00, '2024-01-05')")
                        .arg(i)
                 << QStringLiteral(
                        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (%1, 1, 1.00, '2024-01-06')")
                        .arg(i);
        }
        TestDatabase::exec(m_cs, fill);
        // On an empty settings file this login stores the password, so that the next one can enter
        // as an administrator with it or as a clerk without it.
        login(typedString(QStringLiteral("секрет"), QStringLiteral("секрет"))); // the administrator's password
        ScriptedPrompt prompt;
        prompt.answer(UserPrompt::Button(answer));
        // Attached before the login that starts the check, so that its end cannot be missed.
        QSignalSpy checked(w->session->stockCheck(), &StockCheckAtLogin::finished);
        login(typedString(administrator ? QStringLiteral("секрет") : QString()), &prompt);
        QCOMPARE(SessionState.IsAdministrator, administrator);
        // The main window is usable before the check is done: its question comes afterwards.
        QVERIFY2(!prompt.texts().join(u'\n').contains(QStringLiteral("Проверка остатков")),
                 qPrintable(prompt.texts().join(u'\n')));
        // The check ends after login() has returned, so the administrator's rows wait up to 20
        // seconds for it. For a clerk there is no signal to wait for; the check must simply not be
        // running.
        if (administrator)
            QVERIFY(checked.wait(20000));
        else
            QVERIFY(!w->session->stockCheck()->busy());
        const QString texts = prompt.texts().join(u'\n');
        for (const QString &part : shown)
            QVERIFY2(texts.contains(part), qPrintable(texts));
        // An empty list means silence: a check that finds nothing, or is not made, must not open a
        // box at all.
        if (shown.isEmpty())
            QVERIFY2(!texts.contains(QStringLiteral("Проверка остатков")), qPrintable(texts));
        // Each article has one recorded sale of one piece, so any other value of out is a counter
        // still wrong: none after a repair, as many as were broken when it was declined or not
        // offered.
        QCOMPARE(TestDatabase::scalar(m_cs, QStringLiteral("SELECT count(*) FROM Товар WHERE [out] <> 1")).toInt(),
                 leftBroken);
        // Holds in every row, repaired or not, since the test's own wrong figures also satisfy it.
        // It would fail if a repair corrected out and forgot the remainder.
        QCOMPARE(
            TestDatabase::scalar(m_cs, QStringLiteral("SELECT count(*) FROM Товар WHERE remainder <> [in] - [out]"))
                .toInt(),
            0);
    }
};

// The macro supplies main() with an application object and runs the private slots as tests, taking
// initTestCase(), init(), cleanup() and the _data() functions by their names. The moc file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
