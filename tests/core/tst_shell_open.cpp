// ShellOpen: what it hands the opener, and what the user hears when nothing opens it.
#include "core/shell_open.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QtTest>

// Puts a lambda in the place of the system's opener, so no mail program or browser starts, and a
// ScriptedPrompt in the place of the message box, so its text can be compared.
class TestShellOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }
    // Runs after each test and each data row. The openers set below may capture local variables by
    // reference and must not stay installed once those are gone.
    void cleanup() { setUrlOpener({}); }

    void handsTheOpenerItsAddress_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("mail address") << "mailto:tarvin@kelmar.example" << QUrl("mailto:tarvin@kelmar.example");
        QTest::newRow("web site") << "https://kelmar.example/tarvin/" << QUrl("https://kelmar.example/tarvin/");
        // A plain path has no scheme and must arrive as a file URL, with its blanks and Cyrillic
        // letters intact.
        QTest::newRow("local file with blanks") << "/tmp/прайс лист.pdf" << QUrl::fromLocalFile("/tmp/прайс лист.pdf");
#ifdef Q_OS_WIN
        // Parsed as an ordinary URL, "C:" would pass for a scheme, so a drive path has to be
        // recognised as a file first.
        QTest::newRow("Windows drive path") << "C:\\Прайс\\list.txt" << QUrl::fromLocalFile("C:/Прайс/list.txt");
#endif
    }
    void handsTheOpenerItsAddress()
    {
        QFETCH(QString, target);
        QFETCH(QUrl, url);
        ScriptedPrompt prompt;
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        QVERIFY(ShellOpen(target));
        QCOMPARE(opened, QList<QUrl>{url});
        // Success is silent: the user hears something only when the opener returns false.
        QCOMPARE(prompt.texts(), QStringList());
    }

    void failureIsSaid()
    {
        ScriptedPrompt prompt;
        setUrlOpener([](const QUrl &) { return false; });
        QVERIFY(!ShellOpen(QStringLiteral("mailto:tarvin@kelmar.example")));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].title, QStringLiteral("Информация"));
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Не удалось открыть mailto:tarvin@kelmar.example: в системе не "
                                                      "задана программа, которая его открывает."));
    }
};

QTEST_MAIN(TestShellOpen)
#include "tst_shell_open.moc"
