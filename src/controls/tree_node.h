#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class ImageList;
class TreeModel;
class TTreeViewADO;

// A node of the category tree: its name, its row's ID, its node image and its state image, its
// children and whether they are the current ones. A plain object: thousands of them cost what
// their fields cost, and a read makes them in one pass. In a tree, every change of the node goes
// through the tree's model, so the view hears of it; a node outside one changes quietly.
class TreeNode
{
public:
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int StateRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;
    // Whether the node shows an expand button: always, never, or while it has children.
    enum ChildIndicatorPolicy : quint8 { ShowIndicator, DontShowIndicator, DontShowIndicatorWhenChildless };

    TreeNode(const QString &text, int id);
    // Leaves its parent first; its children go with it.
    ~TreeNode();
    TreeNode(const TreeNode &) = delete;
    TreeNode &operator=(const TreeNode &) = delete;

    QString text(int column = 0) const { return column == 0 ? m_text : QString(); }
    void setText(int column, const QString &text);
    QVariant data(int column, int role) const;
    void setData(int column, int role, const QVariant &value);

    // The parent node, or none for a top-level node.
    TreeNode *parent() const;
    TreeNode *child(int i) const { return i >= 0 && i < m_children.size() ? m_children.at(i) : nullptr; }
    int childCount() const { return int(m_children.size()); }
    int indexOfChild(const TreeNode *child) const;
    void addChild(TreeNode *child);
    void addChildren(const QList<TreeNode *> &children);
    TreeNode *takeChild(int i);
    QList<TreeNode *> takeChildren();
    void removeChild(TreeNode *child);

    ChildIndicatorPolicy childIndicatorPolicy() const { return m_policy; }
    void setChildIndicatorPolicy(ChildIndicatorPolicy policy);
    // Whether the view shows an expand button for the node.
    bool showsIndicator() const;

    // What the tree's view shows of the node; a node outside a tree is closed and not selected.
    bool isExpanded() const;
    void setExpanded(bool expanded);
    bool isSelected() const;
    // The tree the node is in, or none.
    TTreeViewADO *treeWidget() const;

    // Takes over the row of a new read in place: its name and ID, the closed image and no state
    // image, as a new node would have them; a view hears of it only when something changed.
    void takeRow(const QString &text, int id);
    // Children kept from an earlier read: the node reads them again when it is next expanded.
    bool childrenStale() const { return m_childrenStale; }
    void setChildrenStale(bool stale) { m_childrenStale = stale; }
    // The view told of an expansion of the node since a read last took it over: a leaf too may
    // be open, and only such a one is asked.
    bool mayBeExpanded() const { return m_mayBeExpanded; }
    void setMayBeExpanded(bool may) { m_mayBeExpanded = may; }

private:
    friend class TreeModel;
    // The model of the tree the node is in, found through the root: only the root holds it.
    TreeModel *model() const;
    friend class TreeRootNode;
    void changed();

    QString m_text;
    TreeNode *m_parent = nullptr;
    QList<TreeNode *> m_children;
    int m_id;
    int m_row = 0; // the node's place among its parent's children
    qint16 m_image = 0;
    qint16 m_state = -1;
    ChildIndicatorPolicy m_policy = DontShowIndicatorWhenChildless;
    bool m_childrenStale = false;
    bool m_mayBeExpanded = false;
    bool m_isRoot = false;
};

// The invisible node above the top level of a tree: it knows the tree's model, for its nodes
// to tell it of their changes.
class TreeRootNode : public TreeNode
{
public:
    explicit TreeRootNode(TreeModel *model) : TreeNode(QString(), 0), m_treeModel(model) { m_isRoot = true; }
    TreeModel *treeModel() const { return m_treeModel; }

private:
    TreeModel *m_treeModel;
};

// The image list of the tree a node is in, or none.
const ImageList *treeImages(const TreeNode *node);
