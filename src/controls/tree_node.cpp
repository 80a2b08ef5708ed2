#include "tree_node.h"

#include "image_list.h"
#include "tree_view_ado.h"

TreeNode::TreeNode(const QString &text, int id) : QTreeWidgetItem(Type), m_text(text), m_id(id)
{
    setFlags(flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

QVariant TreeNode::data(int column, int role) const
{
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_text;
        case IdRole:
            return m_id;
        case StateRole:
            return m_state;
        case ImageRole:
            return m_image;
        case Qt::DecorationRole:
            if (const ImageList *images = treeImages(this))
                return images->icon(m_image);
            return {};
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void TreeNode::setData(int column, int role, const QVariant &value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QString text = value.toString();
        if (text == m_text)
            return;
        m_text = text;
        emitDataChanged();
        return;
    }
    int *number = nullptr;
    if (column == 0)
        number = role == IdRole ? &m_id : role == StateRole ? &m_state : role == ImageRole ? &m_image : nullptr;
    if (!number) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const int n = value.toInt();
    if (*number == n)
        return;
    *number = n;
    emitDataChanged(); // a view repaints the node; nothing is sent while the node is in none
}

void TreeNode::takeRow(const QString &text, int id)
{
    if (text == m_text && id == m_id && m_image == 0 && m_state == -1)
        return;
    m_text = text;
    m_id = id;
    m_image = 0;
    m_state = -1;
    emitDataChanged();
}

const ImageList *treeImages(const QTreeWidgetItem *node)
{
    const auto *tree = qobject_cast<const TTreeViewADO *>(node->treeWidget());
    return tree ? tree->images() : nullptr;
}
