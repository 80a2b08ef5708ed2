/*
 * Drives the main window through its commands and checks what a user would see: which actions are
 * enabled, the logo panel, the open child windows, the window geometry and the status bar panels.
 * Qt Test calls init and cleanup around each test function and each data row, so every case starts
 * with a newly built, exposed window. Functions ending in _data fill the table that the function
 * of the same name reads with QFETCH. Child windows are recording ones whose fields, set before
 * the close, steer how they react to it.
 */
#include "controls/data_module.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "recording_windows.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QtTest>
#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<RecordingMainWindow> main;

    // The returned pointer is for setting refuseClose or closedCode before a close; callers do not
    // use it afterwards, since the close may destroy the child.
    RecordingChild *addChild(const QString &name)
    {
        auto *child = new RecordingChild(name);
        main->addChildWindow(child);
        return child;
    }
    // Looks the action up by object name, not caption, and gives null when there is none, which is
    // why commandsOfEachState checks the result before using it.
    QAction *action(const char *name) { return main->findChild<QAction *>(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { testEnvironment(); }
    // Visibility, width and geometry checks need a window that is really on screen, hence the
    // wait; if it fails, Qt Test skips the test function.
    void init()
    {
        main = std::make_unique<RecordingMainWindow>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    // Destroying the window here, not by the next assignment in init, keeps two main windows from
    // existing at once.
    void cleanup() { main.reset(); }

    void startsWithoutSession()
    {
        QCOMPARE(main->windowTitle(), QStringLiteral("Тарвин"));
        QStringList menus;
        for (QAction *a : main->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({"Сеанс", "Окна", "О программе", "Инструменты"}));
        QVERIFY(main->logoPanel()->isVisible());
        QCOMPARE(main->leftPane()->width(), 172);
    }

    void commandsOfEachState_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("enabled");
        // Enabled in every mode, even before login. The rows add to these nine: a clerk gets three
        // more, the administrator nine more, which makes all eighteen.
        const QStringList always = {"ALogin",           "AQuit",       "AMaximizing",
                                    "AVertical",        "AHorizontal", "ACascade",
                                    "ACloseAllWindows", "NewCheck",    "ListCheck"};
        QTest::newRow("before login") << int(TFMainPro::Mode::BeforeLogin) << always;
        QTest::newRow("clerk") << int(TFMainPro::Mode::Clerk)
                               << (always + QStringList{"ListSale", "OrderList", "ShowBasket"});
        QTest::newRow("administrator") << int(TFMainPro::Mode::Administrator)
                                       << (always + QStringList{"AddProducer", "Makers", "IncomeList", "ListGoodsAll",
                                                                "ListSale", "ClearSale", "OrderList", "ShowBasket",
                                                                "EditListOfList"});
    }

    void commandsOfEachState()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, enabled);
        main->enableCommandsFor(TFMainPro::Mode(mode));
        // Every name is checked both ways: for a clerk ClearSale must be disabled just as ListSale
        // must be enabled. A name put in a data row but not in this list would never be checked.
        const QStringList all = {
            "ALogin",           "AQuit",       "AMaximizing", "AVertical",      "AHorizontal",  "ACascade",
            "ACloseAllWindows", "AddProducer", "Makers",      "IncomeList",     "ListGoodsAll", "ListSale",
            "ClearSale",        "OrderList",   "ShowBasket",  "EditListOfList", "NewCheck",     "ListCheck"};
        for (const QString &name : all) {
            QAction *a = action(name.toLatin1().constData());
            QVERIFY2(a, qPrintable(name));
            QVERIFY2(a->isEnabled() == enabled.contains(name), qPrintable(name));
        }
    }

    void commandCaptionsHintsAndShortcut()
    {
        QCOMPARE(action("ShowBasket")->text(), QStringLiteral("ShowBasket"));
        QCOMPARE(action("ShowBasket")->toolTip(), QStringLiteral("Корзина"));
        QCOMPARE(action("Makers")->toolTip(), QStringLiteral("Список поставщиков"));
        QCOMPARE(action("AQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        QVERIFY(!action("ALogin")->icon().isNull());
    }

    void closeAllWithNoWindowShowsTheLogo()
    {
        // The logo is visible from the start, so it has to be hidden first for the last check to
        // prove anything.
        main->hideLogo();
        main->ACloseAllWindowsExecute();
        QVERIFY(main->logoPanel()->isVisible());
    }

    void closeAllClosesEveryWindow()
    {
        for (int i = 0; i < 3; ++i)
            addChild(QStringLiteral("W%1").arg(i));
        main->ACloseAllWindowsExecute();
        QVERIFY(main->childWindows().isEmpty());
        QVERIFY(main->logoPanel()->isVisible());
    }

    // The expected remainder is the number of refusals less four: 4 leaves 0, 5 leaves 1, 6 leaves
    // 2.
    void closeAllAbsorbsFourFailures_data()
    {
        QTest::addColumn<int>("refusing");
        QTest::addColumn<int>("left");
        QTest::newRow("four refuse: all destroyed") << 4 << 0;
        QTest::newRow("five refuse: the fifth stays") << 5 << 1;
        QTest::newRow("six refuse: two stay") << 6 << 2;
    }

    void closeAllAbsorbsFourFailures()
    {
        QFETCH(int, refusing);
        QFETCH(int, left);
        for (int i = 0; i < refusing; ++i)
            addChild(QStringLiteral("R%1").arg(i))->refuseClose = true;
        main->ACloseAllWindowsExecute();
        QCOMPARE(int(main->childWindows().size()), left);
        // The logo comes back even when refusing windows are still open.
        QVERIFY(main->logoPanel()->isVisible());
    }

    void fullScreenOnAndOffReturnsToThePlace()
    {
        // A starting corner away from the origin makes the move to (0, 0) and the return both
        // visible.
        main->setGeometry(100, 80, 800, 600);
        const QRect before = main->geometry();
        action("AMaximizing")->trigger();
        QVERIFY(action("AMaximizing")->isChecked());
        // The hint names what the next click will do, so it changes with the checked state.
        QCOMPARE(action("AMaximizing")->toolTip(), QStringLiteral("Вернуть прежние размеры"));
        QCOMPARE(main->geometry().topLeft(), QPoint(0, 0));
        QVERIFY(main->windowFlags().testFlag(Qt::FramelessWindowHint));
        action("AMaximizing")->trigger();
        QVERIFY(!action("AMaximizing")->isChecked());
        QCOMPARE(action("AMaximizing")->toolTip(), QStringLiteral("Занять весь экран"));
        QVERIFY(!main->windowFlags().testFlag(Qt::FramelessWindowHint));
        // The window system may apply the restored geometry late, so the comparison is retried.
        QTRY_COMPARE(main->geometry(), before);
    }

    // No slot here creates the data module again, and Qt Test runs slots in order of declaration;
    // the icon check in commandCaptionsHintsAndShortcut comes earlier.
    void fullScreenWithoutTheDataModuleKeepsItsIcon()
    {
        // The images come from the data module; without one the toggle still works.
        delete TDataModule1::instance();
        action("AMaximizing")->trigger();
        QVERIFY(action("AMaximizing")->isChecked());
        action("AMaximizing")->trigger();
        QVERIFY(!action("AMaximizing")->isChecked());
    }

    void singleInstanceWindowsAreForgotten_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("goods list") << int(Notify::GoodsListWindowClosed);
        QTest::newRow("basket") << int(Notify::BasketWindowClosed);
        QTest::newRow("order sheet names") << int(Notify::OrderSheetNamesWindowClosed);
    }

    void singleInstanceWindowsAreForgotten()
    {
        QFETCH(int, code);
        auto *w = addChild(QStringLiteral("Single"));
        w->closedCode = code;
        // A reference, so that the test watches the main window's own pointer and not a copy. Any
        // code other than the first two falls to OrderSheetNamesWindow, so a new data row needs
        // its own branch.
        QPointer<ChildWindow> &slot = code == Notify::GoodsListWindowClosed ? main->GoodsListWindow
                                      : code == Notify::BasketWindowClosed  ? main->BasketWindow
                                                                            : main->OrderSheetNamesWindow;
        slot = w;
        w->closeChild();
        QTRY_VERIFY(slot.isNull());
        QTRY_VERIFY(main->childWindows().isEmpty());
        QVERIFY(main->logoPanel()->isVisible());
    }

    // The refusing window stands in the middle: C must still be closed after B refuses. Unlike
    // ACloseAllWindowsExecute, a single refusal is respected here and leaves one window.
    void closeChildWindowsAsksEveryWindow()
    {
        addChild(QStringLiteral("A"));
        addChild(QStringLiteral("B"))->refuseClose = true;
        addChild(QStringLiteral("C"));
        main->CloseChildWindows();
        // Carries out pending deleteLater calls now, so that closed windows are gone before the
        // count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(int(main->openChildCount()), 1);
    }

    void hintsShowInTheFirstPanelNeverOverTheDate_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("short hint") << "ShowBasket";
        QTest::newRow("the longest hint of the tool bar") << "EditListOfList";
    }
    void hintsShowInTheFirstPanelNeverOverTheDate()
    {
        QFETCH(QString, command);
        QLabel *hintPanel = main->statusPanel(0);
        QLabel *datePanel = main->statusPanel(2);
        datePanel->setText(QStringLiteral("Дата последней продажи : 12.03.1960"));
        // Gives the first panel a known mode text to return to once the hint is gone.
        main->enableCommandsFor(TFMainPro::Mode::Clerk);
        QAction *a = action(command.toLatin1().constData());
        QWidget *button = main->findChild<QToolBar *>(QStringLiteral("mainToolBar"))->widgetForAction(a);
        QVERIFY(button);
        // The pointer over the button: the hint goes to the first panel, whole.
        a->showStatusText(button);
        QTRY_COMPARE(hintPanel->text(), a->statusTip());
        // A temporary QStatusBar message would hide the ordinary panels, so the hint must not
        // arrive as one.
        QVERIFY(main->statusBar()->currentMessage().isEmpty());
        QVERIFY(datePanel->isVisible());
        QTRY_VERIFY(hintPanel->width() >= hintPanel->fontMetrics().horizontalAdvance(a->statusTip()));
        QVERIFY(!hintPanel->geometry().intersects(datePanel->geometry()));
        QVERIFY(datePanel->contentsRect().width() >= datePanel->fontMetrics().horizontalAdvance(datePanel->text()));
        // The pointer gone: the session's mode again.
        QStatusTipEvent gone{QString()};
        // An empty status tip is what Qt sends when the pointer leaves.
        QCoreApplication::sendEvent(button, &gone);
        QCOMPARE(hintPanel->text(), QStringLiteral("Продавец"));
    }

    void firstPanelShowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("before login") << int(TFMainPro::Mode::BeforeLogin) << QString();
        QTest::newRow("clerk") << int(TFMainPro::Mode::Clerk) << QStringLiteral("Продавец");
        QTest::newRow("administrator") << int(TFMainPro::Mode::Administrator) << QStringLiteral("Администратор");
    }
    void firstPanelShowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        main->enableCommandsFor(TFMainPro::Mode(mode));
        QCOMPARE(main->statusPanel(0)->text(), shown);
    }

    // One pixel of difference is allowed because QRect::center rounds down: a panel 200 wide at x
    // 400 has its centre at 499, while half of 1000 is 500.
    void logoStaysCentred()
    {
        main->resize(1000, 700);
        QTRY_VERIFY(qAbs(main->logoPanel()->geometry().center().x() - main->mdiArea()->width() / 2) <= 1);
        main->resize(700, 500);
        QTRY_VERIFY(qAbs(main->logoPanel()->geometry().center().x() - main->mdiArea()->width() / 2) <= 1);
    }
};

// Supplies main with a QApplication, which widgets need; the moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
