#pragma once

#include "tree_node.h"

#include <QAbstractItemModel>
#include <QList>

class TTreeViewADO;

// The model of the category tree over its plain nodes: an index points at its node, and the view
// hears once of each change of a level (rows inserted or removed together), or once of a change
// of the whole tree.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TreeModel(TTreeViewADO *tree);
    ~TreeModel() override;

    TTreeViewADO *tree() const { return m_tree; }
    // The invisible node above the top level.
    TreeNode *root() const { return m_root; }
    TreeNode *node(const QModelIndex &index) const;
    // The index of a node of this model; none for the root, a node of another model or none.
    QModelIndex indexOf(const TreeNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    using QObject::parent;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // What a drag of a node carries: its name.
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;

    // The changes of the nodes, each told to the view.
    void insertNodes(TreeNode *parent, int row, const QList<TreeNode *> &nodes);
    QList<TreeNode *> takeNodes(TreeNode *parent, int first, int count);
    void nodeChanged(TreeNode *node);
    void indicatorChanged(TreeNode *node);
    // The same without a word to anyone, for nodes outside a model and for a whole change.
    static void insertQuietly(TreeNode *parent, int row, const QList<TreeNode *> &nodes);
    static QList<TreeNode *> takeQuietly(TreeNode *parent, int first, int count);

    // While one lives, the nodes change without a word each, and the view hears of a new tree at
    // its end: it forgets its open nodes, its selection and its current node, as a new tree has none.
    class WholeChange
    {
    public:
        explicit WholeChange(TreeModel &model);
        ~WholeChange();
        WholeChange(const WholeChange &) = delete;
        WholeChange &operator=(const WholeChange &) = delete;

    private:
        TreeModel &m_model;
    };
    bool inWholeChange() const { return m_wholeChanges > 0; }

private:
    TTreeViewADO *m_tree;
    TreeRootNode *m_root;
    int m_wholeChanges = 0;
};
