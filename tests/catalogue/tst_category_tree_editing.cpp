/*
 * Drives the editing of the category tree through the program's real windows and a database made
 * anew for each test. A scripted prompt plays the user in dialogs and questions, and two small
 * fakes stand for the goods list and for the source of a drag. The tests act through actions,
 * keys, drops or direct calls, then look at the result from several sides: the rows in the
 * database, the nodes in the tree, the prompts shown, the notifications sent and the SQL that was
 * run. The listener for that SQL is set last in init(), so a test starts with an empty record.
 */
#include "catalogue/category_tree_editing.h"
#include "catalogue/tree_node_edit.h"
#include "catalogue/tuning.h"
#include "controls/child_window.h"
#include "controls/tree_node.h"
#include "controls/tree_view_ado.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "scripted_prompt.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_database.h"
#include "test_env.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A goods list stand-in: records the category it was given and the notifications it received.
class FakeGoodsList : public ChildWindow, public CategoryGoodsWindow
{
public:
    // One entry for each call, in order, so a test sees both which categories were shown and how
    // often.
    QList<int> shown;
    QList<QPair<int, int>> notifications;
    QString baseCaption() const override { return QStringLiteral("Список товаров"); }
    void showCategory(int id) override { shown << id; }

protected:
    void handleNotification(int code, int argument) override { notifications.append({code, argument}); }
};

// Any list that carries goods IDs.
class FakeGoodsSource : public QWidget, public DragRowSource
{
public:
    // Filled by the test; left empty it is a drag with no row selected.
    DraggedRows rows;
    DraggedRows selectedDragRows() const override { return rows; }
    int dragTag() const override { return 0; }
};

} // namespace

class TestCategoryTreeEditing : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;
    // The database that count() reads. A test that runs on several engines replaces it and must
    // then hand it to the tree and reload the roots.
    QString m_cs;
    // The SQL heard since the end of init(), or since a test last cleared it.
    QStringList statements;

    CategoryTreeEditing *editing() const { return w->tree; }
    TTreeViewADO *tree() const { return w->tree->TreeView; }

    // Makes the node current, as a click would. A failed check here leaves only this helper; the
    // test itself runs on with the old selection.
    void select(int id)
    {
        TreeNode *node = tree()->FindNodeByID(id);
        QVERIFY(node);
        tree()->setCurrentItem(node);
    }
    // The node dialog as the user fills it: the name, then the button pressed `presses` times.
    void scriptNodeDialog(ScriptedPrompt &prompt, const QString &name, int presses, QString *caption = nullptr,
                          QString *parentText = nullptr)
    {
        // Captured by value because the dialog runs after this helper has returned. The two
        // pointers are copied too, so the strings they point to must live until the dialog has
        // closed.
        prompt.answerDialog([=](QDialog *d) {
            auto *dialog = static_cast<TFTreeNodeEdit *>(d);
            if (caption)
                *caption = dialog->windowTitle();
            if (parentText)
                *parentText = dialog->edParent->text();
            dialog->edChild->setText(name);
            for (int i = 0; i < presses; ++i) {
                dialog->sbYes->click();
                QCoreApplication::processEvents(); // the main window takes the posted node message
            }
            // The presses have already done the work, so the tests expect their changes although
            // the dialog ends as rejected.
            return int(QDialog::Rejected);
        });
    }
    // Reads the first value of any query as a number, not only counts: the drop test fetches a
    // category's ID with it.
    int count(const QString &sql) const { return TestDatabase::scalar(m_cs, sql).toInt(); }

private slots:
    // Runs once, ahead of the first init(), so the environment stands before any window or
    // database is made.
    void initTestCase() { testEnvironment(); }

    void init()
    {
        SKIP_ROWS_OF_UNAVAILABLE_ENGINES();
        m_cs = TestDatabase::create(QStringLiteral("sqlite"));
        // A root is a category whose PID is its own ID: 1 and 2 are roots, and 3 lies under 1.
        TestDatabase::exec(m_cs, {
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (1, 1, 'Двигатель')",
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (2, 2, 'Тормоза')",
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (3, 1, 'Поршни')",
                                 });
        w = createProgramWindows();
        w->main->show();
        // The connection comes before the loading, which reads from it. Administrator mode is
        // needed for the drops: in clerk mode they change nothing.
        editing()->setConnectionString(m_cs);
        editing()->setAdministratorMode(true);
        tree()->LoadRootLevel();
        tree()->topLevelItem(0)->setExpanded(true);
        // One test object serves all the tests, so the list still holds what the previous one
        // recorded.
        statements.clear();
        DbTrace::setListener([this](const QString &sql) { statements << sql; });
    }

    void cleanup()
    {
        // The listener goes first, so that nothing run while the windows are destroyed is
        // recorded.
        DbTrace::setListener({});
        w.reset();
    }

    // The tree stands on a cream ground, its own and no other: its scroll bars keep the program's
    // colours in every state of the window.
    void theGroundIsCreamAndTheScrollBarsKeepTheProgramsColours()
    {
        const QColor cream(0xff, 0xfb, 0xf0);
        tree()->resize(160, 60);
        // The pixel sampled lies near the bottom right corner of the viewport, which leaves out
        // the scroll bars: in a viewport of 100 by 40 it is the one at (98, 38).
        const QImage ground = tree()->viewport()->grab().toImage();
        QCOMPARE(ground.pixelColor(ground.width() - 2, ground.height() - 2), cream);
        // The expected colour is asked of the application for this very bar, so the test holds
        // under any theme.
        for (QScrollBar *bar : {tree()->verticalScrollBar(), tree()->horizontalScrollBar()})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
                    QCOMPARE(bar->palette().color(group, role), QApplication::palette(bar).color(group, role));
    }

    void newNodeWithoutSelectionIsARoot()
    {
        ScriptedPrompt prompt;
        // Qt keeps the selection and the current item apart, so both are cleared to leave no node
        // to act on.
        tree()->clearSelection();
        tree()->setCurrentItem(nullptr);
        QString caption;
        scriptNodeDialog(prompt, QStringLiteral("Кузов"), 1, &caption);
        // Triggering a disabled action does nothing, so it is enabled by hand here instead of
        // through the menu.
        editing()->CreateNewNode->setEnabled(true);
        editing()->CreateNewNode->trigger();
        QCOMPARE(caption, QStringLiteral("Элемент \"дерева\" - Добавить"));
        // The new row must point to itself, which is what makes it a root; the tree then shows
        // three roots, the two of init() and this one.
        QCOMPARE(count("SELECT COUNT(*) FROM [Категории товаров] WHERE NAMED = 'Кузов' AND ID = PID"), 1);
        QCOMPARE(tree()->topLevelItemCount(), 3);
    }

    // The dialog stays open after a press, and each press adds a category of the same name:
    // duplicates under one parent are allowed. Rows and nodes are both counted, since the tree
    // learns of a new row through a posted message that could be lost on its own.
    void threePressesOfAddInsertThree()
    {
        ScriptedPrompt prompt;
        select(2);
        QString parentText;
        scriptNodeDialog(prompt, QStringLiteral("Диски"), 3, nullptr, &parentText);
        editing()->CreateNewNodeExecute();
        QCOMPARE(parentText, QStringLiteral("Тормоза"));
        QCOMPARE(count("SELECT COUNT(*) FROM [Категории товаров] WHERE NAMED = 'Диски' AND PID = 2"), 3);
        QCOMPARE(tree()->FindNodeByID(2)->childCount(), 3);
    }

    // A change must write the root's own ID back as its PID; any other value would hang the
    // category under another node or under none.
    void changeKeepsARootARoot()
    {
        ScriptedPrompt prompt;
        select(2);
        scriptNodeDialog(prompt, QStringLiteral("Тормозная система"), 1);
        editing()->UpdateNodeExecute();
        QCOMPARE(
            count("SELECT COUNT(*) FROM [Категории товаров] WHERE ID = 2 AND PID = 2 AND NAMED = 'Тормозная система'"),
            1);
        QCOMPARE(tree()->FindNodeByID(2)->text(0), QStringLiteral("Тормозная система"));
    }

    // The dialog shows the parent's name, "Двигатель", and the row must keep PID 1 after the
    // rename.
    void changeOfAChildKeepsItsParent()
    {
        ScriptedPrompt prompt;
        select(3);
        QString parentText;
        scriptNodeDialog(prompt, QStringLiteral("Поршни и кольца"), 1, nullptr, &parentText);
        editing()->UpdateNodeExecute();
        QCOMPARE(parentText, QStringLiteral("Двигатель"));
        QCOMPARE(
            count("SELECT COUNT(*) FROM [Категории товаров] WHERE ID = 3 AND PID = 1 AND NAMED = 'Поршни и кольца'"),
            1);
    }

    void blankNameIsIgnored()
    {
        ScriptedPrompt prompt;
        select(1);
        scriptNodeDialog(prompt, QStringLiteral("   "), 2);
        editing()->CreateNewNodeExecute();
        // A name of spaces must not reach the database at all, not even with a query that changes
        // nothing, however often the button is pressed.
        QVERIFY(statements.isEmpty());
    }

    void deleteNode_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // Deleting category 1 takes its child 3 along, so of the three rows only category 2 is
        // left.
        QTest::newRow("OK deletes the category and its children") << int(UserPrompt::Ok) << 1;
        QTest::newRow("No keeps everything") << int(UserPrompt::No) << 3;
    }
    void deleteNode()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        ScriptedPrompt prompt;
        // The test table holds the answer as an int, so it is turned back into a button here.
        prompt.answer(UserPrompt::Button(answer));
        select(1);
        editing()->DeleteNodeExecute();
        QCOMPARE(prompt.texts(), QStringList({"Удалить узел \"Двигатель\"? (ID=1)"}));
        QCOMPARE(count("SELECT COUNT(*) FROM [Категории товаров]"), left);
    }

    // A category that still holds articles stays, with the count of what it holds, so that no
    // article is left in a category that is gone.
    void deleteRefusedWhileArticlesRemain_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("filedUnder"); // categories of the articles
        QTest::addColumn<int>("held");              // articles under "Двигатель"
        for (const QString &e : TestDatabase::engines()) {
            // The lambda returns a pointer because a plain auto return type would drop the
            // reference that newRow gives, and a row of test data cannot be copied. The engine in
            // the name keeps the rows of different engines apart.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("two articles in the category itself") << e << QList<int>{1, 1} << 2;
            *row("an article in a sub-category") << e << QList<int>{3} << 1;
            *row("articles two levels down and elsewhere") << e << QList<int>{4, 4, 4, 2} << 3;
            *row("articles only in another category") << e << QList<int>{2, 2} << 0;
            *row("no article at all") << e << QList<int>{} << 0;
        }
    }
    void deleteRefusedWhileArticlesRemain()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, filedUnder);
        QFETCH(int, held);
        // The database made by init() is left aside for one on this row's engine.
        m_cs = TestDatabase::create(engine);
        // A chain three levels deep: 4 lies under 3, and 3 under 1.
        QStringList fixture = {"INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (1, 1, 'Двигатель')",
                               "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (2, 2, 'Тормоза')",
                               "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (3, 1, 'Поршни')",
                               "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (4, 3, 'Кольца')"};
        // Articles are numbered from 100. For {4, 4, 4, 2}, articles 100 to 102 go two levels
        // below "Двигатель" and are counted, while 103 goes to "Тормоза" and is not, so three are
        // held.
        for (int i = 0; i < filedUnder.size(); ++i) {
            fixture << QStringLiteral("INSERT INTO Товар (ID, NAMED) VALUES (%1, 'товар %1')").arg(100 + i);
            fixture << QStringLiteral("INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (%1, %2)")
                           .arg(QString::number(100 + i), QString::number(filedUnder[i]));
        }
        TestDatabase::exec(m_cs, fixture);
        // The tree still shows the database of init(); it is pointed at the new one and loaded
        // again once the rows are in.
        editing()->setConnectionString(m_cs);
        tree()->LoadRootLevel();
        ScriptedPrompt prompt;
        prompt.answer(UserPrompt::Ok);
        select(1);
        editing()->DeleteNodeExecute();
        // One prompt in either case: with articles inside, the refusal takes the place of the
        // question, so the scripted Ok has nothing to confirm.
        QCOMPARE(prompt.shown.size(), 1);
        if (held > 0) {
            QCOMPARE(prompt.shown[0].title, QStringLiteral("Информация"));
            QCOMPARE(prompt.shown[0].text,
                     QStringLiteral("Узел \"Двигатель\" (ID=1) не удалён.\nВ нём и в его подкатегориях товаров: %1.\n"
                                    "Перенесите товары в другие категории (перетащите их из списка товаров на узел "
                                    "дерева), затем удалите узел.")
                         .arg(held));
            QCOMPARE(count("SELECT COUNT(*) FROM [Категории товаров]"), 4);
            QVERIFY(tree()->FindNodeByID(1));
        } else {
            QCOMPARE(prompt.texts(), QStringList({"Удалить узел \"Двигатель\"? (ID=1)"}));
            // The other root must outlive the deletion of its neighbour.
            QCOMPARE(count("SELECT COUNT(*) FROM [Категории товаров] WHERE ID = 2"), 1);
            QVERIFY(!tree()->FindNodeByID(1));
        }
    }

    // The question shows the category's name as it was typed, whatever placeholders it holds.
    void deleteQuestionShowsTheNameAsTyped_data()
    {
        // A name put into the question by one arg() call and followed by a second would have its
        // own placeholder filled: "Распродажа %2" would read "Распродажа 1", with the ID in the
        // middle of the name.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("first and second placeholder") << e << QStringLiteral("Скидка %1 и %2");
            *row("second placeholder alone") << e << QStringLiteral("Распродажа %2");
            *row("placeholders in reverse") << e << QStringLiteral("%2%1");
            *row("a plain name") << e << QStringLiteral("Двигатель");
        }
    }
    void deleteQuestionShowsTheNameAsTyped()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        m_cs = TestDatabase::create(engine);
        // No ID is given, so the database numbers the row itself. The first row gets 1, equal to
        // its PID, and is therefore a root.
        TestDatabase::exec(m_cs,
                           {QStringLiteral("INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, '%1')").arg(name)});
        editing()->setConnectionString(m_cs);
        tree()->LoadRootLevel();
        ScriptedPrompt prompt;
        select(1);
        editing()->DeleteNodeExecute();
        // Joined with plus signs, because building the expected text with arg() could change the
        // name in the same way as the error looked for.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Удалить узел \"") + name + QStringLiteral("\"? (ID=1)")});
    }

    void deleteWithoutSelection()
    {
        ScriptedPrompt prompt;
        tree()->clearSelection();
        tree()->setCurrentItem(nullptr);
        editing()->DeleteNodeExecute();
        // A single prompt shows that neither the question nor a second message followed.
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].title, QStringLiteral("Информация"));
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Удалять нечего"));
    }

    void settingsDialogReadsAndWritesItsEightValues()
    {
        // Stored after the windows were created, so the dialog passes only if it reads its values
        // when shown and not when built.
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::TreeOrderBy, true,
                           QStringLiteral("NAMED DESC"));
        w->tuning->show();
        QCOMPARE(w->tuning->edTreeOrderBy->text(), QStringLiteral("NAMED DESC"));
        // A setting with no stored value appears as an empty field.
        QCOMPARE(w->tuning->edTreeTableName->text(), QString());
        w->tuning->edTreeTableName->setText(QStringLiteral("[Категории товаров]"));
        w->tuning->btAccept->click();
        QCOMPARE(ReadSettingString(SessionState.Settings, Settings::Key, Settings::TreeTableName, true),
                 QStringLiteral("[Категории товаров]"));
        // Accepting stores the values but leaves the window open.
        QVERIFY(w->tuning->isVisible());
    }

    void settingsDialogSaysWhenTheStoreCannotBeRead()
    {
        QTemporaryDir folder; // where the settings file should be
        SettingsStore unreadable(folder.path());
        SettingsStore *own = SessionState.Settings;
        // The dialog reads through this global pointer, so the broken store is in place only while
        // it opens. The real one returns before the first check: a failed check leaves the test at
        // once, and the pointer would then outlive the local store.
        SessionState.Settings = &unreadable;
        ScriptedPrompt prompt;
        w->tuning->show();
        SessionState.Settings = own;
        // One message in all, not one for each setting the dialog fails to read.
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors()[0].contains(QStringLiteral("Не удалось прочитать настройку \"TreeTableName\"")),
                 qPrintable(prompt.errors()[0]));
    }

    void listOfGoodsOpensOneWindowAndSetsTheCategory()
    {
        FakeGoodsList *created = nullptr;
        int creations = 0;
        // Counts how often the editing code asks for a new list window, and keeps the window for
        // the checks below.
        editing()->createGoodsListWindow = [&] {
            ++creations;
            return created = new FakeGoodsList();
        };
        select(3);
        editing()->ListOfGoodsExecute();
        // The path joins the names from the root down to the node with " | "; the window's title
        // adds it to the base caption.
        QCOMPARE(CurrentCategoryPath, QStringLiteral("Двигатель | Поршни"));
        QCOMPARE(CurrentCategoryName, QStringLiteral("Поршни"));
        QCOMPARE(created->windowTitle(), QStringLiteral("Список товаров - Двигатель | Поршни"));
        select(2);
        editing()->ListOfGoodsExecute();
        QCOMPARE(CurrentCategoryPath, QStringLiteral("Тормоза"));
        // The second call finds the open window and only changes its category, hence one creation
        // but two entries in the list of shown ones.
        QCOMPARE(creations, 1);
        QCOMPARE(created->shown, QList<int>({3, 2}));
        // The logo gives way once a list is open.
        QVERIFY(!w->main->logoPanel()->isVisible());
    }

    void popupEnablesListOfGoodsBySelection()
    {
        tree()->clearSelection();
        tree()->setCurrentItem(nullptr);
        // The signal is emitted by hand: its handler sets the state of the actions, and no menu
        // has to open for that.
        emit editing()->pmTree->aboutToShow();
        QVERIFY(!editing()->ListOfGoods->isEnabled());
        select(1);
        emit editing()->pmTree->aboutToShow();
        QVERIFY(editing()->ListOfGoods->isEnabled());
    }

    // The keyboard alone reaches the node's commands: the node with the focus mark (as the tree
    // gives it when it takes the focus, not selected yet) is the one they act on.
    void keysOnANode_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("menu"); // false: the goods list opens
        QTest::newRow("menu key opens the pop-up menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F10 opens the pop-up menu") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Enter opens the goods list") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("keypad Enter opens the goods list") << int(Qt::Key_Enter) << int(Qt::NoModifier) << false;
    }
    void keysOnANode()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, menu);
        FakeGoodsList *created = nullptr;
        editing()->createGoodsListWindow = [&] { return created = new FakeGoodsList(); };
        w->main->activateWindow();
        // Keys and focus go to an active window, so the test waits until the window system has
        // made it one.
        QVERIFY(QTest::qWaitForWindowActive(w->main.get()));
        tree()->setFocus();
        tree()->clearSelection();
        // Moves the current index and leaves the selection empty, where setCurrentItem would also
        // select the node.
        tree()->selectionModel()->setCurrentIndex(tree()->indexFromItem(tree()->FindNodeByID(3)),
                                                  QItemSelectionModel::NoUpdate);
        QTest::keyClick(tree(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key itself must select the node, since the commands work on the selected one.
        QCOMPARE(tree()->selectedNode(), tree()->FindNodeByID(3));
        if (menu) {
            // Polls for a while, as the menu may open only after further events have been handled.
            QTRY_VERIFY(editing()->pmTree->isVisible());
            QVERIFY(editing()->ListOfGoods->isEnabled());
            const QRect node = tree()->visualItemRect(tree()->FindNodeByID(3));
            // Both values are screen coordinates. The menu must not start above the node's top
            // edge, which ties it to the node and not to the top of the tree.
            QVERIFY(editing()->pmTree->geometry().top() >= tree()->viewport()->mapToGlobal(node.topLeft()).y());
            // An open pop-up would keep the mouse and the keyboard for itself.
            editing()->pmTree->close();
            QVERIFY(!created);
        } else {
            QVERIFY(!editing()->pmTree->isVisible());
            QVERIFY(created);
            QCOMPARE(created->shown, QList<int>{3});
        }
    }

    void fiveGoodsDroppedMoveInOneStatement()
    {
        // Six articles start in category 1. Five are dragged; 15 stays behind to show that the
        // statement touches just the dragged ones.
        TestDatabase::exec(m_cs, {"INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (10, 1)",
                                  "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (11, 1)",
                                  "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (12, 1)",
                                  "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (13, 1)",
                                  "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (14, 1)",
                                  "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (15, 1)"});
        // Drops whatever the preparation above may have recorded, so the count below is that of
        // the drop alone.
        statements.clear();
        auto *list = new FakeGoodsList();
        w->main->addChildWindow(list);
        FakeGoodsSource source;
        for (int id : {10, 11, 12, 13, 14})
            source.rows << DraggedRow{QStringLiteral("товар %1").arg(id), id};
        // The middle of the node "Тормоза", in the coordinates of the viewport.
        const QPoint onBrakes = tree()->visualItemRect(tree()->FindNodeByID(2)).center();
        editing()->dropRowsOnTree(&source, onBrakes);
        // Five articles, one statement: the move must not run once per article.
        QCOMPARE(statements.size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_category = 2"), 5);
        QCOMPARE(count("SELECT id_category FROM Товар_категория_товара WHERE id_goods = 15"), 1);
        // The open list hears of the move once, with the target category as the argument.
        QCOMPARE(list->notifications, (QList<QPair<int, int>>{{Notify::GoodsMoved, 2}}));
    }

    void dropsThatChangeNothing_data()
    {
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<bool>("onEmptySpace");
        QTest::addColumn<bool>("noRows");
        // Each row spoils one condition and keeps the other two good, so a drop that gets through
        // points to the check that failed.
        QTest::newRow("onto empty space") << false << true << false;
        QTest::newRow("in clerk mode") << true << false << false;
        QTest::newRow("no row selected") << false << false << true;
    }
    void dropsThatChangeNothing()
    {
        QFETCH(bool, clerk);
        QFETCH(bool, onEmptySpace);
        QFETCH(bool, noRows);
        auto *list = new FakeGoodsList();
        w->main->addChildWindow(list);
        if (clerk)
            editing()->setAdministratorMode(false);
        FakeGoodsSource source;
        if (!noRows)
            source.rows << DraggedRow{QStringLiteral("товар"), 10};
        // Three pixels above the lower edge, which is empty only while the few nodes do not fill
        // the tree's height.
        const QPoint at = onEmptySpace ? QPoint(5, tree()->viewport()->height() - 3)
                                       : tree()->visualItemRect(tree()->FindNodeByID(2)).center();
        editing()->dropRowsOnTree(&source, at);
        QVERIFY(statements.isEmpty());
        QVERIFY(list->notifications.isEmpty());
        // In clerk mode the tree has no drag handler at all; in administrator mode it stays set,
        // even after a drop that did nothing.
        QCOMPARE(bool(tree()->OnDragOver), !clerk);
    }

    void failedDropShowsNothingAndSendsNothing()
    {
        ScriptedPrompt prompt;
        auto *list = new FakeGoodsList();
        w->main->addChildWindow(list);
        // The statement the drop runs will fail: its table is gone.
        QSqlQuery drop(sessionConnection(m_cs)->database());
        QVERIFY2(drop.exec(QStringLiteral("DROP TABLE \"товар_категория_товара\"")),
                 qPrintable(drop.lastError().text()));
        // The article need not exist, as the statement fails on the missing table before any row
        // matters.
        FakeGoodsSource source;
        source.rows << DraggedRow{QStringLiteral("товар"), 10};
        editing()->dropRowsOnTree(&source, tree()->visualItemRect(tree()->FindNodeByID(2)).center());
        // The failure stays silent, and the list is not told of a move that did not happen.
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(list->notifications.isEmpty());
        // The cursor over the tree must be the plain arrow again, not one left over from the
        // failed work.
        QCOMPARE(tree()->cursor().shape(), Qt::ArrowCursor);
    }
};

// Supplies main() with a QApplication, which the windows need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCategoryTreeEditing)
#include "tst_category_tree_editing.moc"
