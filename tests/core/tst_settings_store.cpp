/*
 * Checks the settings file through the free read and write functions, from plain round trips to
 * damaged files, unreadable paths and several programs writing at once. Each test or data row
 * works on a path of its own, set by init(), inside one temporary folder. Text and integer access
 * differ on failure: a text read or write raises TarvinError, while an integer read falls back to
 * 0 and an integer write stays silent. The test of concurrent writing starts separate processes,
 * lets them go together and then reads back every value they should have stored.
 */
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and deleted with its contents when the test object goes; m_path is what
    // keeps the tests apart.
    QTemporaryDir m_dir;
    QString m_path;

    // Puts raw bytes at m_path, past the store, for content the store would not write itself. The
    // file is flushed and closed when f goes out of scope. A failed QVERIFY here returns from this
    // helper only, and the calling test runs on.
    void writeFile(const QByteArray &content)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void initTestCase() { testEnvironment(); }

    void init()
    {
        // The row's name becomes part of the file name with blanks as hyphens: the row "line
        // break" of roundTrip gives settings-roundTrip-line-break.reg. A test without rows has an
        // empty tag, as in settings-wrongTypes-.reg.
        const QString row = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        m_path = m_dir.filePath(QStringLiteral("settings-") + QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                                row + QStringLiteral(".reg"));
        // Removes a file but not a folder, so the tests that make a folder at m_path take it away
        // themselves.
        QFile::remove(m_path);
    }

    void absentValuesAndKeyCreatedOnFirstAccess()
    {
        SettingsStore store(m_path);
        // Nothing has been written yet: these two reads alone must create the file and the header
        // of the key.
        QCOMPARE(ReadSettingString(&store, Settings::Key, Settings::DSN, true), QString());
        QCOMPARE(ReadSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true), 0);
        QVERIFY(QFile::exists(m_path));
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("[HKEY_USERS\\.Default\\SOFTWARE\\Kelmar\\Tarvin]"));
        // The mask keeps the bits of other users, and both must be off; the rights of owner and
        // group are not checked.
        QCOMPARE(QFile::permissions(m_path) & (QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Demo");
        QTest::newRow("cyrillic and blanks") << QStringLiteral("Магазин на Лесной, 5");
        // The value is C:\base\"x".db, with both characters that need escaping inside a quoted
        // text.
        QTest::newRow("quotes and backslashes") << QStringLiteral("C:\\base\\\"x\".db");
        QTest::newRow("line break") << QStringLiteral("first\nsecond");
        // QString() equals any empty string in QCOMPARE, so this row does not tell null from
        // empty.
        QTest::newRow("empty") << QString();
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        SettingsStore store(m_path);
        WriteSettingString(&store, Settings::Key, Settings::DataBase, true, text);
        WriteSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true, 150);
        // A negative number, to show that the sign survives the file.
        WriteSettingInteger(&store, Settings::Key, Settings::LastOrderList, true, -7);
        // A second store object on the same file sees the same values: nothing is cached.
        SettingsStore other(m_path);
        QCOMPARE(ReadSettingString(&other, Settings::Key, Settings::DataBase, true), text);
        QCOMPARE(ReadSettingInteger(&other, Settings::Key, Settings::PreviewPercent, true), 150);
        QCOMPARE(ReadSettingInteger(&other, Settings::Key, Settings::LastOrderList, true), -7);
    }

    void overwriteKeepsOtherValues()
    {
        SettingsStore store(m_path);
        WriteSettingString(&store, Settings::Key, Settings::DSN, true, QStringLiteral("A"));
        WriteSettingString(&store, Settings::Key, Settings::Provider, true, QStringLiteral("P"));
        // The second write of DSN has to replace "A" and leave Provider, written in between, as it
        // was.
        WriteSettingString(&store, Settings::Key, Settings::DSN, true, QStringLiteral("B"));
        QCOMPARE(ReadSettingString(&store, Settings::Key, Settings::DSN, true), QStringLiteral("B"));
        QCOMPARE(ReadSettingString(&store, Settings::Key, Settings::Provider, true), QStringLiteral("P"));
    }

    void wrongTypes()
    {
        // Each value is stored under the type the other read expects: DSN as a number,
        // PreviewPercent as a text.
        writeFile("[HKEY_USERS\\.Default\\SOFTWARE\\Kelmar\\Tarvin]\n"
                  "\"DSN\"=dword:00000005\n"
                  "\"PreviewPercent\"=\"150\"\n");
        SettingsStore store(m_path);
        // A text read of a number raises; a number read of a text reads 0 and reports nothing.
        QVERIFY_THROWS_EXCEPTION(TarvinError, ReadSettingString(&store, Settings::Key, Settings::DSN, true));
        QCOMPARE(ReadSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true), 0);
    }

    void corruptFileReadsAsAbsent()
    {
        // The NUL byte is added by count, because appending a C string stops at the first NUL.
        QByteArray content(1, '\0');
        content += "\xff garbage [unclosed\n\"DSN\"=\"unterminated\n=\"x\"\n";
        // Below a proper header come two broken lines and one good one. The broken ones must read
        // as absent without hiding DataBase after them.
        content += "[HKEY_USERS\\.Default\\SOFTWARE\\Kelmar\\Tarvin]\n"
                   "\"DSN\"=\"unterminated\n\"PreviewPercent\"=dword:zz\n\"DataBase\"=\"/srv/shop.db\"\n";
        writeFile(content);
        SettingsStore store(m_path);
        QCOMPARE(ReadSettingString(&store, Settings::Key, Settings::DSN, true), QString());
        QCOMPARE(ReadSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true), 0);
        QCOMPARE(ReadSettingString(&store, Settings::Key, Settings::DataBase, true), QStringLiteral("/srv/shop.db"));
    }

    void failingWrites()
    {
        // A folder where the file should be: nothing can be written there.
        QVERIFY(QDir().mkpath(m_path));
        SettingsStore store(m_path);
        QVERIFY_THROWS_EXCEPTION(TarvinError,
                                 WriteSettingString(&store, Settings::Key, Settings::DSN, true, QStringLiteral("x")));
        // Integer writes and reads swallow the failure, and nothing crashes.
        WriteSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true, 120);
        // 0 and not 120: the write stored nothing, and the read that fails as well gives the value
        // of an absent setting.
        QCOMPARE(ReadSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true), 0);
        QDir(m_path).removeRecursively();
    }

    void unreadableStoreRaisesOnStringReads_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("the path is a folder") << true;
        QTest::newRow("the file may not be read") << false;
    }
    void unreadableStoreRaisesOnStringReads()
    {
        QFETCH(bool, folder);
        if (folder) {
            QVERIFY(QDir().mkpath(m_path));
        } else {
            writeFile("[HKEY_USERS\\.Default\\SOFTWARE\\Kelmar\\Tarvin]\n\"DSN\"=\"Parts1\"\n");
            // Leaves the owner the right to write but not to read, so the file exists and yet
            // cannot be opened for reading.
            QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
            // Root can open the file in spite of its permissions; the failure cannot be produced
            // then, so the row is skipped.
            if (QFile(m_path).open(QIODevice::ReadOnly))
                QSKIP("this user reads files whatever their permissions say (root)");
        }
        SettingsStore store(m_path);
        // Not an empty value: the fields it fills would look as if nothing had been stored.
        try {
            ReadSettingString(&store, Settings::Key, Settings::DSN, true);
            QFAIL("the read should have failed");
        } catch (const TarvinError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Не удалось прочитать настройку \"DSN\"")),
                     qPrintable(e.message()));
            // The message has to name the file as well as the setting.
            QVERIFY(e.message().contains(m_path));
        }
        // Integer reads never fail visibly.
        QCOMPARE(ReadSettingInteger(&store, Settings::Key, Settings::PreviewPercent, true), 0);
        if (folder)
            QDir(m_path).removeRecursively();
        else
            QFile::remove(m_path);
    }

    void failingWriteMessageIsRussianAndNamesTheValue()
    {
        QVERIFY(QDir().mkpath(m_path));
        SettingsStore store(m_path);
        try {
            WriteSettingString(&store, Settings::Key, Settings::DSN, true, QStringLiteral("x"));
            QFAIL("the write should have failed");
        } catch (const TarvinError &e) {
            // Loose on purpose as to wording: the start of the Russian text and the quoted name of
            // the value are enough.
            QVERIFY(e.message().contains(QStringLiteral("Не удалось")));
            QVERIFY(e.message().contains(QStringLiteral("\"DSN\"")));
        }
        QDir(m_path).removeRecursively();
    }

    // Programs of several users write the one file at once (a login stores its choices while
    // another seat stores a column width): none loses what another wrote meanwhile.
    void programsWritingAtOnceKeepEachOthersValues_data()
    {
        QTest::addColumn<QStringList>("kinds"); // what each program writes
        QTest::newRow("two writing text") << QStringList{"text", "text"};
        QTest::newRow("text and numbers") << QStringList{"text", "number"};
        QTest::newRow("three, one under another key") << QStringList{"text", "number", "widths"};
    }
    void programsWritingAtOnceKeepEachOthersValues()
    {
        QFETCH(QStringList, kinds);
        // Values written by each program, so three programs leave 900 to check.
        constexpr int count = 300;
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int i = 0; i < kinds.size(); ++i) {
            auto program = std::make_unique<QProcess>();
            // Passes on what a writer prints to stderr, so the text of its TarvinError shows up in
            // the output of this test.
            program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The prefix holds the program's index: the second program writes p1-0 to p1-299, and
            // no two programs share a name.
            program->start(QStringLiteral(SETTINGS_WRITER),
                           {m_path, kinds[i], QStringLiteral("p%1-").arg(i), QString::number(count)});
            QVERIFY(program->waitForStarted());
            programs.push_back(std::move(program));
        }
        // All of them go at once: the line leaves at once, not when the suite next waits for it.
        for (const auto &program : programs)
            program->write("go\n");
        // write() may leave the line in the process's buffer; waiting here pushes it out to every
        // writer before the first is waited for.
        for (const auto &program : programs)
            QVERIFY(program->waitForBytesWritten());
        for (const auto &program : programs) {
            // Five minutes for each program, as the writers may hold one another up.
            QVERIFY(program->waitForFinished(300000));
            // Checked before the exit code, which means nothing after a crash. The writer returns
            // 1 for a TarvinError and 2 for wrong arguments.
            QCOMPARE(program->exitStatus(), QProcess::NormalExit);
            QCOMPARE(program->exitCode(), 0);
        }

        SettingsStore store(m_path);
        int lost = 0;
        QString firstLost;
        for (int i = 0; i < kinds.size(); ++i) {
            for (int n = 0; n < count; ++n) {
                const QString name = QStringLiteral("p%1-%2").arg(i).arg(n);
                bool kept = false;
                // Must match the formulas in the writer. For n = 4 a number is 5, a width "28" and
                // a text its own name with the suffix. Numbers start at 1 because 0 is also what
                // an absent integer reads as.
                if (kinds[i] == QLatin1String("number"))
                    kept = ReadSettingInteger(&store, Settings::Key, name, false) == n + 1;
                else if (kinds[i] == QLatin1String("widths"))
                    kept = ReadSettingString(&store, Settings::ColumnWidthsKey, name, false) == QString::number(n * 7);
                else
                    kept =
                        ReadSettingString(&store, Settings::Key, name, false) == name + QStringLiteral(" — значение");
                // The count goes up for each missing value, but it is 0 just once, so firstLost
                // keeps the first name.
                if (!kept && lost++ == 0)
                    firstLost = name;
            }
        }
        QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of %2 values lost, the first %3")
                                           .arg(lost)
                                           .arg(kinds.size() * count)
                                           .arg(firstLost)));
        // Neither a lock nor a half-written copy is left beside the file.
        const QString name = QFileInfo(m_path).fileName();
        // Looks for anything whose name starts with that of the settings file; the file itself
        // must be the single match.
        QCOMPARE(QDir(m_dir.path()).entryList({name + u'*'}, QDir::Files | QDir::Hidden), QStringList{name});
    }

    void noStoreObject()
    {
        // A null store counts as an empty one: reads give the absent values, and the writes below
        // must return without raising.
        QCOMPARE(ReadSettingString(nullptr, Settings::Key, Settings::DSN, true), QString());
        QCOMPARE(ReadSettingInteger(nullptr, Settings::Key, Settings::PreviewPercent, true), 0);
        WriteSettingString(nullptr, Settings::Key, Settings::DSN, true, QStringLiteral("x"));
        WriteSettingInteger(nullptr, Settings::Key, Settings::PreviewPercent, true, 1);
    }

    void environmentMovesTheFile() { QCOMPARE(SettingsStore::defaultFilePath(), testEnvironment().settingsPath()); }
};

// Needs no display: the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
