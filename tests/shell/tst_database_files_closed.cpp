#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/schema/schema.h"
#include "data/sqlite/sqlite_file.h"
#include "shell/widget_prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

// A workstation that shows file dialogs on the folder of its SQLite database keeps SQLite's locks
// on the database: another program that opens and closes the file afterwards leaves the WAL in
// place, and what the workstation sells afterwards is in the files even when it is killed.
class TestDatabaseFilesClosed : public QObject
{
    Q_OBJECT

    // Whether the process holds a POSIX lock on the file (as /proc/locks lists them).
    static bool holdsLock(qint64 pid, const QString &file)
    {
        struct stat info = {};
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            return false;
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino)) + ' ';
        const QByteArray process = ' ' + QByteArray::number(pid) + ' ';
        for (const QByteArray &line : locks.readAll().split('\n'))
            if (line.contains("POSIX") && line.contains(process) && line.contains(inode))
                return true;
        return false;
    }

    static bool waitForLine(QProcess &seat, const QByteArray &line, QByteArray &said)
    {
        QElapsedTimer timer;
        timer.start();
        while (!said.contains(line + '\n') && timer.elapsed() < 60000) {
            if (seat.state() == QProcess::NotRunning)
                break;
            seat.waitForReadyRead(200);
            said += seat.readAllStandardOutput();
        }
        return said.contains(line + '\n');
    }

private slots:
    void saleAfterTheDialogsSurvivesAKill()
    {
        if (!QFileInfo::exists(QStringLiteral("/proc/locks")))
            QSKIP("no /proc/locks on this system");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString database = folder.filePath(QStringLiteral("shop.db"));

        QProcess seat;
        seat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        seat.start(QStringLiteral(FILES_CLOSED_SEAT), {folder.path()});
        QByteArray said;
        QVERIFY2(waitForLine(seat, "shown", said), said.constData());

        const bool databaseLocked = holdsLock(seat.processId(), database);
        const bool indexLocked = holdsLock(seat.processId(), database + QStringLiteral("-shm"));
        {
            // Another program opens the database and closes it, as sqlite3 or tarvin-db --check would.
            SqliteFile other(database, SqliteFile::Mode::ReadWrite);
            QCOMPARE(other.column(QStringLiteral("SELECT count(*) FROM \"уход\"")), QStringList{QStringLiteral("1")});
        }
        const bool walKept = QFileInfo::exists(database + QStringLiteral("-wal"));

        seat.write("sell\n");
        QVERIFY2(waitForLine(seat, "sold", said), said.constData());
        ::kill(pid_t(seat.processId()), SIGKILL);
        QVERIFY(seat.waitForFinished(10000));

        SqliteFile after(database, SqliteFile::Mode::ReadOnly);
        QCOMPARE(after.column(QStringLiteral("SELECT count(*) FROM \"уход\"")), QStringList{QStringLiteral("2")});
        QVERIFY(databaseLocked);
        QVERIFY(indexLocked);
        QVERIFY(walKept);
    }

    // A list saved under the name of the session's database, or of SQLite's files beside it, would
    // replace the database under the running program: the name is refused and asked again.
    void theDatabaseIsNoPlaceForAList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("the database") << QStringLiteral("shop.db");
        QTest::newRow("its WAL") << QStringLiteral("shop.db-wal");
    }
    void theDatabaseIsNoPlaceForAList()
    {
        QFETCH(QString, typed);
        QTemporaryDir folder;
        const QString database = folder.filePath(QStringLiteral("shop.db"));
        for (const QString &name : {database, database + QStringLiteral("-wal")}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("database");
        }
        SessionState.ConnectionString = sqliteConnectionString(database);
        WidgetPromptBackend prompts;
        UserPrompt::setBackend(&prompts);

        // Each dialog in turn: the name typed and saved, the replacement confirmed, the refusal
        // read, and the dialog shown again cancelled.
        int fileDialogs = 0;
        QString refusal;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            // Each box is answered once; the next one may be built where the last one was.
            if (!shown || shown->property("answered").toBool())
                return;
            shown->setProperty("answered", true);
            if (auto *dialog = qobject_cast<QFileDialog *>(shown)) {
                if (++fileDialogs == 1) {
                    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
                    // Queued: the answers to what accepting asks come from this timer too.
                    QMetaObject::invokeMethod(
                        dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); }, Qt::QueuedConnection);
                } else {
                    dialog->reject();
                }
            } else if (auto *box = qobject_cast<QMessageBox *>(shown)) {
                if (box->icon() == QMessageBox::Critical)
                    refusal = box->text();
                QAbstractButton *button =
                    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->buttons().first();
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            }
        });
        answer.start(20);
        const QString chosen =
            UserPrompt::saveFileName(QStringLiteral("Сохранить как"), folder.path(), QStringLiteral("Все файлы (*)"));
        answer.stop();
        UserPrompt::setBackend(nullptr);
        SessionState = SessionStateData();

        QCOMPARE(chosen, QString());
        QCOMPARE(fileDialogs, 2);
        QVERIFY2(refusal.contains(typed) && refusal.contains(QStringLiteral("база данных")), qPrintable(refusal));
        QFile kept(database);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("database"));
    }
};

QTEST_MAIN(TestDatabaseFilesClosed)
#include "tst_database_files_closed.moc"
