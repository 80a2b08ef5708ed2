#pragma once

#include "controls/drag_rows.h"
#include "data/connection/db_command.h"

#include <QObject>
#include <functional>

class ChildWindow;
class QAction;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QToolBar;
class TreeNode;
class QVBoxLayout;
class QWidget;
class TFTuning;
class TTreeViewADO;
class WindowFrame;

// A window that lists the goods of one category (the goods list).
class CategoryGoodsWindow
{
public:
    virtual ~CategoryGoodsWindow() = default;
    virtual QString baseCaption() const = 0;
    // Takes the category and reads its goods.
    virtual void showCategory(int categoryId) = 0;
};

// Where the frame keeps the tree: its pane, the pane's layout and the tree tool bar above it.
struct TreePane
{
    QWidget *pane = nullptr;
    QVBoxLayout *layout = nullptr;
    QToolBar *toolBar = nullptr;
};

// The category tree in the main window's left pane and its editing: the tree commands and
// pop-up menu, the node dialog's messages, the settings dialog and goods dropped on a category.
class CategoryTreeEditing : public QObject
{
    Q_OBJECT
public:
    CategoryTreeEditing(WindowFrame *frame, const TreePane &pane, TFTuning *tuning);

    TTreeViewADO *TreeView = nullptr;
    QAction *CreateNewNode = nullptr;
    QAction *UpdateNode = nullptr;
    QAction *DeleteNode = nullptr;
    QAction *TreeTuning = nullptr;
    QAction *ListOfGoods = nullptr;
    QMenu *pmTree = nullptr;
    TDragClass_Data TreeDropReceiver;

    // Creates the goods list window when the main window has none.
    std::function<ChildWindow *()> createGoodsListWindow;

    // Login: the connection, the root level, and the commands and drop receiver of the mode.
    void setConnectionString(const QString &connectionString);
    void setAdministratorMode(bool administrator);

    void CreateNewNodeExecute();
    void UpdateNodeExecute();
    void DeleteNodeExecute();
    void TreeTuningExecute();
    void ListOfGoodsExecute();
    // The node messages posted by the node dialog.
    void nodeMessage(int code, int parentId, int nodeId, const QString &name);

    bool DragOverTree(QDragMoveEvent *event) const;
    void DragDropOnTree(QDropEvent *event);
    // The drop itself: rows of source dropped at a point of the tree's viewport.
    void dropRowsOnTree(QObject *source, const QPoint &position);
    void MoveGoodsToCategory(int categoryId, const DraggedRows &items);

    static QString moveGoodsStatement(int categoryId, const DraggedRows &items);

private:
    void runNodeDialog(bool update);

    WindowFrame *m_frame;
    TFTuning *m_tuning;
    DbCommand m_command; // the main window's command
};
