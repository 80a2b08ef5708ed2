#include "shell/startup.h"
#include "test_env.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

// The program as the menu entry starts it ("tarvin --login") and as a plain start, each in a child
// process of this suite that runs the whole start-up: the child tells what the user sees once the
// main window is up, and closes it.
namespace {

constexpr const char *ChildVariable = "TARVIN_START_TEST_CHILD";

QWidget *visibleTopLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// In the child: the login open within a moment of the main window, or not at all.
void watchTheStart()
{
    if (!qEnvironmentVariableIsSet(ChildVariable))
        return;
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        static QElapsedTimer sinceShown;
        if (!visibleTopLevel(QStringLiteral("FMainPro")))
            return;
        if (!sinceShown.isValid())
            sinceShown.start();
        if (auto *login = qobject_cast<QDialog *>(visibleTopLevel(QStringLiteral("FLogin")))) {
            std::fputs("login shown\n", stdout);
            timer->stop();
            login->reject();
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        } else if (sinceShown.elapsed() > 1000) {
            std::fputs("no login\n", stdout);
            timer->stop();
            QCoreApplication::exit(0);
        }
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheStart)

class TestStartOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void theLoginOpensWhenAsked_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("seen");
        QTest::newRow("the menu entry's --login") << QStringList{QStringLiteral("--login")} << "login shown";
        QTest::newRow("a plain start") << QStringList{} << "no login";
    }

    void theLoginOpensWhenAsked()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, seen);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(60000), "the program did not end");
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, errors.constData());
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(), seen);
    }
};

int main(int argc, char **argv)
{
    // The child is the program itself, with the arguments the suite gave it.
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runTarvin(argc, argv);
    QApplication app(argc, argv);
    TestStartOptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start_options.moc"
