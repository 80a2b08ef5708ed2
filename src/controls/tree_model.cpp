/*
 * Serves a tree of TreeNode objects to Qt's item views: an index carries its node's pointer, and a
 * node's stored parent and row lead back to its index without a search. An unindexed root holds
 * the top-level nodes. Changes go through insertNodes and takeNodes, which announce them row by
 * row, or silently inside a WholeChange, whose reset covers them all. Stored rows must match list
 * positions after each change, since indexOf and parent rely on them.
 */
#include "tree_model.h"

#include "tree_node.h"
#include "tree_view_ado.h"

#include <algorithm>

TreeModel::TreeModel(TTreeViewADO *tree) : QAbstractItemModel(tree), m_tree(tree), m_root(new TreeRootNode(this)) {}

TreeModel::~TreeModel()
{
    delete m_root;
}

TreeNode *TreeModel::node(const QModelIndex &index) const
{
    // The model check comes before the cast: another model's internal pointer need not be a
    // TreeNode. Null also stands for the invalid index, so callers that mean the top level pick
    // m_root themselves.
    return index.isValid() && index.model() == this ? static_cast<TreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TreeModel::indexOf(const TreeNode *node) const
{
    // The root yields the invalid index, which Qt reads as the top level, so insertNodes and
    // takeNodes can pass any attached parent here.
    if (!node || node == m_root || !node->m_parent || node->model() != this)
        return {};
    return createIndex(node->m_row, 0, const_cast<TreeNode *>(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const TreeNode *level = parent.isValid() ? node(parent) : m_root;
    if (column != 0 || !level || row < 0 || row >= level->childCount())
        return {};
    return createIndex(row, 0, level->m_children.at(row));
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *n = node(child);
    if (!n || !n->m_parent || n->m_parent == m_root)
        return {};
    return createIndex(n->m_parent->m_row, 0, n->m_parent);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const TreeNode *level = parent.isValid() ? node(parent) : m_root;
    return level ? level->childCount() : 0;
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root->childCount() > 0;
    const TreeNode *n = node(parent);
    // The node's own answer, not its child count, decides on the expand button; a change of it is
    // reported through indicatorChanged.
    return n && parent.column() == 0 && n->showsIndicator();
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    const TreeNode *n = node(index);
    return n ? n->data(0, role) : QVariant();
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TreeNode *n = node(index);
    if (!n)
        return false;
    n->setData(0, role, value);
    return true;
}

QMap<int, QVariant> TreeModel::itemData(const QModelIndex &index) const
{
    const TreeNode *n = node(index);
    if (!n)
        return {};
    // The base class would query data() for each role below Qt::UserRole; here only the text is
    // handed out.
    return {{Qt::DisplayRole, n->text(0)}};
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled; // a drop beside the nodes
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemIsEditable;
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Emits no signals, so the caller must have announced the change. An empty parent needs row 0, as
// that branch ignores row when placing the nodes but still numbers from it. Two nodes put at row 1
// of three children take rows 1 and 2, and the old rows 1 and 2 become 3 and 4.
void TreeModel::insertQuietly(TreeNode *parent, int row, const QList<TreeNode *> &nodes)
{
    QList<TreeNode *> &children = parent->m_children;
    if (children.isEmpty()) {
        children = nodes; // a level read into an empty node shares the read's list
    } else {
        children.insert(row, nodes.size(), nullptr);
        std::copy(nodes.cbegin(), nodes.cend(), children.begin() + row);
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        TreeNode *n = nodes.at(i);
        n->m_parent = parent;
        n->m_row = int(row + i);
    }
    for (qsizetype i = row + nodes.size(); i < children.size(); ++i)
        children.at(i)->m_row = int(i);
}

QList<TreeNode *> TreeModel::takeQuietly(TreeNode *parent, int first, int count)
{
    QList<TreeNode *> &children = parent->m_children;
    QList<TreeNode *> taken = children.mid(first, count);
    children.remove(first, count);
    // Without a parent a taken node has no index any more. Nothing is deleted: the caller gets the
    // nodes.
    for (TreeNode *n : std::as_const(taken))
        n->m_parent = nullptr;
    for (qsizetype i = first; i < children.size(); ++i)
        children.at(i)->m_row = int(i);
    return taken;
}

void TreeModel::insertNodes(TreeNode *parent, int row, const QList<TreeNode *> &nodes)
{
    if (nodes.isEmpty())
        return;
    if (inWholeChange()) {
        insertQuietly(parent, row, nodes);
        return;
    }
    // Qt wants the last row inclusive: three nodes at row 2 are announced as 2 to 4.
    beginInsertRows(indexOf(parent), row, row + int(nodes.size()) - 1);
    insertQuietly(parent, row, nodes);
    endInsertRows();
}

QList<TreeNode *> TreeModel::takeNodes(TreeNode *parent, int first, int count)
{
    if (count <= 0)
        return {};
    if (inWholeChange())
        return takeQuietly(parent, first, count);
    beginRemoveRows(indexOf(parent), first, first + count - 1);
    QList<TreeNode *> taken = takeQuietly(parent, first, count);
    endRemoveRows();
    return taken;
}

void TreeModel::nodeChanged(TreeNode *node)
{
    if (inWholeChange())
        return;
    const QModelIndex index = indexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

void TreeModel::indicatorChanged(TreeNode *node)
{
    // The view keeps whether a node shows its expand button from its last layout.
    if (!inWholeChange() && indexOf(node).isValid())
        m_tree->scheduleDelayedItemsLayout();
}

TreeModel::WholeChange::WholeChange(TreeModel &model) : m_model(model)
{
    // Changes may nest: only the step from 0 to 1 begins the reset, and only the return to 0 ends
    // it.
    if (m_model.m_wholeChanges++ == 0)
        m_model.beginResetModel();
}

TreeModel::WholeChange::~WholeChange()
{
    if (--m_model.m_wholeChanges == 0)
        m_model.endResetModel();
}
