/*
 * Starts this same executable again as a child process and checks that the child ends normally
 * with code 0 after "Выход". main picks the role from the first argument: with the switch it hands
 * over to runTarvin, without it the Qt Test suite runs. The two processes share no memory, so a
 * row's login count and connection string travel in environment variables. In the child a start-up
 * hook queues playTheRun, which logs in and then quits, and which reports trouble through stderr
 * and exit code 3.
 */
#include "catalogue/category_tree_editing.h"
#include "core/session_state.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_database.h"
#include "test_env.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

// The whole run as the program makes it, in a child process of this suite: start-up, the logins a
// row asks for, "Выход", and the end of the process, which must be an ordinary one.
namespace {

constexpr const char *ChildSwitch = "--run-the-program";
// Must be set before an application object is built, because the start-up hook reads it during
// that construction. In the parent it stays false, so the hook does nothing there.
bool g_child = false;

// In the child: the user's part of the run, once the message loop runs.
void playTheRun()
{
    const int logins = qEnvironmentVariableIntValue("TARVIN_EXIT_TEST_LOGINS");
    const QString cs = qEnvironmentVariable("TARVIN_EXIT_TEST_DATABASE");
    auto *main = qobject_cast<TFMainPro *>(MainWindowHandle.data());
    if (!main) {
        fputs("no main window\n", stderr);
        QCoreApplication::exit(3);
        return;
    }
    // With 2 logins the second pass runs while the first connection is still the session's; with 0
    // the loop is skipped and the program quits without having connected.
    for (int i = 0; i < logins; ++i) {
        ScriptedPrompt prompt;
        prompt.answerDialog([cs](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            login->cbNew->setChecked(true);
            login->cbConnectionString->setChecked(true);
            login->edConnectionString->setText(cs);
            return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        main->ALogin->trigger();
        // trigger() returns nothing, so the outcome is read from the collected errors and from the
        // session having a connection.
        if (!prompt.errors().isEmpty() || !SessionState.CurrentConnection) {
            fprintf(stderr, "login failed: %s\n", qPrintable(prompt.errors().join(u'\n')));
            QCoreApplication::exit(3);
            return;
        }
    }
    main->AQuit->trigger();
}

void scheduleTheRun()
{
    // The hook runs while the application is being constructed, before there is a main window. A
    // zero timer delays the run until the event loop turns.
    if (g_child)
        QTimer::singleShot(0, playTheRun);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleTheRun)

class TestProgramExit : public QObject
{
    Q_OBJECT

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }

    void quitEndsTheProcessCleanly_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("logins");
        QTest::newRow("no login") << "sqlite" << 0;
        for (const QString &engine : TestDatabase::engines()) {
            QTest::newRow(qPrintable(QStringLiteral("one login on ") + engine)) << engine << 1;
            QTest::newRow(qPrintable(QStringLiteral("a second login replacing the first on ") + engine)) << engine << 2;
        }
    }

    void quitEndsTheProcessCleanly()
    {
        QFETCH(QString, engine);
        QFETCH(int, logins);
        QFile::remove(testEnvironment().settingsPath());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIN_EXIT_TEST_DATABASE"), TestDatabase::create(engine));
        env.insert(QStringLiteral("TARVIN_EXIT_TEST_LOGINS"), QString::number(logins));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildSwitch)});
        QVERIFY(program.waitForStarted());
        // The limit is two minutes; a child that hangs while quitting fails the row here.
        QVERIFY2(program.waitForFinished(120000), "the program did not end");
        const QByteArray output = program.readAllStandardError();
        // Checked before the exit code, which has a meaning only when the process ended normally.
        QVERIFY2(program.exitStatus() == QProcess::NormalExit,
                 ("the program crashed at its end\n" + output).constData());
        QVERIFY2(program.exitCode() == 0, output.constData());
    }
};

int main(int argc, char **argv)
{
    // Decided before QApplication is created, since a process can hold only one application object
    // and runTarvin starts the whole program.
    if (argc > 1 && qstrcmp(argv[1], ChildSwitch) == 0) {
        g_child = true;
        // The program takes no switch of the suite's: it sees its file name alone.
        return runTarvin(1, argv);
    }
    QApplication app(argc, argv);
    TestProgramExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program_exit.moc"
