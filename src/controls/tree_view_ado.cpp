/*
 * Shows a table of parent-linked rows as a tree, reads each level when it is needed and writes
 * edits, moves and deletions back with SQL. Expanding a node runs onExpanded, CheckChildren and
 * ReadChildren, which ends in the window's handler or in LoadChildren and ReadNodes. Changes write
 * the table first and then adjust or read again the nodes concerned. The methods share one
 * command, so each sets its text before running it. m_expanding marks expansions and collapses
 * made by the code itself, and m_marked must be cleared before its node is deleted, which
 * deleteNode sees to.
 */
#include "tree_view_ado.h"

#include "core/command_guard.h"
#include "core/user_prompt.h"
#include "data/connection/db_connection.h"
#include "image_list.h"
#include "tree_model.h"
#include "tree_node.h"
#include "wait_cursor.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <exception>
#include <optional>
#include <utility>

namespace {
constexpr int IdRole = TreeNode::IdRole;
constexpr int StateRole = TreeNode::StateRole;
// Room for the 16 pixel state image and a gap of 2.
constexpr int StateWidth = 18;
} // namespace

// Paints the state image left of the node image and routes in-place edits through the control.
class TreeEditDelegate : public QStyledItemDelegate
{
public:
    explicit TreeEditDelegate(TTreeViewADO *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        const int state = index.data(StateRole).isValid() ? index.data(StateRole).toInt() : -1;
        // The space is reserved even when the node has no state image, so names stay aligned. With
        // a row at left 40, top 0 and height 20, the image goes to (40, 2) and the node itself
        // starts at 58.
        if (m_tree->m_images) {
            const QRect stateRect(opt.rect.left(), opt.rect.top() + (opt.rect.height() - 16) / 2, 16, 16);
            if (state >= 0)
                m_tree->m_images->icon(state).paint(painter, stateRect);
            opt.rect.setLeft(opt.rect.left() + StateWidth);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width must grow by the same amount paint() shifts the node, or long names would be
        // cut off.
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_tree->m_images)
            s.rwidth() += StateWidth;
        return s;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The old name is recorded before the editor exists, for editFinished to compare with.
        m_tree->editStarted(m_tree->itemFromIndex(index));
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        const QString text = line ? line->text() : QString();
        TreeNode *node = m_tree->itemFromIndex(index);
        bool wrote = false;
        try {
            // The database is written before the node: if the update throws, the node still shows
            // what the table holds.
            wrote = m_tree->editFinished(node, text);
        } catch (const std::exception &e) {
            UserPrompt::error(errorText(e));
            return; // the row was not written, so the node keeps its text
        }
        QStyledItemDelegate::setModelData(editor, model, index);
        // The signal goes out only when the control did not write the text itself, and after the
        // node has received it, so a listener reads the new name from the node.
        if (!wrote)
            emit m_tree->edited(node, node ? node->text(0) : QString());
    }

private:
    TTreeViewADO *m_tree;
};

TTreeViewADO::TTreeViewADO(QWidget *parent) : QTreeView(parent), m_model(new TreeModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new TreeEditDelegate(this));

    // These are the default drag handlers. The drag events call whatever these two members hold at
    // that time; with OnDragOver empty, every drag is refused.
    OnDragOver = [this](QDragMoveEvent *e) { return dragOverNode(e); };
    OnDragDrop = [this](QDropEvent *e) { dropNodeOnNode(e); };

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) { onExpanded(itemFromIndex(index)); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) { onCollapsed(itemFromIndex(index)); });
}

TTreeViewADO::~TTreeViewADO()
{
    // The nodes go before the view: it hears of none of them one by one.
    m_marked = nullptr;
    // The view lets go of the model before the model is deleted, so it holds no indexes into nodes
    // that are being destroyed.
    setModel(nullptr);
    delete m_model;
}

int TTreeViewADO::topLevelItemCount() const
{
    return m_model->root()->childCount();
}

TreeNode *TTreeViewADO::topLevelItem(int i) const
{
    return m_model->root()->child(i);
}

void TTreeViewADO::addTopLevelItem(TreeNode *node)
{
    m_model->root()->addChild(node);
}

TreeNode *TTreeViewADO::invisibleRootItem() const
{
    return m_model->root();
}

TreeNode *TTreeViewADO::currentItem() const
{
    return itemFromIndex(currentIndex());
}

void TTreeViewADO::setCurrentItem(TreeNode *node)
{
    setCurrentIndex(indexFromItem(node));
}

void TTreeViewADO::setCurrentItem(TreeNode *node, int column, QItemSelectionModel::SelectionFlags command)
{
    // For a node without an index, the invalid index is passed on, which leaves the tree with no
    // current node.
    selectionModel()->setCurrentIndex(indexFromItem(node, column), command);
}

QList<TreeNode *> TTreeViewADO::selectedItems() const
{
    QList<TreeNode *> nodes;
    // A node is listed once even if several of its indexes are selected.
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        if (TreeNode *node = itemFromIndex(index); node && !nodes.contains(node))
            nodes.append(node);
    return nodes;
}

TreeNode *TTreeViewADO::itemAt(const QPoint &point) const
{
    return itemFromIndex(indexAt(point));
}

QRect TTreeViewADO::visualItemRect(const TreeNode *node) const
{
    return visualRect(indexFromItem(node));
}

void TTreeViewADO::scrollToItem(const TreeNode *node, ScrollHint hint)
{
    scrollTo(indexFromItem(node), hint);
}

void TTreeViewADO::editItem(TreeNode *node, int column)
{
    edit(indexFromItem(node, column));
}

QModelIndex TTreeViewADO::indexFromItem(const TreeNode *node, int column) const
{
    return column == 0 ? m_model->indexOf(node) : QModelIndex();
}

TreeNode *TTreeViewADO::itemFromIndex(const QModelIndex &index) const
{
    return m_model->node(index);
}

void TTreeViewADO::clear()
{
    m_marked = nullptr;
    // The selection is emptied while its nodes still exist; after that the model goes into a whole
    // change, which lasts until the end of this method, past the deletion of the nodes.
    selectionModel()->clear();
    TreeModel::WholeChange whole(*m_model);
    qDeleteAll(m_model->root()->takeChildren());
}

void TTreeViewADO::setConnectionString(const QString &connectionString)
{
    m_command.setConnectionString(connectionString);
}

QString TTreeViewADO::connectionString() const
{
    return m_command.connectionString();
}

void TTreeViewADO::setActive(bool active)
{
    if (active) {
        // The flag is set after the read, so a read that throws does not mark the control as
        // active.
        LoadRootLevel();
        m_active = true;
        return;
    }
    m_marked = nullptr;
    clear();
    m_command.setCommandText(QString());
    m_rows.close();
    m_active = false;
}

void TTreeViewADO::setImages(const ImageList *images)
{
    // Only the pointer is kept: the list must live as long as the tree paints with it.
    m_images = images;
    viewport()->update();
}

void TTreeViewADO::setReadOnly(bool readOnly)
{
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

int TTreeViewADO::nodeData(const TreeNode *node)
{
    // Without a node the answer is 0, which ReadChildren passes on as the ID for the top level.
    return node ? node->data(0, IdRole).toInt() : 0;
}

TreeNode *TTreeViewADO::selectedNode() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

QString TTreeViewADO::tailClauses() const
{
    // Each clause starts with its own space, so it can follow any query text. With only
    // OrderByString set to Name the result is " ORDER BY Name;", and with neither set it is just
    // the semicolon.
    QString sql;
    if (!GroupByString.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + GroupByString + u' ';
    if (!OrderByString.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + OrderByString;
    return sql + u';';
}

QString TTreeViewADO::rootQuery() const
{
    const QString &T = TreeTableName, &I = sqlID, &P = sqlParentID;
    // A root row is its own parent, which is how the WHERE clause finds it, and the subquery
    // therefore counts the row itself. A root with ID 1 and two children counts 3 rows with parent
    // 1, and 3 - 1 = 2 is its number of children.
    return QStringLiteral("SELECT *,(SELECT COUNT(*)-1 FROM ") + T + QStringLiteral(" kt WHERE k.") + I +
           QStringLiteral(" = kt.") + P + QStringLiteral(") AS Children") + QStringLiteral(" FROM ") + T +
           QStringLiteral(" k WHERE ") + I + QStringLiteral(" = ") + P + tailClauses();
}

QString TTreeViewADO::childQuery(int nodeId) const
{
    const QString &T = TreeTableName, &I = sqlID, &P = sqlParentID;
    const QString N = QString::number(nodeId);
    // The row N is left out, since a root names itself as parent and would otherwise appear below
    // itself. The rows found here have another row as parent, so their count needs no correction
    // by one.
    return QStringLiteral("SELECT *,(SELECT COUNT(*) FROM ") + T + QStringLiteral(" kt WHERE k.") + I +
           QStringLiteral(" = kt.") + P + QStringLiteral(") AS Children") + QStringLiteral(" FROM ") + T +
           QStringLiteral(" k WHERE ") + P + QStringLiteral(" = ") + N + QStringLiteral(" AND ") + I +
           QStringLiteral(" <> ") + N + tailClauses();
}

void TTreeViewADO::setNodeImage(TreeNode *node, int image)
{
    if (!node)
        return;
    // The node takes its icon from the list when it is painted.
    node->setData(0, TreeNode::ImageRole, image);
}

void TTreeViewADO::setStateImage(TreeNode *node, int image)
{
    if (node)
        node->setData(0, StateRole, image);
}

void TTreeViewADO::LoadRootLevel()
{
    ReadNodes(true, rootQuery(), nullptr);
}

bool TTreeViewADO::childrenRead(const TreeNode *node)
{
    // A node without children counts as unread, even if an earlier read found none; the callers
    // then read it again.
    if (!node || node->childCount() == 0)
        return false;
    return !node->childrenStale();
}

int TTreeViewADO::reusableNodes(TreeNode *parent) const
{
    // While a node is edited in place the nodes are made anew, which closes the editor as before.
    if (state() == EditingState)
        return 0;
    return parent ? parent->childCount() : topLevelItemCount();
}

void TTreeViewADO::takeOverNode(TreeNode *node, const QString &text, int id, bool hasChildren, bool close)
{
    node->takeRow(text, id);
    node->setChildIndicatorPolicy(hasChildren ? TreeNode::ShowIndicator : TreeNode::DontShowIndicatorWhenChildless);
    // Closed, as a new node is; the icon handler hears nothing, as the user closed nothing.
    if (close && (node->childCount() > 0 || node->mayBeExpanded()) && node->isExpanded()) {
        // With the flag set, onCollapsed skips ShowClosed. The old value is put back and not
        // simply false, since this may run inside an expansion that has set the flag itself.
        const bool expanding = std::exchange(m_expanding, true);
        node->setExpanded(false);
        m_expanding = expanding;
    }
    node->setMayBeExpanded(false);
    if (node->childCount() == 0)
        return;
    if (hasChildren) {
        // Its children are read again, in place, when it is next expanded.
        node->setChildrenStale(true);
        return;
    }
    // The row has no children any more. Taking them all first tells the view of one removal; the
    // detached nodes are then deleted quietly.
    const auto children = node->takeChildren();
    for (TreeNode *child : children)
        deleteNode(child);
}

// Reads the rows of a query into one level: parent's children, or the top level without a parent.
// The first rows reuse the old nodes, further rows become new nodes, and old nodes left over are
// deleted. With 5 old nodes and 3 rows, rows 0 to 2 are taken over and nodes 4 and 3 are deleted;
// with 7 rows, 5 are taken over and 2 are new.
void TTreeViewADO::ReadNodes(bool clearAll, const QString &sql, TreeNode *parent)
{
    SqlWaitCursor wait;
    m_command.setCommandText(sql);
    // The query is opened before this method touches a node, so an exception here leaves the nodes
    // as they were.
    m_command.open(m_rows);
    // A read again takes over the nodes of the previous one in place, in order: making and
    // deleting thousands of nodes cost more than reading their rows.
    int reusable = 0;
    // A read of the whole tree is told to the view once, at its end: the view shows a new tree,
    // every node closed, none selected or current, from the top.
    std::optional<TreeModel::WholeChange> whole;
    if (clearAll) {
        m_marked = nullptr;
        // This is asked before the whole change begins. While a name is being edited it gives 0,
        // and the old tree is then cleared instead of reused.
        reusable = reusableNodes(nullptr);
        whole.emplace(*m_model);
        if (reusable == 0)
            clear();
    } else if (parent && parent->childCount() > 0 && !childrenRead(parent)) {
        reusable = reusableNodes(parent);
        // The whole tree is laid out again once, not once for each node taken over or closed.
        if (reusable > 0)
            scheduleDelayedItemsLayout();
    }
    TreeNode *level = parent ? parent : invisibleRootItem();
    QList<TreeNode *> nodes;
    int row = 0;
    try {
        if (!m_rows.eof()) {
            // The fields are found once; every row is read by position.
            const int name = m_rows.fieldPosition(sqlName);
            const int id = m_rows.fieldPosition(sqlID);
            const int children = m_rows.fieldPosition(QStringLiteral("Children"));
            for (; !m_rows.eof(); m_rows.next(), ++row) {
                const QString text = m_rows.field(name).asString();
                const int nodeId = m_rows.field(id).asInteger();
                const bool hasChildren = m_rows.field(children).asInteger() > 0;
                if (row < reusable) {
                    // In a whole change the view forgets its open nodes anyway, so closing them
                    // one by one is left out.
                    takeOverNode(level->child(row), text, nodeId, hasChildren, !whole);
                    continue;
                }
                auto *node = new TreeNode(text, nodeId);
                // A new node already hides the expand button while it has no children.
                if (hasChildren)
                    node->setChildIndicatorPolicy(TreeNode::ShowIndicator);
                nodes.append(node);
            }
        }
    } catch (...) {
        // The new nodes are not in the tree yet and this list is their only owner. Nodes already
        // taken over keep their new rows.
        qDeleteAll(nodes);
        throw;
    }
    m_rows.close();
    // Nodes of the previous read beyond the rows of this one go.
    for (int i = reusable - 1; i >= row; --i)
        deleteNode(level->child(i));
    // The new nodes of the level are told to the view at once.
    m_model->insertNodes(level, level->childCount(), nodes);
    if (parent) {
        // The true number of children is known now: the button stays only if rows came. The stale
        // mark goes only after a complete read, so an interrupted one is repeated at the next
        // expansion.
        parent->setChildIndicatorPolicy(TreeNode::DontShowIndicatorWhenChildless);
        parent->setChildrenStale(false);
    }
    if (whole) {
        // The view must have received the new tree before its scroll bars are put to the start.
        whole.reset();
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
}

// Reads a node's children again, whatever it holds now, and puts it back to the closed image.
// Nodes below it may be replaced, so callers must not keep pointers to them across this call; they
// look nodes up by ID again.
void TTreeViewADO::LoadChildren(TreeNode *node)
{
    if (!node)
        return;
    // Children kept from an earlier read are taken over by this one; read ones go.
    if (childrenRead(node) || reusableNodes(node) == 0) {
        const auto children = node->takeChildren();
        for (TreeNode *child : children)
            deleteNode(child);
    }
    node->setChildIndicatorPolicy(TreeNode::DontShowIndicatorWhenChildless);
    // During an expansion this is undone by ShowOpened, which onExpanded calls after the read if
    // DoIconChanging is set.
    setNodeImage(node, 0);
    ReadNodes(false, childQuery(nodeData(node)), node);
}

void TTreeViewADO::ShowOpened(TreeNode *node, TMTreeEvent event)
{
    // The image is set before the handler is called, so a handler can still choose another one for
    // the node.
    setNodeImage(node, 1);
    if (IconActionHandler)
        IconActionHandler(node, taOpened, event);
}

void TTreeViewADO::ShowClosed(TreeNode *node, TMTreeEvent event)
{
    setNodeImage(node, 0);
    if (IconActionHandler)
        IconActionHandler(node, taClosed, event);
}

// Makes sure a level is there before it is shown; no node stands for the top level. With
// ReadEveryTime the old children go first, so the test below finds none and each call reads again.
void TTreeViewADO::CheckChildren(TreeNode *node)
{
    if (ReadEveryTime)
        ClearChildren(node);
    const bool hasNone = node ? !childrenRead(node) : topLevelItemCount() == 0;
    if (hasNone)
        ReadChildren(node);
}

void TTreeViewADO::ClearChildren(TreeNode *node)
{
    if (!node)
        return;
    // During an expansion the node must stay open, as the user has just opened it.
    if (!m_expanding)
        node->setExpanded(false);
    // Going from the last child down keeps the remaining positions valid.
    for (int i = node->childCount() - 1; i >= 0; --i)
        deleteNode(node->takeChild(i));
}

void TTreeViewADO::ReadChildren(TreeNode *node)
{
    // Errors of LoadChildren pass through to the caller, where onExpanded catches them with
    // runGuarded; errors of the window's handler are shown here and go no further.
    if (!OnChildrenNeeded) {
        LoadChildren(node);
        return;
    }
    // The window's handler adds the children itself: those of an earlier read go first.
    if (node && !childrenRead(node)) {
        const auto children = node->takeChildren();
        for (TreeNode *child : children)
            deleteNode(child);
    }
    {
        SqlWaitCursor wait;
        try {
            OnChildrenNeeded(node, nodeData(node));
        } catch (const std::exception &e) {
            UserPrompt::message(QString(), errorText(e));
        }
    }
    if (node) {
        // The handler added nothing, so the expand button goes, even if the node was thought to
        // have children.
        if (node->childCount() == 0)
            node->setChildIndicatorPolicy(TreeNode::DontShowIndicator);
        // This part serves calls from outside an expansion: the node is opened here, and the flag
        // keeps onExpanded from starting a second read. Inside onExpanded the node is already open
        // and the image is set there.
        if (!ReadEveryTime && !m_expanding) {
            m_expanding = true;
            node->setExpanded(true);
            m_expanding = false;
            if (DoIconChanging && node->isExpanded())
                ShowOpened(node, teExpand);
        }
    }
}

void TTreeViewADO::onExpanded(TreeNode *node)
{
    // Noted before the guard below, so that expansions made by the code count too: takeOverNode
    // relies on this mark to find open leaves.
    if (node)
        node->setMayBeExpanded(true);
    if (m_expanding)
        return;
    m_expanding = true;
    // The flag is cleared on the line after this, which is reached on failure too because
    // runGuarded reports an error as a result. After a failed read the button and image stay as
    // they are.
    const bool read = runGuarded([this, node] { CheckChildren(node); });
    m_expanding = false;
    if (!read)
        return;
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(TreeNode::DontShowIndicator);
    if (DoIconChanging)
        ShowOpened(node, teExpand);
}

void TTreeViewADO::onCollapsed(TreeNode *node)
{
    // Collapses made by the code under m_expanding neither change the image nor reach the icon
    // handler.
    if (DoIconChanging && !m_expanding)
        ShowClosed(node, teCollapse);
}

TreeNode *TTreeViewADO::FindNodeByID(int id) const
{
    // Depth first, as the tree shows its nodes; children kept from an earlier read may no longer
    // be the rows they were, so they are not searched.
    QList<TreeNode *> pending;
    // The list is used as a stack, so nodes are pushed last to first. With top nodes A and B and a
    // child A1 of A, the order visited is A, A1, B.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        pending.append(topLevelItem(i));
    while (!pending.isEmpty()) {
        TreeNode *node = pending.takeLast();
        if (nodeData(node) == id)
            return node;
        if (childrenRead(node))
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.append(node->child(i));
    }
    // None is also the answer for a row that exists in the table but whose level has not been
    // read.
    return nullptr;
}

bool TTreeViewADO::DeleteRecords(int id)
{
    const QString sid = QString::number(id);
    // The node and its children go together: no child is left under a parent that is gone.
    DbTransaction transaction(m_command.connection());
    m_command.setCommandText(QStringLiteral("DELETE FROM ") + TreeTableName + QStringLiteral(" WHERE ") + sqlID +
                             QStringLiteral(" = ") + sid + u';');
    m_command.execute();
    m_command.setCommandText(QStringLiteral("DELETE FROM ") + TreeTableName + QStringLiteral(" WHERE ") + sqlParentID +
                             QStringLiteral(" = ") + sid + u';');
    m_command.execute();
    // Reached only when both statements ran; an exception from either one leaves the transaction
    // uncommitted.
    transaction.commit();
    return true;
}

void TTreeViewADO::deleteNode(TreeNode *node)
{
    if (!node)
        return;
    // Forget the marked node if it goes with this subtree.
    for (TreeNode *p = m_marked; p; p = p->parent())
        if (p == node) {
            m_marked = nullptr;
            break;
        }
    delete node;
}

void TTreeViewADO::RemoveNode(int id)
{
    TreeNode *node = FindNodeByID(id);
    if (!node)
        return;
    // The parent must be fetched before the node is deleted. A top-level node has none, and then
    // no level is read again.
    TreeNode *parent = node->parent();
    deleteNode(node);
    // The siblings are read again: LoadChildren drops the parent's nodes and resets its image first.
    if (parent)
        LoadChildren(parent);
}

void TTreeViewADO::DeleteByID(int id)
{
    // The rows go first: if that throws, the tree keeps its nodes.
    if (DeleteRecords(id))
        RemoveNode(id);
}

void TTreeViewADO::DeleteByNode(TreeNode *node)
{
    if (node)
        DeleteByID(nodeData(node));
}

void TTreeViewADO::SaveNode(int parentId, int nodeId, const QString &text)
{
    const int id = WriteNode(parentId, nodeId, text);
    if (id > 0)
        ShowSavedNode(parentId, nodeId, text, id);
}

// The sign of nodeId picks the action: a negative one writes nothing and gives 0, a positive one
// updates that row, and 0 inserts a new one. The result is the ID of the row written, and SaveNode
// shows nothing for 0.
int TTreeViewADO::WriteNode(int parentId, int nodeId, const QString &text)
{
    if (nodeId < 0)
        return 0;
    if (nodeId > 0) {
        UpdateRecord(nodeId, parentId, text);
        return nodeId;
    }
    // The generated key of this very insert: reading it back by parent and name would give the
    // first of several siblings of the same name. A root refers to itself: the insert and that
    // correction go in together, so no root is left with parent 0.
    DbTransaction transaction(m_command.connection());
    m_command.setCommandText(QStringLiteral("INSERT INTO ") + TreeTableName + QStringLiteral(" (") + sqlParentID +
                             QStringLiteral(", ") + sqlName + QStringLiteral(") VALUES (?, ?);"));
    m_command.addParameter(parentId);
    m_command.addParameter(text);
    m_command.execute();
    // The key is fetched before the command is used for the next statement. A new root with key 7
    // goes in with parent 0 and is then given parent 7, the form in which rootQuery finds it.
    const int newId = int(m_command.lastInsertId());
    m_command.setCommandText(QStringLiteral("UPDATE ") + TreeTableName + QStringLiteral(" SET ") + sqlParentID +
                             QStringLiteral(" = ") + sqlID + QStringLiteral(" WHERE ") + sqlParentID +
                             QStringLiteral("=0;"));
    m_command.execute();
    transaction.commit();
    return newId;
}

bool TTreeViewADO::UpdateRecord(int nodeId, int parentId, const QString &text)
{
    m_command.setCommandText(QStringLiteral("UPDATE ") + TreeTableName + QStringLiteral(" SET ") + sqlName +
                             QStringLiteral(" = ?, ") + sqlParentID + QStringLiteral(" = ? WHERE ") + sqlID +
                             QStringLiteral(" = ?;"));
    // The parameters are bound by position and must follow the question marks: name, parent, ID.
    m_command.addParameter(text);
    m_command.addParameter(parentId);
    m_command.addParameter(nodeId);
    m_command.execute();
    return true;
}

void TTreeViewADO::ShowSavedNode(int parentId, int nodeId, const QString &text, int newId)
{
    if (nodeId > 0) {
        // A renamed node is changed in place and keeps its children and its open state. If it is
        // not in the tree, the code below shows it like a new one.
        if (TreeNode *node = FindNodeByID(nodeId)) {
            node->setText(0, text);
            return;
        }
    }
    TreeNode *parent = parentId > 0 ? FindNodeByID(parentId) : nullptr;
    // A parent whose children were never read gets them all, the new one among them.
    if (parent && !childrenRead(parent)) {
        // This read can already bring the new row, and adding a node as well would show it twice.
        LoadChildren(parent);
        if (FindNodeByID(newId))
            return;
    }
    auto *node = new TreeNode(text, newId);
    node->setChildIndicatorPolicy(TreeNode::DontShowIndicatorWhenChildless);
    // Under a parent already read, the node goes to the end, whatever OrderByString says, until
    // that level is read again.
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
}

void TTreeViewADO::MoveNode(int targetId, TreeNode *node)
{
    if (!node)
        return;
    const int nodeId = nodeData(node);
    // A node dropped on itself or below itself would leave a cycle that reaches no root.
    for (TreeNode *t = FindNodeByID(targetId); t; t = t->parent())
        if (t == node)
            return;
    m_command.setCommandText(QStringLiteral("UPDATE ") + TreeTableName + QStringLiteral(" SET ") + sqlParentID +
                             QStringLiteral(" = ") + QString::number(targetId) + QStringLiteral(" WHERE ") + sqlID +
                             QStringLiteral(" = ") + QString::number(nodeId) + u';');
    m_command.execute();
    // The old parent is kept as an ID because reading the target again can replace its node. When
    // C moves from B up to B's parent A, LoadChildren on A makes B anew, and the old pointer would
    // be dangling.
    const int parentId = node->parent() ? nodeData(node->parent()) : 0;
    const bool hadParent = node->parent() != nullptr;
    deleteNode(node);
    if (TreeNode *target = FindNodeByID(targetId))
        LoadChildren(target);
    // A moved top-level node leaves no parent whose children need reading.
    if (hadParent)
        if (TreeNode *parent = FindNodeByID(parentId))
            LoadChildren(parent);
}

void TTreeViewADO::editStarted(TreeNode *node)
{
    // Kept so that an edit which ends with the same text writes nothing to the table.
    m_editStartText = node ? node->text(0) : QString();
}

bool TTreeViewADO::editFinished(TreeNode *, const QString &text)
{
    if (text.isEmpty() || text == m_editStartText || !m_marked)
        return false;
    m_command.setCommandText(QStringLiteral("UPDATE ") + TreeTableName + QStringLiteral(" SET ") + sqlName +
                             QStringLiteral(" = ? WHERE ") + sqlID + QStringLiteral(" = ?;"));
    m_command.addParameter(text);
    m_command.addParameter(nodeData(m_marked));
    m_command.execute();
    return true;
}

void TTreeViewADO::mousePressEvent(QMouseEvent *event)
{
    // The old mark is removed before the base class handles the press, while m_marked still points
    // to a living node; the press may open a node and replace others.
    if (m_marked)
        setStateImage(m_marked, -1);
    QTreeView::mousePressEvent(event);
    if (DoSelectionOnMouseDown) {
        // The node is looked up after the base class has run, so it is one that still exists.
        TreeNode *under = itemAt(event->position().toPoint());
        if (under) {
            setCurrentItem(under);
        } else {
            clearSelection();
            setCurrentItem(nullptr);
        }
    }
    TreeNode *selected = selectedNode();
    if (selected)
        setStateImage(selected, 4);
    // The mark follows the selection, not the mouse: without a selected node it is empty.
    m_marked = selected;
    viewport()->update();
}

void TTreeViewADO::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

void TTreeViewADO::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu asked for by key has no useful mouse position, so it opens at the current node.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        popupAtFocusedNode();
        return;
    }
    if (m_popup)
        m_popup->popup(event->globalPos());
}

TreeNode *TTreeViewADO::selectFocusedNode()
{
    TreeNode *node = currentItem();
    // The current node and the selected one can differ. They are made the same here, so that a
    // menu or Enter acts on the node that selectedNode() returns.
    if (node && !node->isSelected())
        setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
    return node;
}

void TTreeViewADO::popupAtFocusedNode()
{
    TreeNode *node = selectFocusedNode();
    if (!m_popup)
        return;
    QPoint at = viewport()->rect().topLeft();
    if (node) {
        // Scrolling comes first, because it moves the rectangle that is read on the next line.
        // Without a current node the menu opens at the top left corner.
        scrollToItem(node);
        at = visualItemRect(node).bottomLeft();
    }
    m_popup->popup(viewport()->mapToGlobal(at));
}

void TTreeViewADO::keyPressEvent(QKeyEvent *event)
{
    const bool menuKey =
        event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (menuKey) {
        popupAtFocusedNode();
        event->accept();
        return;
    }
    // While a name is edited, Enter is left to the base class and does not count as entering the
    // node. It also goes there when there is no current node.
    if (enter && state() != EditingState) {
        if (TreeNode *node = selectFocusedNode()) {
            emit nodeEntered(node);
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TTreeViewADO::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag enter event is also a drag move event, so one handler decides for both.
    if (OnDragOver && OnDragOver(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTreeViewADO::dragMoveEvent(QDragMoveEvent *event)
{
    if (OnDragOver && OnDragOver(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTreeViewADO::dropEvent(QDropEvent *event)
{
    // An error in the handler is kept inside runGuarded, so the two lines below still answer the
    // drop.
    if (OnDragDrop)
        runGuarded([this, event] { OnDragDrop(event); });
    event->setDropAction(Qt::IgnoreAction); // the rows move in the database, not in the source
    event->accept();
}

bool TTreeViewADO::dragOverNode(QDragMoveEvent *event)
{
    // Only a drag from a tree view of this program is taken: the source of a drag from another
    // program is null. Empty space below the nodes is no target.
    return qobject_cast<QTreeView *>(event->source()) && itemAt(event->position().toPoint());
}

void TTreeViewADO::dropNodeOnNode(QDropEvent *event)
{
    auto *source = qobject_cast<TTreeViewADO *>(event->source());
    TreeNode *target = itemAt(event->position().toPoint());
    if (!source || !target)
        return;
    // The dragged node is taken to be the one selected in the source; if none is selected,
    // MoveNode does nothing.
    MoveNode(nodeData(target), source->selectedNode());
}
