/*
 * Shows the program's windows on a virtual X server and checks that each caption arrives there
 * unchanged. A caption is compared as the widget's title, as the native window's title and as the
 * name read back through VirtualDisplay. main() starts the display before the application, and
 * every test gets newly made windows and a fresh session state. Dialogs and message boxes are read
 * from inside the call that opens them, since they are gone once it returns.
 */
#include "catalogue/category_tree_editing.h"
#include "catalogue/tree_node_edit.h"
#include "catalogue/tuning.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "movements/sale_dialog.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/widget_prompt.h"
#include "test_database.h"
#include "test_env.h"
#include "virtual_display.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

// What the window manager shows once it shows the expected name, or after five seconds.
QString shownName(QWidget *window, const QString &expected)
{
    QString name;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        // The name may arrive some time after the window is shown, so it is read again every 50
        // ms. On a timeout the last name read is returned, and the caller's comparison then
        // reports what was really there.
        if ((name = VirtualDisplay::windowName(window)) == expected)
            break;
        QTest::qWait(50);
    }
    return name;
}

// The captions as the window manager gets them from a real X server: the application's name must
// not be added to any of them.
class TestWindowCaptions : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;
    // False when the display did not start; initTestCase() then skips the whole suite.
    bool m_display = false;

    // Shows the window and compares what the window manager was given with the caption.
    void checkShown(QWidget *window, const QString &caption)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), caption);
        // The native window exists only once the widget has been shown, so windowHandle() is not
        // used earlier.
        QCOMPARE(window->windowHandle()->title(), caption);
        QCOMPARE(shownName(window, caption), caption);
    }

public:
    explicit TestWindowCaptions(bool display) : m_display(display) {}

private slots:
    void initTestCase()
    {
        testEnvironment();
        if (!m_display)
            QSKIP("Xvfb is not installed: no X server to read the window names from");
        // The start-up's naming of the application, without its message boxes: the tests answer those.
        prepareApplication();
        UserPrompt::setBackend(nullptr);
    }

    void init()
    {
        SKIP_ROWS_OF_UNAVAILABLE_ENGINES();
        // The settings file and the session state are reset before the windows are made, so
        // nothing from an earlier test can reach a caption.
        QFile::remove(testEnvironment().settingsPath());
        SessionState = SessionStateData();
        w = createProgramWindows();
    }
    void cleanup() { w.reset(); }

    void windowsOfTheRun_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("main window before a login") << "main" << QStringLiteral("Тарвин");
        QTest::newRow("login dialog") << "login" << QStringLiteral("Регистрация пользователя");
        QTest::newRow("tree settings") << "tuning" << QStringLiteral("Настройка \"дерева\"");
        QTest::newRow("sale dialog") << "sale" << QStringLiteral("Продажа / Списание товара");
        QTest::newRow("price-tag preview") << "tags" << QStringLiteral("Печать ценников - предварительный просмотр");
        QTest::newRow("list preview") << "list" << QStringLiteral("Предварительный просмотр печати прихода товара");
    }
    void windowsOfTheRun()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        // Built anew for each row, because init() makes new windows each time. The keys must match
        // the "window" column: an unknown one would give a null pointer.
        const QHash<QString, QWidget *> windows = {
            {QStringLiteral("main"), w->main.get()}, {QStringLiteral("login"), w->login},
            {QStringLiteral("tuning"), w->tuning},   {QStringLiteral("sale"), w->sale},
            {QStringLiteral("tags"), w->tagPreview}, {QStringLiteral("list"), w->listPreview},
        };
        checkShown(windows.value(window), caption);
    }

    void mainWindowAfterALogin_data() { TestDatabase::addEngineRows(); }
    void mainWindowAfterALogin()
    {
        QFETCH(QString, engine);
        const QString cs = TestDatabase::create(engine);
        // The owner's row supplies the expected caption: the name, then the phone in brackets.
        TestDatabase::exec(cs, {"INSERT INTO Владелец (ID, Named, Phone) VALUES (1, 'Автозапчасти «Тарвин»', "
                                "'+7 812 555-01-02')"});
        w->main->show();
        ScriptedPrompt prompt;
        // The answer is queued before the action is triggered, because the login dialog is asked
        // for inside trigger().
        prompt.answerDialog([cs](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            login->cbNew->setChecked(true);
            login->cbConnectionString->setChecked(true);
            login->edConnectionString->setText(cs);
            return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w->main->ALogin->trigger();
        // Checked before the caption, so a failed login shows its own message and not just a wrong
        // title.
        QCOMPARE(prompt.errors(), QStringList());
        checkShown(w->main.get(), QStringLiteral("Автозапчасти «Тарвин» (+7 812 555-01-02)"));
    }

    void nodeDialog()
    {
        w->main->show();
        ScriptedPrompt prompt;
        QString shown;
        // The scripted answer takes the place of running the dialog, so it has to show the window
        // itself. If the window is never exposed, shown stays empty and the comparison below
        // fails. Rejected is returned so that the dialog counts as cancelled.
        prompt.answerDialog([&](QDialog *d) {
            d->show();
            if (QTest::qWaitForWindowExposed(d))
                shown = shownName(d, d->windowTitle());
            d->hide();
            return int(QDialog::Rejected);
        });
        w->tree->CreateNewNodeExecute();
        QCOMPARE(shown, QStringLiteral("Элемент \"дерева\" - Добавить"));
    }

    void messageBox()
    {
        w->main->show();
        // A real box is needed here, so the widget backend replaces the scripted one. It is a
        // local object and is taken out again before the function's checks can return early.
        WidgetPromptBackend boxes;
        UserPrompt::setBackend(&boxes);
        QString shown;
        bool wideEnough = false;
        // The box runs its own loop; it is read and closed from inside that loop.
        QTimer::singleShot(0, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            if (QTest::qWaitForWindowExposed(box))
                shown = shownName(box, QStringLiteral("Информация"));
            // Wide enough that the window manager need not cut the caption short.
            QFont bold = box->font();
            // Measured in bold, which is wider than the box's own font, with the allowance for the
            // frame added on top.
            bold.setBold(true);
            wideEnough = box->width() >= QFontMetrics(bold).horizontalAdvance(shown) + CaptionFrameAllowance;
            // Ends the box's loop, and with it the information() call below that is waiting for
            // it.
            box->close();
        });
        UserPrompt::information(QStringLiteral("Удалять нечего"));
        UserPrompt::setBackend(nullptr);
        QCOMPARE(shown, QStringLiteral("Информация"));
        QVERIFY(wideEnough);
    }
};

// The display is declared first, so it is running when QApplication connects to it and is still
// there while the application is torn down. Its state goes to the test object, which needs it to
// decide whether to skip.
int main(int argc, char **argv)
{
    VirtualDisplay display;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowCaptions test(display.running());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_captions.moc"
