/*
 * Builds the category tree with its actions, pop-up menu and tool bar buttons, and turns user
 * input on it into dialogs, SQL and notifications. Each action runs its Execute method through
 * runGuarded, and those methods start from the node selected in TreeView. Editing goes out through
 * a modal node dialog and comes back through nodeMessage, which has the tree save the node. A drop
 * passes from the tree's callbacks to dropRowsOnTree, then through TreeDropReceiver to
 * MoveGoodsToCategory. setConnectionString has to run before anything touches the database, and
 * setAdministratorMode decides which commands and drops work.
 */
#include "category_tree_editing.h"

#include "category_contents.h"
#include "controls/child_window.h"
#include "controls/data_module.h"
#include "controls/tree_node.h"
#include "controls/tree_view_ado.h"
#include "controls/wait_cursor.h"
#include "controls/window_frame.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "tree_node_edit.h"
#include "tuning.h"

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The action starts disabled, so a command is unavailable until setAdministratorMode or the pop-up
// menu enables it. An image below 0 means no icon, and without a data module the action is still
// created, only without its picture.
QAction *treeAction(QObject *owner, const char *name, const QString &caption, int image)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    a->setStatusTip(caption);
    if (image >= 0 && TDataModule1::instance())
        a->setIcon(TDataModule1::instance()->IL_Tree.icon(image));
    a->setEnabled(false);
    return a;
}
} // namespace

// The frame's widget becomes the QObject parent and so deletes this object with itself; frame must
// not be null. The tuning dialog is only kept as a pointer and is used when TreeTuning is
// triggered.
CategoryTreeEditing::CategoryTreeEditing(WindowFrame *frame, const TreePane &pane, TFTuning *tuning)
    : QObject(frame->frameWidget()), m_frame(frame), m_tuning(tuning)
{
    setObjectName(QStringLiteral("CategoryTreeEditing"));
    TreeView = new TTreeViewADO(pane.pane);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setReadOnly(true);
    TreeView->setIndentation(19);
    // The pane's cream ground through the palette: a style sheet would bring Qt's style sheet
    // machinery (its parser, and a style over every widget of the tree) into every start. The
    // scroll bars keep the window's colours, as they did under the style sheet.
    const QPalette plain = TreeView->palette();
    QPalette ground = plain;
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        ground.setColor(role, QColor(0xff, 0xfb, 0xf0));
    TreeView->setPalette(ground);
    // The scroll bars are children of the tree and would inherit the cream ground, so each gets a
    // palette of its own.
    for (QScrollBar *bar : {TreeView->verticalScrollBar(), TreeView->horizontalScrollBar()}) {
        QPalette own = ground;
        // setColor without a group has written all three groups, so the plain brushes are copied
        // back group by group. Leaving one out would keep a cream bar in that state, for instance
        // when the window is inactive.
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                own.setBrush(group, role, plain.brush(group, role));
        bar->setPalette(own);
    }
    if (TDataModule1::instance())
        TreeView->setImages(&TDataModule1::instance()->IL_Tree);
    pane.layout->addWidget(TreeView);

    CreateNewNode = treeAction(this, "CreateNewNode", QStringLiteral("Новый узел"), 5);
    UpdateNode = treeAction(this, "UpdateNode", QStringLiteral("Изменить"), 6);
    DeleteNode = treeAction(this, "DeleteNode", QStringLiteral("Удалить"), 7);
    TreeTuning = treeAction(this, "TreeTuning", QStringLiteral("Настройка"), 8);
    ListOfGoods = treeAction(this, "ListOfGoods", QStringLiteral("Список товаров"), -1);
    connect(CreateNewNode, &QAction::triggered, this, [this] { runGuarded([this] { CreateNewNodeExecute(); }); });
    connect(UpdateNode, &QAction::triggered, this, [this] { runGuarded([this] { UpdateNodeExecute(); }); });
    connect(DeleteNode, &QAction::triggered, this, [this] { runGuarded([this] { DeleteNodeExecute(); }); });
    connect(TreeTuning, &QAction::triggered, this, [this] { runGuarded([this] { TreeTuningExecute(); }); });
    connect(ListOfGoods, &QAction::triggered, this, [this] { runGuarded([this] { ListOfGoodsExecute(); }); });

    pmTree = new QMenu(TreeView);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addAction(CreateNewNode);
    pmTree->addAction(UpdateNode);
    pmTree->addAction(DeleteNode);
    pmTree->addSeparator();
    pmTree->addAction(ListOfGoods);
    // ListOfGoods depends on the selection and not on the mode, and it is on no tool bar, so its
    // state is worked out just before the menu appears.
    connect(pmTree, &QMenu::aboutToShow, this,
            [this] { ListOfGoods->setEnabled(TreeView->selectedNode() != nullptr); });
    TreeView->setPopupMenu(pmTree);

    QToolBar *bar = pane.toolBar;
    bar->addSeparator();
    bar->addAction(CreateNewNode);
    bar->addSeparator();
    bar->addAction(UpdateNode);
    bar->addSeparator();
    bar->addAction(DeleteNode);
    bar->addAction(TreeTuning);

    // A double click, or Enter, opens the goods list whatever the action's state.
    connect(TreeView, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded([this] { ListOfGoodsExecute(); }); });
    connect(TreeView, &TTreeViewADO::nodeEntered, this, [this] { runGuarded([this] { ListOfGoodsExecute(); }); });
}

// Two users of the database need the string: m_command counts and moves articles, while the tree
// reads and saves its own nodes. Setting only one would leave the other on the previous
// connection.
void CategoryTreeEditing::setConnectionString(const QString &connectionString)
{
    m_command.setConnectionString(connectionString);
    TreeView->setConnectionString(connectionString);
}

// May be called again to change mode, since both branches set all three drop callbacks.
// ListOfGoods is left out because viewing goods needs no administrator.
void CategoryTreeEditing::setAdministratorMode(bool administrator)
{
    for (QAction *a : {CreateNewNode, UpdateNode, DeleteNode, TreeTuning})
        a->setEnabled(administrator);
    if (administrator) {
        TreeDropReceiver.OnDropItems = [this](int id, const DraggedRows &items) { MoveGoodsToCategory(id, items); };
        TreeView->OnDragOver = [this](QDragMoveEvent *e) { return DragOverTree(e); };
        TreeView->OnDragDrop = [this](QDropEvent *e) { DragDropOnTree(e); };
    } else {
        // A clerk's tree takes no drops at all.
        TreeDropReceiver.OnDropItems = nullptr;
        TreeView->OnDragOver = nullptr;
        TreeView->OnDragDrop = nullptr;
    }
}

// Fills the dialog differently for three cases. Changing node 12 under node 3 gives parentId 3 and
// nodeId 12; changing root 3 gives 3 and 3; adding with node 12 selected gives parentId 12 and
// nodeId 0. Adding with nothing selected leaves the dialog's own initial parent in place.
void CategoryTreeEditing::runNodeDialog(bool update)
{
    TreeNode *selected = TreeView->selectedNode();
    if (update && !selected)
        return;
    TFTreeNodeEdit dialog(m_frame->frameWidget());
    dialog.setWindowTitle(dialog.baseCaption() +
                          (update ? QStringLiteral(" - Изменить") : QStringLiteral(" - Добавить")));
    dialog.sbYes->setText(update ? QStringLiteral("Изменить") : QStringLiteral("Добавить"));
    if (update) {
        if (TreeNode *parent = selected->parent()) {
            dialog.parentId = TTreeViewADO::nodeData(parent);
            dialog.edParent->setText(parent->text(0));
        } else {
            dialog.parentId = TTreeViewADO::nodeData(selected); // a root stays a root
        }
        dialog.nodeId = TTreeViewADO::nodeData(selected);
        dialog.edChild->setText(selected->text(0));
        dialog.message = Notify::TreeNodeUpdated;
    } else {
        if (selected) {
            dialog.parentId = TTreeViewADO::nodeData(selected);
            dialog.edParent->setText(selected->text(0));
        }
        dialog.nodeId = 0;
        dialog.message = Notify::TreeNodeAdded;
    }
    // The result is not read here. The dialog reports through the message code set above, so that
    // code must be in place before the modal loop starts.
    UserPrompt::runDialog(&dialog);
}

void CategoryTreeEditing::CreateNewNodeExecute()
{
    runNodeDialog(false);
}

void CategoryTreeEditing::UpdateNodeExecute()
{
    runNodeDialog(true);
}

// Receives the dialog's messages. Other codes are ignored, and a name of blanks only is dropped,
// so no node is saved without a visible caption. The name itself is passed on untrimmed.
void CategoryTreeEditing::nodeMessage(int code, int parentId, int nodeId, const QString &name)
{
    if (code != Notify::TreeNodeAdded && code != Notify::TreeNodeUpdated)
        return;
    if (name.trimmed().isEmpty())
        return;
    TreeView->SaveNode(parentId, nodeId, name);
}

// Checks in a fixed order: a node must be selected, its branch must hold no articles, and the user
// must confirm. The article count comes before the question, so nobody is asked to confirm a
// deletion that would be refused.
void CategoryTreeEditing::DeleteNodeExecute()
{
    TreeNode *selected = TreeView->selectedNode();
    if (!selected) {
        UserPrompt::information(QStringLiteral("Удалять нечего"));
        return;
    }
    const int id = TTreeViewADO::nodeData(selected);
    const QString node = QStringLiteral("\"") + selected->text(0) + QStringLiteral("\"");
    // Its articles would keep a link to a category that is gone, and no window would reach them.
    const int articles = articlesUnderCategory(m_command, *TreeView, id);
    if (articles > 0) {
        UserPrompt::information(QStringLiteral("Узел ") + node + QStringLiteral(" (ID=") + QString::number(id) +
                                QStringLiteral(") не удалён.\nВ нём и в его подкатегориях товаров: ") +
                                QString::number(articles) +
                                QStringLiteral(".\nПеренесите товары в другие категории (перетащите их из списка "
                                               "товаров на узел дерева), затем удалите узел."));
        return;
    }
    const QString question =
        QStringLiteral("Удалить узел ") + node + QStringLiteral("? (ID=") + QString::number(id) + u')';
    // Only an Ok answer deletes; any other result leaves the node as it is.
    if (UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::Ok | UserPrompt::No, UserPrompt::No) ==
        UserPrompt::Ok)
        TreeView->DeleteByID(id);
}

void CategoryTreeEditing::TreeTuningExecute()
{
    m_tuning->show();
    m_tuning->raise();
    m_tuning->activateWindow();
}

// Shows the selected category in the one goods list window. The window is created on first use,
// stored in the frame and reused after that; without a factory, or when the factory returns null,
// nothing happens.
void CategoryTreeEditing::ListOfGoodsExecute()
{
    TreeNode *node = TreeView->selectedNode();
    if (!node)
        return;
    if (!m_frame->GoodsListWindow) {
        if (!createGoodsListWindow)
            return;
        ChildWindow *window = createGoodsListWindow();
        if (!window)
            return;
        m_frame->GoodsListWindow = window;
        m_frame->addChildWindow(window);
    }
    ChildWindow *window = m_frame->GoodsListWindow;
    // ChildWindow says nothing about goods, so the interface is looked up at run time. A window
    // that lacks it is still activated, but its title stays and no category is loaded.
    auto *goods = dynamic_cast<CategoryGoodsWindow *>(window);
    // The path holds one parent level at most: a node "Filters" under "Engine" gives "Engine |
    // Filters", and a root gives its name alone.
    CurrentCategoryPath =
        node->parent() ? node->parent()->text(0) + QStringLiteral(" | ") + node->text(0) : node->text(0);
    if (goods)
        window->setWindowTitle(goods->baseCaption() + QStringLiteral(" - ") + CurrentCategoryPath);
    CurrentCategoryName = node->text(0);
    if (goods)
        goods->showCategory(TTreeViewADO::nodeData(node));
    m_frame->activateChildWindow(window);
    window->setFocus();
    m_frame->hideLogo();
}

// A drag is accepted only over a node; the empty area below the last one has no category to move
// to.
bool CategoryTreeEditing::DragOverTree(QDragMoveEvent *event) const
{
    return TreeView->itemAt(event->position().toPoint()) != nullptr;
}

void CategoryTreeEditing::DragDropOnTree(QDropEvent *event)
{
    dropRowsOnTree(event->source(), event->position().toPoint());
}

void CategoryTreeEditing::dropRowsOnTree(QObject *sourceObject, const QPoint &position)
{
    try {
        // Qt gives a null source for a drag from another application, and a widget that is no
        // DragRowSource fails the cast. Both end in the return below, as does a point with no
        // node.
        auto *source = dynamic_cast<DragRowSource *>(sourceObject);
        TreeNode *node = TreeView->itemAt(position);
        if (!source || !node || !TreeDropReceiver.hasReceiver())
            return;
        const DraggedRows rows = source->selectedDragRows();
        TreeDropReceiver.OnDropItems(TTreeViewADO::nodeData(node), rows);
    } catch (...) {
        // A failed drop leaves the database as the database left it and shows nothing.
    }
}

// Category 7 with rows 12 and 15 gives "SET id_category = 7 WHERE id_goods in (12,15)". Each link
// row of a listed article is changed. The list must not be empty, which the caller checks.
QString CategoryTreeEditing::moveGoodsStatement(int categoryId, const DraggedRows &items)
{
    QStringList ids;
    for (const DraggedRow &row : items)
        ids << QString::number(row.id);
    return QStringLiteral("UPDATE Товар_категория_товара  SET id_category = ") + QString::number(categoryId) +
           QStringLiteral(" WHERE id_goods in (") + ids.join(u',') + u')';
}

void CategoryTreeEditing::MoveGoodsToCategory(int categoryId, const DraggedRows &items)
{
    // No rows selected: nothing to move, and "in ()" would not even parse.
    if (items.isEmpty())
        return;
    {
        // The block limits the wait cursor to the update and the pause, so it is gone before
        // listeners are notified.
        WidgetWaitCursor wait(TreeView);
        m_command.setCommandText(moveGoodsStatement(categoryId, items));
        m_command.execute();
        pauseWithEvents(1500);
    }
    // Sent after the update has run, so a list that reads again on this message finds the moved
    // links. If execute() throws, this line is not reached.
    NotificationBus::send(Notify::GoodsMoved, categoryId);
    processPendingEvents();
    processPendingEvents();
}
