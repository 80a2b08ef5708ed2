// The version data of program files: this suite's own, the program's, fixtures with other data.
#include "core/version_info.h"
#include "test_env.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// Reads version texts by file and key, where each failure, from a missing key to a damaged file,
// must come back as an empty text.
class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void readVersionString_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString self = QCoreApplication::applicationFilePath();
        const QString program = QStringLiteral(TARVIN_PROGRAM);
        auto row = [](const char *name, const QString &file, const char *key, const char *expected) {
            QTest::newRow(name) << file << QString::fromUtf8(key) << QString::fromUtf8(expected);
        };
        // File version and product version differ in their last part, 132 against 0, so a mix-up
        // of the two keys shows.
        row("the program's file version", program, "FileVersion", "1.2.2.132");
        row("the program's product version", program, "ProductVersion", "1.2.2.0");
        row("the program's name", program, "ProductName", "Тарвин");
        row("any file built with the core library", self, "FileVersion", "1.2.2.132");
        row("the key in other letter case", program, "fileversion", "1.2.2.132");
        row("a key the table lacks", program, "Comments", "");
        // Values are stored under paths joined with backslashes, so a key that holds one would
        // reach for another path. It must find nothing.
        row("a path, not a key", program, "FileVersion\\x", "");
#ifndef Q_OS_WIN // the fixtures carry their data as an ELF section
        row("texts of another language only", QStringLiteral(FIXTURE_OTHER_LANGUAGE), "FileVersion", "");
        row("Russian table without the file version", QStringLiteral(FIXTURE_WITHOUT_FILE_VERSION), "FileVersion", "");
        row("Russian table, the key it has", QStringLiteral(FIXTURE_WITHOUT_FILE_VERSION), "ProductVersion", "9.9.9.0");
        row("a file without version data", QStringLiteral(FIXTURE_NO_VERSION_DATA), "FileVersion", "");
#endif
        row("a text file", testEnvironment().path("notes.txt"), "FileVersion", "");
        row("no such file", testEnvironment().path("missing"), "FileVersion", "");
    }
    void readVersionString()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        {
            // Written again for each row, though only the "a text file" row reads it. The block
            // closes the file before ReadVersionString opens it.
            QFile text(testEnvironment().path("notes.txt"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            // The text looks like real version data, but lies in a file that is no program. The
            // length is given because the text holds NULs: 35 characters of path, a NUL, 3 of
            // value and a NUL make 40. The literal is split after the first NUL since "\01" would
            // be read as one octal escape.
            text.write("StringFileInfo\\041904E3\\FileVersion\0"
                       "1.0\0",
                       40);
        }
        QCOMPARE(ReadVersionString(file, key), expected);
    }

    // A damaged header must give an empty text, not a crash or a huge allocation.
    void damagedProgramFile_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        // The offsets are those of a 64-bit ELF header, which is 64 bytes long: the section
        // table's position takes 8 bytes at 0x28, the index of the section names 2 bytes at 0x3E.
        // A length of -1 means cut the file at the offset instead of overwriting.
        QTest::newRow("cut after the file header") << 64 << -1;
        QTest::newRow("section table past the end") << 0x28 << 8;
        QTest::newRow("section names index out of range") << 0x3E << 2;
    }
    void damagedProgramFile()
    {
#ifdef Q_OS_WIN
        QSKIP("the fixtures carry their data as an ELF section");
#endif
        QFETCH(int, offset);
        QFETCH(int, length);
        QFile source(QStringLiteral(FIXTURE_WITHOUT_FILE_VERSION));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // Filling with 0x7f gives values that are huge yet positive even when read as signed: the
        // 2-byte index becomes 0x7f7f, or 32639.
        if (length < 0)
            bytes.truncate(offset);
        else
            bytes.replace(offset, length, QByteArray(length, '\x7f'));
        const QString damaged = testEnvironment().path("damaged.so");
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        // ProductVersion is asked for because the undamaged fixture has it, as 9.9.9.0. An empty
        // answer can then only come from the damage; FileVersion would be empty either way.
        QCOMPARE(ReadVersionString(damaged, QStringLiteral("ProductVersion")), QString());
    }

    void versionOptionPrintsTheFileVersion()
    {
        QProcess program;
        program.start(QStringLiteral(TARVIN_PROGRAM), {QStringLiteral("--version")});
        // False both when the program does not start and when it runs longer than 30 seconds.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed(), QStringLiteral("1.2.2.132"));
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_version_info.moc"
