#pragma once

#include "data/db_command.h"

#include <QTreeWidget>
#include <functional>

class ImageList;
class TreeNode;
class QDragMoveEvent;
class QDropEvent;

enum TMTreeAction { taOpened = 0, taClosed = 1 };
enum TMTreeEvent { teExpand = 0, teCollapse = 1 };

// A tree of a table whose rows point at their parent row: one node per row, the node's text the
// name column, its Data the row's ID. It reads one level per query, a node's children only when the
// node is first expanded, and writes inserts, renames, moves and deletions straight to the table.
class TTreeViewADO : public QTreeWidget
{
    Q_OBJECT
public:
    using TCursorActionHandler = std::function<void(QTreeWidgetItem *node, TMTreeAction, TMTreeEvent)>;
    using TOnNeedChildrenEvent = std::function<void(QTreeWidgetItem *node, int data)>;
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

    // The node of the last mouse press, or none.
    QTreeWidgetItem *MarkedNode() const { return m_marked; }
    static int nodeData(const QTreeWidgetItem *node);
    QTreeWidgetItem *selectedNode() const;

    virtual void ShowSavedNode(int parentId, int nodeId, const QString &text, int newId);
    virtual void LoadRootLevel();
    virtual void ReadNodes(bool clearAll, const QString &sql, QTreeWidgetItem *parent);
    virtual void LoadChildren(QTreeWidgetItem *node);
    virtual void ShowOpened(QTreeWidgetItem *node, TMTreeEvent event);
    virtual void ShowClosed(QTreeWidgetItem *node, TMTreeEvent event);
    virtual void CheckChildren(QTreeWidgetItem *node);
    virtual void ClearChildren(QTreeWidgetItem *node);
    virtual QTreeWidgetItem *FindNodeByID(int id) const;
    virtual void DeleteByID(int id);
    virtual void DeleteByNode(QTreeWidgetItem *node);
    virtual void DeleteSelected();
    virtual void AddNewNode(QTreeWidgetItem *parent);
    virtual void AddNewNodeToSelected();

    void ReadChildren(QTreeWidgetItem *node);
    bool DeleteRecords(int id);
    void RemoveNode(int id);
    void SaveNode(int parentId, int nodeId, const QString &text);
    int WriteNode(int parentId, int nodeId, const QString &text);
    bool UpdateRecord(int nodeId, int parentId, const QString &text);
    void MoveNode(int targetId, QTreeWidgetItem *node);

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
    void edited(QTreeWidgetItem *node, const QString &text);
    // Enter or Return on a node (the node with the focus mark, selected by it).
    void nodeEntered(QTreeWidgetItem *node);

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
    void onExpanded(QTreeWidgetItem *node);
    void onCollapsed(QTreeWidgetItem *node);
    QString tailClauses() const;
    void setNodeImage(QTreeWidgetItem *node, int image);
    void setStateImage(QTreeWidgetItem *node, int image);
    void deleteNode(QTreeWidgetItem *node);
    // Whether the node's children were read since the last read of its level.
    static bool childrenRead(const QTreeWidgetItem *node);
    // The nodes of the previous read under parent (the top level for none) that a new read may
    // take over in place: none while a node is being edited.
    int reusableNodes(QTreeWidgetItem *parent) const;
    void takeOverNode(TreeNode *node, const QString &text, int id, bool hasChildren);
    // The node with the focus mark becomes the selected one, as a mouse press would make it.
    QTreeWidgetItem *selectFocusedNode();
    void popupAtFocusedNode();
    // In-place edit: the text at the start, and whether the end writes the row.
    void editStarted(QTreeWidgetItem *node);
    bool editFinished(QTreeWidgetItem *node, const QString &text);

    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_active = false;
    QTreeWidgetItem *m_marked = nullptr;
    QString m_editStartText;
    const ImageList *m_images = nullptr;
    QMenu *m_ownMenu = nullptr;
    QMenu *m_popup = nullptr;
    bool m_expanding = false;
};
