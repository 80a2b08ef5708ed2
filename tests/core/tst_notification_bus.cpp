/*
 * Drives NotificationBus against a recording main window and its recording child windows, and
 * checks who is served, in what order and when. Each test gets a new main window and an empty
 * deliveryLog(), opens children through addChild, then sends or posts a code. Receivers log
 * entries such as "A:1424", the window's name and the code, so the order of the log is the order
 * of delivery. Posted messages arrive once processEvents runs, while send has delivered by the
 * time it returns.
 */
#include "../shell/recording_windows.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QFrame>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

class TestNotificationBus : public QObject
{
    Q_OBJECT
    std::unique_ptr<RecordingMainWindow> main;

    // Opens a child after those already open: adding A and then B gives the log order main, A, B.
    // The returned pointer is for setting hooks such as onNotification; no test deletes it.
    RecordingChild *addChild(const QString &name)
    {
        auto *child = new RecordingChild(name);
        main->addChildWindow(child);
        return child;
    }

private slots:
    void initTestCase() { testEnvironment(); }
    void init()
    {
        main = std::make_unique<RecordingMainWindow>();
        main->show();
        // Cleared after show(), so that the log holds just what the test itself causes.
        deliveryLog().clear();
    }
    // Without this the next init() would build its main window while the old one still stood,
    // since make_unique runs before the assignment drops the former object.
    void cleanup() { main.reset(); }

    void sendRunsEveryReceiverBeforeReturning()
    {
        addChild(QStringLiteral("A"));
        addChild(QStringLiteral("B"));
        // No event loop runs in this test, so all three entries must be logged within the call.
        NotificationBus::send(Notify::GoodsChanged, 17);
        QCOMPARE(deliveryLog(), QStringList({"main:1424", "A:1424", "B:1424"}));
    }

    void postWaitsForTheQueue()
    {
        addChild(QStringLiteral("A"));
        NotificationBus::post(Notify::GoodsChanged, 17);
        // Not even the main window has been served yet: post queues, and processEvents below
        // delivers.
        QVERIFY(deliveryLog().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(deliveryLog(), QStringList({"main:1424", "A:1424"}));
    }

    void argumentReachesEveryReceiver()
    {
        QList<int> args;
        auto *a = addChild(QStringLiteral("A"));
        // Capturing args by reference works because send calls the hook before it returns, while
        // args still exists.
        a->onNotification = [&](int, int arg) { args << arg; };
        NotificationBus::send(Notify::GoodsDeleted, -42);
        QCOMPARE(args, QList<int>({-42}));
    }

    void windowOpenedDuringBroadcastIsNotServed()
    {
        auto *a = addChild(QStringLiteral("A"));
        // A opens Late in the middle of the broadcast. Late has no entry in the log, so a window
        // opened by a receiver is not served by that same broadcast.
        a->onNotification = [&](int code, int) {
            if (code == Notify::GoodsChanged)
                addChild(QStringLiteral("Late"));
        };
        addChild(QStringLiteral("B"));
        NotificationBus::send(Notify::GoodsChanged, 0);
        QCOMPARE(deliveryLog(), QStringList({"main:1424", "A:1424", "B:1424"}));
    }

    void nestedSendCompletesBeforeTheOuterGoesOn()
    {
        auto *a = addChild(QStringLiteral("A"));
        // The check of the code ends the recursion: A receives the nested GoodsListChanged as well
        // and sends nothing for it.
        a->onNotification = [](int code, int) {
            if (code == Notify::GoodsMoved)
                NotificationBus::send(Notify::GoodsListChanged, 1);
        };
        addChild(QStringLiteral("B"));
        NotificationBus::send(Notify::GoodsMoved, 5);
        // A's 1326 is logged before its hook runs; the inner 1324 then goes round main, A and B,
        // and B gets its 1326 last.
        QCOMPARE(deliveryLog(), QStringList({"main:1326", "A:1326", "main:1324", "A:1324", "B:1324", "B:1326"}));
    }

    void failingReceiverIsReportedAndOthersServed()
    {
        ScriptedPrompt prompt;
        auto *a = addChild(QStringLiteral("A"));
        // The exception must not leave send: its text ends up in prompt, and B, next in order, is
        // still served.
        a->onNotification = [](int, int) { throw TarvinError(QStringLiteral("Таблица не найдена")); };
        addChild(QStringLiteral("B"));
        NotificationBus::send(Notify::GoodsChanged, 0);
        QCOMPARE(deliveryLog(), QStringList({"main:1424", "A:1424", "B:1424"}));
        QCOMPARE(prompt.errors(), QStringList({"Таблица не найдена"}));
    }

    void twoWindowsOfOneKindBothServed()
    {
        addChild(QStringLiteral("Sales1"));
        addChild(QStringLiteral("Sales2"));
        NotificationBus::post(Notify::GoodsChanged, 3);
        QCoreApplication::processEvents();
        // Filtering by the common prefix drops the main window's own entry and leaves one for each
        // child.
        QCOMPARE(deliveryLog().filter(QStringLiteral("Sales")).size(), 2);
    }

    void noChildWindowLeavesTheLogo()
    {
        QVERIFY(main->logoPanel()->isVisible());
        NotificationBus::post(Notify::GoodsChanged, 1);
        QCoreApplication::processEvents();
        QCOMPARE(deliveryLog(), QStringList({"main:1424"}));
        QVERIFY(main->logoPanel()->isVisible());
    }

    void closingTheLastWindowShowsTheLogo_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("logoAfterOneCloses");
        QTest::newRow("last of one") << 1 << true;
        // Closing one of two leaves a window open, so the logo stays hidden.
        QTest::newRow("one of two") << 2 << false;
    }

    void closingTheLastWindowShowsTheLogo()
    {
        QFETCH(int, windows);
        QFETCH(bool, logoAfterOneCloses);
        QList<RecordingChild *> children;
        for (int i = 0; i < windows; ++i) {
            children << addChild(QStringLiteral("W%1").arg(i));
            children.last()->closedCode = Notify::WindowClosed;
        }
        QVERIFY(!main->logoPanel()->isVisible());
        children.first()->closeChild();
        QCoreApplication::processEvents();
        QCOMPARE(main->logoPanel()->isVisible(), logoAfterOneCloses);
    }

    void nodeMessagesGoToTheMainWindowOnly()
    {
        addChild(QStringLiteral("A"));
        // Each carries its own name: two posted before either is served keep theirs.
        NotificationBus::postNodeMessage(Notify::TreeNodeAdded, 4, 0, QStringLiteral("Свечи"));
        NotificationBus::postNodeMessage(Notify::TreeNodeUpdated, 0, 9, QStringLiteral("Фильтры"));
        QCoreApplication::processEvents();
        // An empty log shows that A got neither message; the main window keeps them in
        // nodeMessages, in the order posted.
        QVERIFY(deliveryLog().isEmpty());
        QCOMPARE(main->nodeMessages.size(), 2);
        QCOMPARE(main->nodeMessages[0], std::make_tuple(1224, 4, 0, QStringLiteral("Свечи")));
        QCOMPARE(main->nodeMessages[1], std::make_tuple(1234, 0, 9, QStringLiteral("Фильтры")));
    }

    // The relay (the other workstations) hears what post and send deliver, never a local post.
    void relayHearsPostAndSendButNotLocalPosts_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("relayed");
        QTest::newRow("post") << 0 << true;
        QTest::newRow("send") << 1 << true;
        QTest::newRow("local post") << 2 << false;
    }
    void relayHearsPostAndSendButNotLocalPosts()
    {
        QFETCH(int, way);
        QFETCH(bool, relayed);
        // Static, so that the lambda can reach it without a capture; it outlives a row and is
        // therefore cleared for each one.
        static QStringList heard;
        heard.clear();
        NotificationBus::setRelay(
            [](int code, int argument) { heard << QStringLiteral("%1:%2").arg(code).arg(argument); });
        addChild(QStringLiteral("A"));
        if (way == 0)
            NotificationBus::post(Notify::GoodsChanged, 8);
        else if (way == 1)
            NotificationBus::send(Notify::GoodsChanged, 8);
        else
            NotificationBus::postLocally(Notify::GoodsChanged, 8);
        QCoreApplication::processEvents();
        // Taken off before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the relay set for later tests.
        NotificationBus::setRelay(nullptr);
        QCOMPARE(deliveryLog(), QStringList({"main:1424", "A:1424"}));
        QCOMPARE(heard, relayed ? QStringList{QStringLiteral("1424:8")} : QStringList{});
    }

    void codesHaveNames()
    {
        QCOMPARE(Notify::name(1424), QStringLiteral("NotifyGoodsChanged"));
        QCOMPARE(Notify::name(1519), QStringLiteral("NotifyReceiptPaid"));
        // An unknown code gives an empty name, not an error.
        QCOMPARE(Notify::name(4242), QString());
    }
};

QTEST_MAIN(TestNotificationBus)
#include "tst_notification_bus.moc"
