/*
 * Checks a lazily read category tree against the table it is read from and written to. A data slot
 * supplies one row per engine and case; the test then builds a fresh database with five rows and a
 * visible tree, acts on the tree through its public calls or mouse events, and compares nodes,
 * table rows and the SQL that was heard. The SQL listener is set last, so the recorded statements
 * begin with the test's own actions. Text renderings of the tree let two trees, or a tree and its
 * model, be compared in one step. Cleanup removes the listener before the tree is destroyed.
 */
#include "controls/image_list.h"
#include "controls/tree_node.h"
#include "controls/tree_view_ado.h"
#include "core/tarvin_error.h"
#include "data/connection/db_command.h"
#include "scripted_prompt.h"
#include "test_database.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtTest>
#include <algorithm>
#include <memory>

// The category tree on a real database. Fixture:
//   1 Двигатель (root)      -> 3 Поршни, 4 Клапаны
//   2 Тормоза (root, leaf)
//   5 Кольца, under 3

// A drop outside a real drag never reaches the control through the application, so tests hand
// it over directly.
class DroppableTree : public TTreeViewADO
{
public:
    using TTreeViewADO::dropEvent;
};

// The connection string, tree and statement list are members because the helpers read them, so
// fixture must run before texts, parentOf, rowCount or pressAt is used. Only
// childrenNeededHandlerErrorIsShown does without it, as it needs no database.
class TestTreeViewADO : public QObject
{
    Q_OBJECT
    QString m_cs;
    // Declared as the base class but fixture puts a DroppableTree in it; the drop test's
    // static_cast depends on that.
    std::unique_ptr<TTreeViewADO> tree;
    // SQL heard since the last clear, in order. The listener is not tied to one tree, so a second
    // tree in the same test adds its statements here too.
    QStringList statements;

    // Gives each data row its own database and tree, so no test depends on what another one wrote.
    // A root is a row whose PID equals its own ID, as rows 1 and 2 are.
    void fixture(const QString &engine)
    {
        m_cs = TestDatabase::create(engine);
        TestDatabase::exec(m_cs, {
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (1, 1, 'Двигатель')",
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (2, 2, 'Тормоза')",
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (3, 1, 'Поршни')",
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (4, 1, 'Клапаны')",
                                     "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (5, 3, 'Кольца')",
                                 });
        tree = std::make_unique<DroppableTree>();
        tree->setConnectionString(m_cs);
        tree->resize(300, 400);
        tree->show();
        // Clearing here lets a test compare statements.size() with an absolute number: after
        // fixture and one LoadRootLevel it is exactly 1.
        statements.clear();
        // The lambda captures this and writes into a member, so it must not stay registered after
        // the test; cleanup replaces it with an empty one.
        DbTrace::setListener([this](const QString &sql) { statements << sql; });
    }

    // A null parent means the top level. Only nodes already in the tree are listed; the call does
    // not open anything, so an unread parent gives an empty list.
    QStringList texts(TreeNode *parent = nullptr) const
    {
        QStringList out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
        return out;
    }
    // Read from the table rather than from the tree, so it shows what was really written. An ID
    // without a row gives an invalid QVariant, which the deletion test uses to tell a missing row
    // from a stored value.
    QVariant parentOf(int id) const
    {
        return TestDatabase::scalar(m_cs, QStringLiteral("SELECT PID FROM [Категории товаров] WHERE ID = %1").arg(id));
    }
    int rowCount() const
    {
        return TestDatabase::scalar(m_cs, QStringLiteral("SELECT COUNT(*) FROM [Категории товаров]")).toInt();
    }
    // Matches the start of the statement in either letter case, so countOf("UPDATE") ignores a
    // SELECT that is heard in between.
    int countOf(const QString &start) const
    {
        int n = 0;
        for (const QString &s : statements)
            if (s.startsWith(start, Qt::CaseInsensitive))
                ++n;
        return n;
    }
    // Every node opened, level by level, as a user opening each in turn reads it.
    static void expandAll(TTreeViewADO &t)
    {
        // A queue gives the level by level order. A node's children are counted only after it is
        // expanded, because opening it is what reads them; counting first would miss the deeper
        // levels.
        QList<TreeNode *> pending;
        for (int i = 0; i < t.topLevelItemCount(); ++i)
            pending << t.topLevelItem(i);
        while (!pending.isEmpty()) {
            TreeNode *node = pending.takeFirst();
            node->setExpanded(true);
            for (int i = 0; i < node->childCount(); ++i)
                pending << node->child(i);
        }
    }
    // What a tree shows: names, IDs, expand buttons, opened nodes and their images, the marks.
    static QString shape(const TreeNode *node)
    {
        // A closed node named X with ID 7, an expand button, image 0 and mark value -1 becomes
        // "X#7+ i0 s-1"; once opened, an o follows the plus and the children follow in brackets.
        QString out = node->text(0) + u'#' + QString::number(TTreeViewADO::nodeData(node));
        if (node->childIndicatorPolicy() == TreeNode::ShowIndicator)
            out += u'+';
        if (node->isExpanded())
            out += u'o';
        out += QStringLiteral(" i%1 s%2")
                   .arg(node->data(0, Qt::UserRole + 2).toInt())
                   .arg(node->data(0, Qt::UserRole + 1).toInt());
        // Children of a closed node are left out, since the user can't see them. A tree that still
        // holds nodes from an earlier read can therefore equal a new tree that holds none.
        if (node->isExpanded()) {
            QStringList children;
            for (int i = 0; i < node->childCount(); ++i)
                children << shape(node->child(i));
            out += u'[' + children.join(u',') + u']';
        }
        return out;
    }
    static QString shape(const TTreeViewADO &t)
    {
        QStringList roots;
        for (int i = 0; i < t.topLevelItemCount(); ++i)
            roots << shape(t.topLevelItem(i));
        return roots.join(u'|');
    }

    // The nodes as they are, every child whether shown or not.
    static QString nodes(const TreeNode *node)
    {
        // Unlike shape, this descends into closed nodes as well, because a model reports those
        // rows too.
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << nodes(node->child(i));
        return node->text(0) + u'#' + QString::number(TTreeViewADO::nodeData(node)) + u'[' + children.join(u',') + u']';
    }
    // Starts at the invisible root, so the top-level nodes appear as its children and the whole
    // tree is one string, even when it is empty.
    static QString nodes(const TTreeViewADO &t) { return nodes(t.invisibleRootItem()); }
    // The same as a model shows them, from the root's name on.
    static QString rows(const QAbstractItemModel &model, const QModelIndex &parent, const QString &rootText)
    {
        QStringList children;
        for (int i = 0; i < model.rowCount(parent); ++i)
            children << rows(model, model.index(i, 0, parent), QString());
        // An invalid index has no data to ask for, so the top is written as the given name and ID
        // 0. That has to match how nodes() prints the invisible root, or every comparison of the
        // two would differ at the first characters.
        const QString text = parent.isValid()
                                 ? parent.data().toString() + u'#' + parent.data(TreeNode::IdRole).toString()
                                 : rootText + QStringLiteral("#0");
        return text + u'[' + children.join(u',') + u']';
    }

    // Sends a real press and release to the viewport, so marking goes through the control's own
    // mouse handling instead of a setter.
    void pressAt(TreeNode *node)
    {
        // For a null node the point lies 5 pixels above the bottom edge. It is empty space only
        // while the rows don't fill the 400 pixel high tree, which holds for the few fixture rows.
        const QPoint p = node ? tree->visualItemRect(node).center() : QPoint(5, tree->viewport()->height() - 5);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, p);
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    // Qt Test calls this after every data row, also after a failed one, so a listener or a tree
    // never carries over into the next row.
    void cleanup()
    {
        DbTrace::setListener({});
        tree.reset();
    }

    void rootLevelWithChildrenCounts_data() { TestDatabase::addEngineRows(); }
    void rootLevelWithChildrenCounts()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        QCOMPARE(texts(), QStringList({"Двигатель", "Тормоза"}));
        // One statement brings the names and the child counts of the whole level; a separate count
        // query per node would make this 3.
        QCOMPARE(statements.size(), 1);
        TreeNode *engineNode = tree->topLevelItem(0);
        // Three rows have PID 1, namely 1, 3 and 4; without row 1 itself that leaves two children.
        // Only row 2 has PID 2, which leaves none.
        TreeNode *brakes = tree->topLevelItem(1);
        QCOMPARE(TTreeViewADO::nodeData(engineNode), 1);
        // The root counts its own row out: two children show an expand button, none shows none.
        QCOMPARE(engineNode->childIndicatorPolicy(), TreeNode::ShowIndicator);
        // The button comes from the count alone; the child nodes don't exist until the node is
        // opened.
        QCOMPARE(engineNode->childCount(), 0);
        QVERIFY(brakes->childIndicatorPolicy() != TreeNode::ShowIndicator);
    }

    void emptyTableShowsAnEmptyTree_data() { TestDatabase::addEngineRows(); }
    void emptyTableShowsAnEmptyTree()
    {
        QFETCH(QString, engine);
        fixture(engine);
        // Rows that are nobody's root: a tree without a single top-level node.
        TestDatabase::exec(m_cs, {"UPDATE [Категории товаров] SET PID = 3 WHERE ID = 1",
                                  "UPDATE [Категории товаров] SET PID = 3 WHERE ID = 2"});
        // All five rows are still there, but none has a PID equal to its ID, and rows 1 and 3 now
        // name each other as parent. The read has to end with no nodes and without an exception.
        tree->LoadRootLevel();
        QCOMPARE(tree->topLevelItemCount(), 0);
    }

    void lazyLoading_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("readEveryTime");
        QTest::addColumn<int>("queries");
        for (const QString &e : TestDatabase::engines()) {
            // The root level takes one statement and the first opening another. Closing and
            // opening again adds nothing here, but adds a third when ReadEveryTime is set.
            QTest::newRow(qPrintable(e + " once")) << e << false << 2;
            QTest::newRow(qPrintable(e + " every time")) << e << true << 3;
        }
    }
    void lazyLoading()
    {
        QFETCH(QString, engine);
        QFETCH(bool, readEveryTime);
        QFETCH(int, queries);
        fixture(engine);
        tree->ReadEveryTime = readEveryTime;
        tree->LoadRootLevel();
        TreeNode *root = tree->topLevelItem(0);
        root->setExpanded(true);
        // The order is by name and not by ID: Клапаны has ID 4 and comes before Поршни with ID 3.
        QCOMPARE(texts(root), QStringList({"Клапаны", "Поршни"}));
        QCOMPARE(root->data(0, Qt::UserRole + 2).toInt(), 1); // the opened image
        root->setExpanded(false);
        root->setExpanded(true);
        // The same two names after the second opening also show that a repeated read replaces the
        // children instead of adding them once more.
        QCOMPARE(texts(root), QStringList({"Клапаны", "Поршни"}));
        QCOMPARE(statements.size(), queries);
        // The leaf under the root has a count of 0 and no expand button; the one with a child has one.
        QCOMPARE(root->child(1)->childIndicatorPolicy(), TreeNode::ShowIndicator);
        QVERIFY(root->child(0)->childIndicatorPolicy() != TreeNode::ShowIndicator);
    }

    void expansionAfterChildrenWereDeletedElsewhere_data() { TestDatabase::addEngineRows(); }
    void expansionAfterChildrenWereDeletedElsewhere()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        // The root's own row has PID 1 as well, so the condition on ID keeps it. The tree is not
        // told of the deletion and still shows the button from its earlier count of two.
        TestDatabase::exec(m_cs, {"DELETE FROM [Категории товаров] WHERE PID = 1 AND ID <> 1"});
        TreeNode *root = tree->topLevelItem(0);
        // The opening reads zero rows, and the node must then lose its button, or the user could
        // go on clicking a node that has nothing to open.
        root->setExpanded(true);
        QCOMPARE(root->childCount(), 0);
        QCOMPARE(root->childIndicatorPolicy(), TreeNode::DontShowIndicator);
    }

    void insertARootRerootsParentZeroRows_data() { TestDatabase::addEngineRows(); }
    void insertARootRerootsParentZeroRows()
    {
        QFETCH(QString, engine);
        fixture(engine);
        // Row 9 has PID 0, so it is neither a root nor the child of an existing row, and the load
        // below does not place it.
        TestDatabase::exec(m_cs, {"INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (9, 0, 'Не размещена')"});
        tree->LoadRootLevel();
        // The arguments are parent ID, node ID and name. Node ID 0 asks for a new row, and parent
        // ID 0 makes it a root.
        tree->SaveNode(0, 0, QStringLiteral("Кузов"));
        const int newId =
            TestDatabase::scalar(m_cs, "SELECT ID FROM [Категории товаров] WHERE NAMED = 'Кузов'").toInt();
        QVERIFY(newId > 5);
        // A new root must end up with its own ID as PID, which is known only once the row has an
        // ID. The same save does this for the other row with PID 0, so row 9 becomes a root too.
        QCOMPARE(parentOf(newId).toInt(), newId);
        QCOMPARE(parentOf(9).toInt(), 9);
        QVERIFY(tree->FindNodeByID(newId));
        QVERIFY(!tree->FindNodeByID(newId)->parent());
    }

    void threeInsertsOfOneNameGiveThreeNodes_data() { TestDatabase::addEngineRows(); }
    void threeInsertsOfOneNameGiveThreeNodes()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        // The pointer is used again after three saves, so this test also relies on SaveNode
        // keeping the parent's node object alive.
        TreeNode *brakes = tree->topLevelItem(1);
        for (int i = 0; i < 3; ++i)
            tree->SaveNode(2, 0, QStringLiteral("Диски"));
        // Row 2 has PID 2 itself; without the second condition the count would be 4.
        QCOMPARE(
            TestDatabase::scalar(m_cs, "SELECT COUNT(*) FROM [Категории товаров] WHERE PID = 2 AND ID <> 2").toInt(),
            3);
        QCOMPARE(brakes->childCount(), 3);
        // A set drops repeated values, so a size of 3 means that each node carries the ID of its
        // own row, although the names are equal.
        QSet<int> ids;
        for (int i = 0; i < 3; ++i)
            ids << TTreeViewADO::nodeData(brakes->child(i));
        QCOMPARE(ids.size(), 3);
    }

    void insertUnderAnUnreadParentShowsItsOtherChildren_data() { TestDatabase::addEngineRows(); }
    void insertUnderAnUnreadParentShowsItsOtherChildren()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        // The parent was never opened. If only the new node were added, the parent would look read
        // while rows 3 and 4 were missing from it.
        tree->SaveNode(1, 0, QStringLiteral("Шатуны"));
        QCOMPARE(texts(tree->topLevelItem(0)), QStringList({"Клапаны", "Поршни", "Шатуны"}));
    }

    void renames_data() { TestDatabase::addEngineRows(); }
    void renames()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        tree->topLevelItem(0)->setExpanded(true);
        // Drops the reads of the load and the expansion, so that the count below concerns the save
        // alone.
        statements.clear();
        // Through SaveNode the same text is still written, and the parent is set as given.
        tree->SaveNode(1, 3, QStringLiteral("Поршни"));
        QCOMPARE(countOf("UPDATE"), 1);
        tree->SaveNode(1, 3, QStringLiteral("Поршни и пальцы"));
        QCOMPARE(TestDatabase::scalar(m_cs, "SELECT NAMED FROM [Категории товаров] WHERE ID = 3").toString(),
                 QStringLiteral("Поршни и пальцы"));
        // The node is looked up without another load, so the save itself has to bring the new name
        // into the tree.
        QCOMPARE(tree->FindNodeByID(3)->text(0), QStringLiteral("Поршни и пальцы"));
        // A root renamed with its own ID as parent stays a root.
        tree->SaveNode(2, 2, QStringLiteral("Тормозная система"));
        QCOMPARE(parentOf(2).toInt(), 2);
    }

    void inPlaceRename_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("updates");
        for (const QString &e : TestDatabase::engines()) {
            // The apostrophe would end a string literal if the text were pasted into the statement
            // as it is. The test expects exactly the typed characters back from the table.
            QTest::newRow(qPrintable(e + " new text")) << e << QStringLiteral("Тормоза'; DROP--") << 1;
            // Unlike SaveNode, editing in place writes nothing when the text is unchanged or
            // empty, and neither case may raise an error box.
            QTest::newRow(qPrintable(e + " same text")) << e << QStringLiteral("Тормоза") << 0;
            QTest::newRow(qPrintable(e + " empty text")) << e << QString() << 0;
        }
    }
    void inPlaceRename()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(int, updates);
        fixture(engine);
        tree->LoadRootLevel();
        TreeNode *brakes = tree->topLevelItem(1);
        // Marks the node by mouse first, so the edit starts from the state a user would have, with
        // the node marked.
        pressAt(brakes);
        QCOMPARE(tree->MarkedNode(), brakes);
        statements.clear();
        tree->editItem(brakes, 0);
        // The view creates its editor as a child of the viewport, so it can be found there by
        // type.
        auto *editor = tree->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(typed);
        // Must exist before the commit, since it is what collects an error box raised during it.
        ScriptedPrompt prompt;
        // The view commits what the editor holds, as it does when the user presses Enter.
        QMetaObject::invokeMethod(tree.get(), "commitData", Q_ARG(QWidget *, editor));
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(countOf("UPDATE"), updates);
        if (updates)
            QCOMPARE(TestDatabase::scalar(m_cs, "SELECT NAMED FROM [Категории товаров] WHERE ID = 2").toString(),
                     typed);
    }

    void deletion_data() { TestDatabase::addEngineRows(); }
    void deletion()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        TreeNode *root = tree->topLevelItem(0);
        root->setExpanded(true);
        // A child: its row goes, the siblings are read again.
        tree->DeleteByID(4);
        // The root is fetched anew after the delete instead of through the earlier pointer, so the
        // check holds even if the node was replaced.
        QCOMPARE(texts(tree->topLevelItem(0)), QStringList({"Поршни"}));
        // A root: its row and its direct children go; a grandchild keeps its parent value.
        tree->DeleteByID(1);
        // Row 3 goes because its PID is 1, while row 5 has PID 3 and is not touched. It stays in
        // the table without a parent row, and so nowhere in the tree.
        QCOMPARE(texts(), QStringList({"Тормоза"}));
        QVERIFY(!parentOf(1).isValid());
        QVERIFY(!parentOf(3).isValid());
        QCOMPARE(parentOf(5).toInt(), 3);
    }

    // A node shows the icon of its image in the tree's list, opened or closed, and the view hears
    // of each change; another list set later shows at once.
    void nodeIconsComeFromTheTreesList_data() { TestDatabase::addEngineRows(); }
    void nodeIconsComeFromTheTreesList()
    {
        QFETCH(QString, engine);
        fixture(engine);
        // Image 0 belongs to a closed node and image 1 to an opened one, so the two entries must
        // differ for the checks to tell them apart.
        const ImageList first({{QString(), QStringLiteral("1"), Qt::red}, {QString(), QStringLiteral("2"), Qt::blue}});
        const ImageList second(
            {{QString(), QStringLiteral("3"), Qt::green}, {QString(), QStringLiteral("4"), Qt::black}});
        const auto iconOf = [](TreeNode *node) {
            // QIcon has no equality operator; equal cache keys mean the same icon contents.
            return qvariant_cast<QIcon>(node->data(0, Qt::DecorationRole)).cacheKey();
        };
        tree->setImages(&first);
        tree->LoadRootLevel();
        TreeNode *root = tree->topLevelItem(0);
        QCOMPARE(iconOf(root), first.icon(0).cacheKey());
        // Created after the load, so that only signals from the expansion onwards are counted.
        QSignalSpy changes(tree->model(), &QAbstractItemModel::dataChanged);
        root->setExpanded(true);
        QCOMPARE(iconOf(root), first.icon(1).cacheKey());
        QCOMPARE(iconOf(root->child(0)), first.icon(0).cacheKey());
        QVERIFY(!changes.isEmpty());
        // Kept as a baseline: closing must add at least one more signal, or the view would go on
        // painting the opened image.
        const int afterExpansion = int(changes.size());
        root->setExpanded(false);
        QCOMPARE(iconOf(root), first.icon(0).cacheKey());
        QVERIFY(changes.size() > afterExpansion);
        tree->setImages(&second);
        QCOMPARE(iconOf(root), second.icon(0).cacheKey());
        tree->setImages(nullptr);
        QVERIFY(qvariant_cast<QIcon>(root->data(0, Qt::DecorationRole)).isNull());
    }

    void pressOnEmptySpaceClearsTheMark_data() { TestDatabase::addEngineRows(); }
    void pressOnEmptySpaceClearsTheMark()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->setImages(nullptr);
        tree->LoadRootLevel();
        pressAt(tree->topLevelItem(0));
        QCOMPARE(tree->MarkedNode(), tree->topLevelItem(0));
        // The mark value is kept in the node's data even without an image list: 4 while the node
        // is marked and -1 once the mark is gone.
        QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 4);
        pressAt(nullptr);
        QVERIFY(!tree->MarkedNode());
        QVERIFY(!tree->selectedNode());
        QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), -1);
    }

    void nodeDroppedOnItsOwnDescendantIsRefused_data() { TestDatabase::addEngineRows(); }
    void nodeDroppedOnItsOwnDescendantIsRefused()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        tree->topLevelItem(0)->setExpanded(true);
        // Node 5 is the child of 3, so both levels are opened to have the whole chain 1, 3, 5 in
        // the tree.
        tree->FindNodeByID(3)->setExpanded(true);
        statements.clear();
        // The first argument is the new parent's ID. Putting 1 under 5 would close the circle 1,
        // 3, 5, 1 and cut the branch off from every root; the next call puts 1 under itself. Both
        // are refused before any SQL is sent.
        tree->MoveNode(5, tree->FindNodeByID(1));
        tree->MoveNode(1, tree->FindNodeByID(1));
        QCOMPARE(statements.size(), 0);
        // A sound move: Клапаны under Тормоза.
        tree->MoveNode(2, tree->FindNodeByID(4));
        QCOMPARE(parentOf(4).toInt(), 2);
        // The target was never opened, yet it shows its new child, and the old parent has lost it;
        // a move has to refresh both ends.
        QCOMPARE(texts(tree->topLevelItem(1)), QStringList({"Клапаны"}));
        QCOMPARE(texts(tree->topLevelItem(0)), QStringList({"Поршни"}));
    }

    void failingStatementRestoresTheCursor_data() { TestDatabase::addEngineRows(); }
    void failingStatementRestoresTheCursor()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->TreeTableName = QStringLiteral("[Нет такой таблицы]");
        // LoadRootLevel is called by code, so the exception goes on to the caller; the wait cursor
        // has to be taken back on the way out, or it would stay for the whole application.
        QVERIFY_THROWS_EXCEPTION(std::exception, tree->LoadRootLevel());
        QVERIFY(!QApplication::overrideCursor());
    }

    // An expansion, a drop and the control's own menu are the user's doing, with no caller above
    // to catch: a failing statement is shown in the error box and the tree stays usable.
    void userActionWithAFailingStatementShowsTheError_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        for (const QString &e : TestDatabase::engines())
            for (const char *action : {"expand", "drop"})
                QTest::newRow(qPrintable(e + u' ' + QLatin1String(action))) << e << QString::fromLatin1(action);
    }
    void userActionWithAFailingStatementShowsTheError()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        fixture(engine);
        tree->LoadRootLevel();
        TreeNode *root = tree->topLevelItem(0);
        tree->setCurrentItem(root);
        // Changed only after a good load, so there are two roots on screen and the next statement
        // is the one that fails.
        tree->TreeTableName = QStringLiteral("[Нет такой таблицы]");
        ScriptedPrompt prompt;
        if (action == QLatin1String("expand")) {
            root->setExpanded(true);
        } else {
            // The node-on-node move, as a drag of the root onto the other root would run it.
            tree->OnDragDrop = [this, root](QDropEvent *) { tree->MoveNode(2, root); };
            QMimeData mime;
            const QPoint at = tree->visualItemRect(tree->topLevelItem(1)).center();
            QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            static_cast<DroppableTree *>(tree.get())->dropEvent(&drop);
        }
        // Exactly one box: none would hide the failure, and two would mean that it was reported at
        // two levels.
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(tree->topLevelItemCount(), 2);
    }

    void childrenNeededHandlerErrorIsShown()
    {
        ScriptedPrompt prompt;
        TTreeViewADO t;
        // Stands in for the database read, so the error path is tested with a plain exception and
        // no connection string.
        t.OnChildrenNeeded = [](TreeNode *, int) { throw TarvinError(QStringLiteral("нет связи")); };
        auto *node = new TreeNode(QStringLiteral("узел"), 0);
        node->setChildIndicatorPolicy(TreeNode::ShowIndicator);
        t.addTopLevelItem(node);
        t.ReadChildren(node);
        QCOMPARE(prompt.texts(), QStringList({"нет связи"}));
        // After the failure the node has no children and loses its button, even though it was
        // given one above.
        QCOMPARE(node->childIndicatorPolicy(), TreeNode::DontShowIndicator);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A read again into a tree that was opened shows what a new tree shows, closed and read
    // level by level with the same statements, whatever changed in the table meanwhile.
    void readAgainShowsWhatANewTreeShows_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("changes");
        for (const QString &e : TestDatabase::engines()) {
            const auto row = [&e](const char *name, const QStringList &changes) {
                QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))) << e << changes;
            };
            row("unchanged", {});
            row("renamed", {"UPDATE [Категории товаров] SET NAMED = 'Втулки' WHERE ID = 3"});
            row("added", {"INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (6, 1, 'Амортизаторы')"});
            row("removed", {"DELETE FROM [Категории товаров] WHERE ID = 4"});
            // Row 5 is the only child of 3, so node 3 must come back without its expand button.
            row("emptied", {"DELETE FROM [Категории товаров] WHERE ID = 5"});
            // The name sorts before Двигатель, so the new root takes position 0 and an earlier
            // node there can't simply be matched by its position.
            row("new root first", {"INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (7, 7, 'Аккумуляторы')"});
            row("root gone", {"DELETE FROM [Категории товаров] WHERE ID = 2"});
            row("moved", {"UPDATE [Категории товаров] SET PID = 2 WHERE ID = 3"});
            row("all gone", {"DELETE FROM [Категории товаров]"});
        }
    }
    void readAgainShowsWhatANewTreeShows()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, changes);
        fixture(engine);
        tree->LoadRootLevel();
        expandAll(*tree);
        // Marks a node two levels down, so that the second load has both a mark and a selection to
        // give up.
        pressAt(tree->FindNodeByID(5));
        QVERIFY(tree->MarkedNode());
        // Kept only to compare addresses further down; it is not dereferenced after the second
        // load, which may have removed the node.
        TreeNode *root = tree->topLevelItem(0);
        TestDatabase::exec(m_cs, changes);

        statements.clear();
        tree->LoadRootLevel();
        TTreeViewADO fresh;
        fresh.setConnectionString(m_cs);
        fresh.LoadRootLevel();
        QCOMPARE(shape(*tree), shape(fresh));
        QVERIFY(!tree->MarkedNode());
        QVERIFY(!tree->selectedNode());
        // The children of the earlier read are not the tree's until read again.
        QVERIFY(!tree->FindNodeByID(5));
        // With nothing changed in the table the first root has to be the same node object as
        // before, not a new one with equal contents.
        if (tree->topLevelItemCount() > 0 && changes.isEmpty())
            QCOMPARE(tree->topLevelItem(0), root);

        // The list already holds the root level reads of both trees, so the reads of this opening
        // are taken as a difference.
        const qsizetype beforeOpening = statements.size();
        expandAll(*tree);
        const qsizetype reads = statements.size() - beforeOpening;
        statements.clear();
        expandAll(fresh);
        QCOMPARE(shape(*tree), shape(fresh));
        // An opened tree must not skip a read because it still has old children, nor read a level
        // twice; the new tree's count is the measure.
        QCOMPARE(reads, statements.size());
        QCOMPARE(tree->FindNodeByID(5) != nullptr, fresh.FindNodeByID(5) != nullptr);
    }

    // A node added under a parent whose children are those of an earlier read brings the others.
    void insertUnderAParentReadEarlier_data() { TestDatabase::addEngineRows(); }
    void insertUnderAParentReadEarlier()
    {
        QFETCH(QString, engine);
        fixture(engine);
        tree->LoadRootLevel();
        tree->topLevelItem(0)->setExpanded(true);
        TestDatabase::exec(m_cs, {"UPDATE [Категории товаров] SET NAMED = 'Втулки' WHERE ID = 3"});
        // The root is closed now, and its children from the first read still carry the old name
        // Поршни.
        tree->LoadRootLevel();
        tree->SaveNode(1, 0, QStringLiteral("Шатуны"));
        // Втулки in the first place proves that the siblings were read again; if the old ones had
        // been kept, the list would start with Клапаны.
        QCOMPARE(texts(tree->topLevelItem(0)), QStringList({"Втулки", "Клапаны", "Шатуны"}));
    }

    // A read again starts from the top, as a new tree does: after a new login the first
    // categories are in view, not those the old session was scrolled to.
    void readAgainShowsTheTreeFromItsTop_data() { TestDatabase::addEngineRows(); }
    void readAgainShowsTheTreeFromItsTop()
    {
        QFETCH(QString, engine);
        fixture(engine);
        QStringList roots;
        // Adds 40 roots, IDs 10 to 49, far more rows than fit into a height of 400, so there is
        // something to scroll. A single arg call fills all three places of %1.
        for (int id = 10; id < 50; ++id)
            roots << QStringLiteral("INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (%1, %1, 'Раздел %1')")
                         .arg(id);
        TestDatabase::exec(m_cs, roots);
        tree->LoadRootLevel();
        expandAll(*tree);
        tree->scrollToBottom();
        // The view lays out its rows with a delay, so the scroll bar is read only after the
        // pending events have run.
        QApplication::processEvents();
        QVERIFY(tree->verticalScrollBar()->value() > 0);

        tree->LoadRootLevel();
        QApplication::processEvents();
        QCOMPARE(tree->verticalScrollBar()->value(), 0);
        QCOMPARE(tree->itemAt(5, 5), tree->topLevelItem(0));
    }
    // The view learns of every change of the nodes from the model's signals alone: a proxy that
    // keeps its own copy of the rows from them shows the nodes as they are after each step, and
    // Qt's model tester finds each signal consistent with the rows before and after it.
    void modelSignalsFollowTheNodes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("steps");
        for (const QString &e : TestDatabase::engines()) {
            const auto row = [&e](const char *name, const char *steps) {
                QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))) << e << QString::fromLatin1(steps);
            };
            row("read", "read");
            row("expand", "read expand");
            row("read again after changes", "read expand change read expand");
            row("read again while editing", "read expand edit read expand");
            // The flag is set before the first read, so the second expand reads children that are
            // already there and has to replace them with correct signals.
            row("read every time", "every read expand collapse expand");
            row("drop", "read expand drop");
            row("delete", "read expand delete");
            // The first insert meets a root that was never opened, the second one whose children
            // have been read; the two take different ways to the same signals.
            row("insert", "read insert expand insert");
            row("rename", "read expand rename");
            row("close", "read expand close read");
        }
    }
    void modelSignalsFollowTheNodes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, steps);
        fixture(engine);
        // Attached before the first step, so it follows every signal from the empty tree on; in
        // this mode an inconsistency counts as a failed test.
        QAbstractItemModelTester tester(tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // No sorting or filter is set, so the proxy keeps the source order and its rows can be
        // compared directly with the nodes.
        QSortFilterProxyModel copy;
        copy.setSourceModel(tree->model());
        for (const QString &step : steps.split(u' ')) {
            // A new spy for each step, so the rename check can't be satisfied by a signal from an
            // earlier one.
            QSignalSpy changes(tree->model(), &QAbstractItemModel::dataChanged);
            if (step == QLatin1String("read")) {
                tree->LoadRootLevel();
            } else if (step == QLatin1String("every")) {
                tree->ReadEveryTime = true;
            } else if (step == QLatin1String("expand")) {
                expandAll(*tree);
            } else if (step == QLatin1String("collapse")) {
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    tree->topLevelItem(i)->setExpanded(false);
            } else if (step == QLatin1String("change")) {
                // Changes only the table. The comparison after this step still expects the old
                // nodes, and the following read has to work through a rename, a move, a deletion
                // and two additions at once.
                TestDatabase::exec(m_cs,
                                   {"UPDATE [Категории товаров] SET NAMED = 'Втулки' WHERE ID = 3",
                                    "UPDATE [Категории товаров] SET PID = 2 WHERE ID = 4",
                                    "DELETE FROM [Категории товаров] WHERE ID = 5",
                                    "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (6, 1, 'Амортизаторы')",
                                    "INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (7, 7, 'Аккумуляторы')"});
            } else if (step == QLatin1String("edit")) {
                tree->setReadOnly(false);
                // Leaves the editor open on node 3, so the next read has to rebuild the rows while
                // one of them is being edited.
                tree->editItem(tree->FindNodeByID(3));
                QVERIFY(tree->viewport()->findChild<QLineEdit *>());
            } else if (step == QLatin1String("drop")) {
                tree->MoveNode(2, tree->FindNodeByID(3));
            } else if (step == QLatin1String("delete")) {
                // Deletes a child first and then its root, so rows go from an opened level as well
                // as from the top level.
                tree->DeleteByID(4);
                tree->DeleteByID(1);
            } else if (step == QLatin1String("insert")) {
                tree->SaveNode(1, 0, QStringLiteral("Шатуны"));
                tree->SaveNode(0, 0, QStringLiteral("Кузов"));
            } else if (step == QLatin1String("rename")) {
                tree->SaveNode(1, 3, QStringLiteral("Поршни и пальцы"));
                // A proxy keeps no names: the view repaints the node because it is told.
                const QModelIndex renamed = tree->indexFromItem(tree->FindNodeByID(3));
                // One signal may cover a range of rows, so it is enough that some range under the
                // same parent includes the renamed row.
                QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [&renamed](const QList<QVariant> &change) {
                    const auto first = change.at(0).value<QModelIndex>(), last = change.at(1).value<QModelIndex>();
                    return first.parent() == renamed.parent() && first.row() <= renamed.row() &&
                           renamed.row() <= last.row();
                }));
            } else if (step == QLatin1String("close")) {
                tree->setActive(false);
            }
            QCoreApplication::processEvents();
            // If a signal were left out or sent with wrong rows, the proxy would still hold its
            // old mapping and differ here.
            QCOMPARE(rows(copy, {}, QString()), nodes(*tree));
            // The model itself is compared as well, which separates a wrong model from a right one
            // with missing signals.
            QCOMPARE(rows(*tree->model(), {}, QString()), nodes(*tree));
        }
    }
};

// Supplies main with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTreeViewADO)
#include "tst_tree_view_ado.moc"
