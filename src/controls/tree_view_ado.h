#pragma once

#include "data/connection/db_command.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <functional>

class ImageList;
class TreeModel;
class TreeNode;
class QDragMoveEvent;
class QDropEvent;

enum TMTreeAction { taOpened = 0, taClosed = 1 };
enum TMTreeEvent { teExpand = 0, teCollapse = 1 };

// A tree of a table whose rows point at their parent row: one node per row, the node's text the
// name column, its Data the row's ID. It reads one level per query, a node's children only when the
// node is first expanded, and writes inserts, renames, moves and deletions straight to the table.
class TTreeViewADO : public QTreeView
{
    Q_OBJECT
public:
    using TCursorActionHandler = std::function<void(TreeNode *node, TMTreeAction, TMTreeEvent)>;
    using TOnNeedChildrenEvent = std::function<void(TreeNode *node, int data)>;
    // Drag handlers of the control; a window may replace them with its own.
    using DragOverHandler = std::function<bool(QDragMoveEvent *event)>;
    using DragDropHandler = std::function<void(QDropEvent *event)>;

    explicit TTreeViewADO(QWidget *parent = nullptr);
    ~TTreeViewADO() override;

    QString TreeTableName = QStringLiteral("[Категории товаров]");
    QString sqlName = QStringLiteral("NAMED");
    QString sqlID = QStringLiteral("ID");
    QString sqlParentID = QStringLiteral("PID");
    QString OrderByString = QStringLiteral("NAMED");
    QString GroupByString;
    QString OrderByStringNode = QStringLiteral("NAMED");
    QString GroupByStringNode;
    bool DoSelectionOnMouseDown = true;
    bool DoIconChanging = true;
    bool DoAutoDeletion = false;
    bool ReadEveryTime = false;
    TCursorActionHandler IconActionHandler;
    TOnNeedChildrenEvent OnChildrenNeeded;

    void setConnectionString(const QString &connectionString);
    QString connectionString() const;
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Node and state images (the state image marks the node of the last mouse press).
    void setImages(const ImageList *images);
    const ImageList *images() const { return m_images; }
    void setReadOnly(bool readOnly);

    // The nodes as the view shows them.
    int topLevelItemCount() const;
    TreeNode *topLevelItem(int i) const;
    void addTopLevelItem(TreeNode *node);
    // The invisible node above the top level.
    TreeNode *invisibleRootItem() const;
    TreeNode *currentItem() const;
    void setCurrentItem(TreeNode *node);
    void setCurrentItem(TreeNode *node, int column, QItemSelectionModel::SelectionFlags command);
    QList<TreeNode *> selectedItems() const;
    TreeNode *itemAt(const QPoint &point) const;
    TreeNode *itemAt(int x, int y) const { return itemAt(QPoint(x, y)); }
    QRect visualItemRect(const TreeNode *node) const;
    void scrollToItem(const TreeNode *node, ScrollHint hint = EnsureVisible);
    void editItem(TreeNode *node, int column = 0);
    QModelIndex indexFromItem(const TreeNode *node, int column = 0) const;
    TreeNode *itemFromIndex(const QModelIndex &index) const;
    // Every node goes.
    void clear();

    // The node of the last mouse press, or none.
    TreeNode *MarkedNode() const { return m_marked; }
    static int nodeData(const TreeNode *node);
    TreeNode *selectedNode() const;

    virtual void ShowSavedNode(int parentId, int nodeId, const QString &text, int newId);
    virtual void LoadRootLevel();
    virtual void ReadNodes(bool clearAll, const QString &sql, TreeNode *parent);
    virtual void LoadChildren(TreeNode *node);
    virtual void ShowOpened(TreeNode *node, TMTreeEvent event);
    virtual void ShowClosed(TreeNode *node, TMTreeEvent event);
    virtual void CheckChildren(TreeNode *node);
    virtual void ClearChildren(TreeNode *node);
    virtual TreeNode *FindNodeByID(int id) const;
    virtual void DeleteByID(int id);
    virtual void DeleteByNode(TreeNode *node);

    void ReadChildren(TreeNode *node);
    bool DeleteRecords(int id);
    void RemoveNode(int id);
    void SaveNode(int parentId, int nodeId, const QString &text);
    int WriteNode(int parentId, int nodeId, const QString &text);
    bool UpdateRecord(int nodeId, int parentId, const QString &text);
    void MoveNode(int targetId, TreeNode *node);

    // The statements, as built from the properties.
    QString rootQuery() const;
    QString childQuery(int nodeId) const;

    DragOverHandler OnDragOver;
    DragDropHandler OnDragDrop;
    // The control's own handlers: a node dropped on a node moves under it.
    bool dragOverNode(QDragMoveEvent *event);
    void dropNodeOnNode(QDropEvent *event);

    // The built-in pop-up menu, replaced when a window assigns its own.
    void setPopupMenu(QMenu *menu);

signals:
    // The after-edit event of an in-place edit that wrote nothing.
    void edited(TreeNode *node, const QString &text);
    // Enter or Return on a node (the node with the focus mark, selected by it).
    void nodeEntered(TreeNode *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The menu key and Shift+F10 open the pop-up menu at the node with the focus mark.
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class TreeEditDelegate;
    friend class TreeModel;
    void onExpanded(TreeNode *node);
    void onCollapsed(TreeNode *node);
    QString tailClauses() const;
    void setNodeImage(TreeNode *node, int image);
    void setStateImage(TreeNode *node, int image);
    void deleteNode(TreeNode *node);
    // Whether the node's children were read since the last read of its level.
    static bool childrenRead(const TreeNode *node);
    // The nodes of the previous read under parent (the top level for none) that a new read may
    // take over in place: none while a node is being edited.
    int reusableNodes(TreeNode *parent) const;
    // In a read of the whole tree the view forgets its open nodes by itself; in a read of one
    // level each open node taken over is closed.
    void takeOverNode(TreeNode *node, const QString &text, int id, bool hasChildren, bool close);
    // The node with the focus mark becomes the selected one, as a mouse press would make it.
    TreeNode *selectFocusedNode();
    void popupAtFocusedNode();
    // In-place edit: the text at the start, and whether the end writes the row.
    void editStarted(TreeNode *node);
    bool editFinished(TreeNode *node, const QString &text);

    TreeModel *m_model;
    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_active = false;
    TreeNode *m_marked = nullptr;
    QString m_editStartText;
    const ImageList *m_images = nullptr;
    QMenu *m_popup = nullptr;
    bool m_expanding = false;
};
