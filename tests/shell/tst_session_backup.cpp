/*
 * Logs in to a fresh SQLite database through the real main window and checks the daily copy that
 * follows. The copy finishes after the login returns, so most tests wait for the finished signal
 * of the session's backup before looking at the file, the status panel and the messages shown. The
 * backup folder comes from the settings, or is "backups" beside the database when none is set.
 * Each test starts with new windows, an empty session state and no settings file.
 */
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "data/connection/connection_string.h"
#include "data/copies/sqlite_backup.h"
#include "data/sqlite/sqlite_file.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/session_backup.h"
#include "shell/session_login.h"
#include "shell/startup.h"
#include "test_database.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// The copy of the day that the first login of a day makes of a SQLite database, and the status
// panel that tells of it.
class TestSessionBackup : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;
    QString m_cs;
    QString m_file;

    // The answer is registered before the action is triggered, because the dialog is answered
    // while trigger() is still running.
    void login(ScriptedPrompt &prompt, const QString &connectionString)
    {
        prompt.answerDialog([connectionString](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            login->cbNew->setChecked(true);
            login->cbConnectionString->setChecked(true);
            login->edConnectionString->setText(connectionString);
            return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w->main->ALogin->trigger();
    }
    // Logs in and waits until the copy of the day is done with.
    void loginAndWait(ScriptedPrompt &prompt)
    {
        // A spy records only what is emitted after its creation, so it has to exist before the
        // login that starts the copy.
        QSignalSpy done(w->session->backup(), &SessionBackup::finished);
        login(prompt, m_cs);
        QVERIFY(SessionState.CurrentConnection);
        QVERIFY(done.wait(20000));
    }
    QLabel *copiesPanel() const { return w->main->statusPanel(3); }
    // Rebuilds the expected name from the database file: shop.db gives shop-, today's date in ISO
    // form, then .db. The day comes from Clock, not from the system date.
    QString todaysCopy(const QString &folder) const
    {
        return QDir(folder).filePath(QFileInfo(m_file).completeBaseName() + QLatin1Char('-') +
                                     Clock::today().toString(Qt::ISODate) + QStringLiteral(".db"));
    }
    // Picks the message boxes out of everything the prompt recorded, so that other kinds of prompt
    // do not count.
    static QList<ScriptedPrompt::Shown> messages(const ScriptedPrompt &prompt)
    {
        QList<ScriptedPrompt::Shown> boxes;
        for (const auto &s : prompt.shown)
            if (s.kind == QLatin1String("message"))
                boxes << s;
        return boxes;
    }
    QString besideFolder() const { return QFileInfo(m_file).dir().filePath(QStringLiteral("backups")); }

private slots:
    void initTestCase() { testEnvironment(); }
    void init()
    {
        // Settings are removed and the old session dropped before the windows are created. The new
        // database has no copy for today yet, so the first login in each test is due to make one.
        QFile::remove(testEnvironment().settingsPath());
        SessionState = SessionStateData();
        m_cs = TestDatabase::create(QStringLiteral("sqlite"));
        m_file = resolveConnectionString(m_cs).database;
        TestDatabase::exec(m_cs, {"INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (1, 1, 'Двигатель')"});
        w = createProgramWindows();
        // A fixed size gives the checks on the status panels a known amount of room.
        w->main->resize(1000, 700);
        w->main->show();
    }
    // Only the windows go here; the session's connection stays until the next init or
    // cleanupTestCase replaces the state.
    void cleanup() { w.reset(); }
    // The session's connection goes before the application does.
    void cleanupTestCase() { SessionState = SessionStateData(); }

    void firstLoginOfTheDayMakesTheCopyAndTellsWhen()
    {
        QVERIFY(!copiesPanel()->isVisible());
        ScriptedPrompt prompt;
        loginAndWait(prompt);
        const QString copy = todaysCopy(besideFolder());
        QVERIFY(checkSqliteCopy(copy).ok());
        // The file's own time serves twice: as the time the panel must show, and as the mark that
        // the second login must leave unchanged.
        const QDateTime made = QFileInfo(copy).lastModified();
        QCOMPARE(copiesPanel()->text(), QStringLiteral("Копия базы: ") +
                                            appLocale().toString(made.date(), QLocale::ShortFormat) + u' ' +
                                            made.time().toString(QStringLiteral("HH:mm")));
        QVERIFY(copiesPanel()->isVisible());
        // Layout settles only as events are processed, hence the retries. The panel must be wide
        // enough for its whole text and must not overlap its neighbour.
        QTRY_VERIFY(copiesPanel()->contentsRect().width() >=
                    copiesPanel()->fontMetrics().horizontalAdvance(copiesPanel()->text()));
        QTRY_VERIFY(!copiesPanel()->geometry().intersects(w->main->statusPanel(2)->geometry()));
        QVERIFY(messages(prompt).isEmpty());

        // The second login of the day leaves today's copy as it is.
        loginAndWait(prompt);
        QCOMPARE(QFileInfo(copy).lastModified(), made);
        QVERIFY(copiesPanel()->text().startsWith(QStringLiteral("Копия базы: ")));
    }

    void copiesGoWhereTheSettingsSay()
    {
        const QString folder = testEnvironment().path(QStringLiteral("копии-") + QFileInfo(m_file).completeBaseName());
        // Written after the windows exist and before the login, so the folder has to be looked up
        // no earlier than the login.
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::BackupFolder, true, folder);
        ScriptedPrompt prompt;
        loginAndWait(prompt);
        QVERIFY(checkSqliteCopy(todaysCopy(folder)).ok());
        // The chosen folder replaces the default one; it does not add a second copy.
        QVERIFY(!QFileInfo::exists(besideFolder()));
        QVERIFY(copiesPanel()->toolTip().contains(QDir::toNativeSeparators(folder)));
    }

    // A copy that cannot be made is told, and the session goes on as if nothing happened.
    void failedCopyIsToldAndTheSessionGoesOn()
    {
        const QString blocked = testEnvironment().path(QStringLiteral("a-file-not-a-folder"));
        {
            // An ordinary file takes the path where the folder should be, so no folder can be made
            // there. The block closes the file before the login.
            QFile f(blocked);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::BackupFolder, true, blocked);
        ScriptedPrompt prompt;
        // This returns only if finished is emitted for a failed copy too.
        loginAndWait(prompt);
        QCOMPARE(copiesPanel()->text(), QStringLiteral("Копия базы не сделана"));
        QVERIFY(copiesPanel()->toolTip().contains(blocked));
        const QList<ScriptedPrompt::Shown> boxes = messages(prompt);
        // The failure is told exactly once, as a warning, and the text also says that no verified
        // copy exists, since this database has never had one.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, UserPrompt::Icon::Warning);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("Работа продолжается")), qPrintable(boxes.first().text));
        QVERIFY(boxes.first().text.contains(QStringLiteral("проверенных копий нет")));
        QVERIFY(SessionState.CurrentConnection);
        QVERIFY(w->main->ListSale->isEnabled());
    }

    // Closing the program while a copy runs stops it: nothing half made stays behind.
    void closingStopsACopyThatRuns()
    {
        // Enough rows that the copy takes more than one step.
        {
            // The block closes this direct connection before the program opens the same file. The
            // recursive query counts from 1 and stops at 30000, adding one row per number.
            SqliteFile db(m_file, SqliteFile::Mode::ReadWrite);
            db.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 30000) "
                                   "INSERT INTO \"товар\" (\"named\") SELECT 'Деталь ' || i FROM k"));
        }
        ScriptedPrompt prompt;
        // Plain login, without waiting for the signal, so that the windows are destroyed while the
        // copy may still be running.
        login(prompt, m_cs);
        w.reset();
        // Looked at straight after the reset, so stopping the copy and removing its partial files
        // must be complete by the time the windows' destruction returns.
        QVERIFY(QDir(besideFolder()).entryList({QStringLiteral("*.partial*")}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestSessionBackup)
#include "tst_session_backup.moc"
