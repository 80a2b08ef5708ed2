/*
 * Holds one node of the category tree and turns each edit of it into a call on the tree's model. A
 * node stores no pointer to its model: it climbs its parents to the root, so the same methods work
 * in a tree and outside one. Changes of fields end in changed(), while changes of children go to
 * the model's insertNodes and takeNodes, or to their quiet twins when there is no model. What the
 * view knows, such as open or selected, is asked of the view each time and not kept here. A parent
 * owns its children; a taken child belongs to the caller.
 */
#include "tree_node.h"

#include "image_list.h"
#include "tree_model.h"
#include "tree_view_ado.h"

#include <utility>

TreeNode::TreeNode(const QString &text, int id) : m_text(text), m_id(id) {}

TreeNode::~TreeNode()
{
    // Leaving the parent goes through removeChild and takeChild, so the model is told while this
    // node's fields and children still exist.
    if (m_parent)
        m_parent->removeChild(this);
    // The subtree left the view with this node: its nodes go without a word each.
    for (TreeNode *child : std::as_const(m_children)) {
        // Without this the child's own destructor would call removeChild on this node and change
        // m_children in the middle of the loop.
        child->m_parent = nullptr;
        delete child;
    }
}

TreeModel *TreeNode::model() const
{
    const TreeNode *node = this;
    // The climb costs one step per level. A detached subtree ends at a plain node without
    // m_isRoot, which gives no model.
    while (node->m_parent)
        node = node->m_parent;
    // The cast holds because only the TreeRootNode constructor sets m_isRoot.
    return node->m_isRoot ? static_cast<const TreeRootNode *>(node)->treeModel() : nullptr;
}

TTreeViewADO *TreeNode::treeWidget() const
{
    const TreeModel *m = model();
    return m ? m->tree() : nullptr;
}

void TreeNode::changed()
{
    if (TreeModel *m = model())
        m->nodeChanged(this);
}

void TreeNode::setText(int column, const QString &text)
{
    // An equal text ends here, so setting the same name again causes no repaint.
    if (column != 0 || text == m_text)
        return;
    m_text = text;
    changed();
}

QVariant TreeNode::data(int column, int role) const
{
    if (column != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text;
    case IdRole:
        return m_id;
    case StateRole:
        return int(m_state);
    case ImageRole:
        return int(m_image);
    case Qt::DecorationRole:
        // Without a tree or an image list there is no icon, and the role answers with an empty
        // value.
        if (const ImageList *images = treeImages(this))
            return images->icon(m_image);
        return {};
    default:
        return {};
    }
}

void TreeNode::setData(int column, int role, const QVariant &value)
{
    if (column != 0)
        return;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        setText(0, value.toString());
        return;
    case IdRole:
        // As in the cases below, an unchanged value returns before changed(), so the view is not
        // told of it.
        if (m_id == value.toInt())
            return;
        m_id = value.toInt();
        break;
    case StateRole:
        if (m_state == value.toInt())
            return;
        m_state = qint16(value.toInt());
        break;
    case ImageRole:
        if (m_image == value.toInt())
            return;
        m_image = qint16(value.toInt());
        break;
    default:
        return;
    }
    changed(); // a view repaints the node; nothing is sent while the node is in none
}

TreeNode *TreeNode::parent() const
{
    // The invisible root is hidden from callers: a top-level node answers none, which lets loops
    // over parent() end there.
    return m_parent && !m_parent->m_isRoot ? m_parent : nullptr;
}

int TreeNode::indexOfChild(const TreeNode *child) const
{
    // The stored row answers without a search; a child of another parent gives -1.
    return child && child->m_parent == this ? child->m_row : -1;
}

void TreeNode::addChild(TreeNode *child)
{
    addChildren({child});
}

void TreeNode::addChildren(const QList<TreeNode *> &children)
{
    QList<TreeNode *> orphans;
    orphans.reserve(children.size());
    // A node already in a tree, or this node's own root, stays where it is.
    for (TreeNode *child : children)
        if (child && !child->m_parent && !child->m_isRoot && child != this)
            orphans.append(child);
    if (orphans.isEmpty())
        return;
    // The whole list goes in one call, so the view hears of one insertion and not one per child.
    if (TreeModel *m = model())
        m->insertNodes(this, childCount(), orphans);
    else
        TreeModel::insertQuietly(this, childCount(), orphans);
}

TreeNode *TreeNode::takeChild(int i)
{
    if (i < 0 || i >= childCount())
        return nullptr;
    if (TreeModel *m = model())
        return m->takeNodes(this, i, 1).constFirst();
    return TreeModel::takeQuietly(this, i, 1).constFirst();
}

QList<TreeNode *> TreeNode::takeChildren()
{
    if (m_children.isEmpty())
        return {};
    if (TreeModel *m = model())
        return m->takeNodes(this, 0, childCount());
    return TreeModel::takeQuietly(this, 0, childCount());
}

void TreeNode::removeChild(TreeNode *child)
{
    // A node that is not a child here gives index -1, which takeChild turns into no change.
    takeChild(indexOfChild(child));
}

bool TreeNode::showsIndicator() const
{
    switch (m_policy) {
    case ShowIndicator:
        return true;
    case DontShowIndicator:
        return false;
    case DontShowIndicatorWhenChildless:
        break;
    }
    return !m_children.isEmpty();
}

void TreeNode::setChildIndicatorPolicy(ChildIndicatorPolicy policy)
{
    if (policy == m_policy)
        return;
    // The visible result is compared, not the policy: going from ShowIndicator to
    // DontShowIndicatorWhenChildless on a node with children changes nothing on screen, so nothing
    // is sent.
    const bool showed = showsIndicator();
    m_policy = policy;
    if (showsIndicator() != showed)
        if (TreeModel *m = model())
            m->indicatorChanged(this);
}

bool TreeNode::isExpanded() const
{
    const TTreeViewADO *tree = treeWidget();
    return tree && tree->isExpanded(tree->indexFromItem(this));
}

void TreeNode::setExpanded(bool expanded)
{
    if (TTreeViewADO *tree = treeWidget())
        tree->setExpanded(tree->indexFromItem(this), expanded);
}

bool TreeNode::isSelected() const
{
    const TTreeViewADO *tree = treeWidget();
    return tree && tree->selectionModel() && tree->selectionModel()->isSelected(tree->indexFromItem(this));
}

void TreeNode::takeRow(const QString &text, int id)
{
    // All four fields must match those of a fresh node; a row read again unchanged then costs no
    // repaint.
    if (text == m_text && id == m_id && m_image == 0 && m_state == -1)
        return;
    m_text = text;
    m_id = id;
    m_image = 0;
    m_state = -1;
    changed();
}

const ImageList *treeImages(const TreeNode *node)
{
    const TTreeViewADO *tree = node ? node->treeWidget() : nullptr;
    return tree ? tree->images() : nullptr;
}
