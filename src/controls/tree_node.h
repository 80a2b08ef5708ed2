#pragma once

#include <QTreeWidgetItem>

class ImageList;

// A node of the category tree: its name, its row's ID, its node image and its state image kept in
// members, the icon taken from the tree's image list when the view asks for it. Thousands of nodes
// share the list's icons and cost no value lists of QTreeWidgetItem's; other roles and columns
// still go there.
class TreeNode : public QTreeWidgetItem
{
public:
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int StateRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TreeNode(const QString &text, int id);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;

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
    QString m_text;
    int m_id;
    int m_image = 0;
    int m_state = -1;
    bool m_childrenStale = false;
    bool m_mayBeExpanded = false;
};

// The image list of the tree a node is in, or none.
const ImageList *treeImages(const QTreeWidgetItem *node);
