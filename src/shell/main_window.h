#pragma once

#include "controls/window_frame.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <functional>

class ChildWindow;
class QAction;
class QActionGroup;
class QFrame;
class LogoPanel;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QToolBar;
class QVBoxLayout;

// The main frame: menus, tool bar, the category tree pane, the child windows and the
// notification broadcast. It owns the frame and its commands, not the work of other windows.
class TFMainPro : public QMainWindow, public WindowFrame
{
    Q_OBJECT
public:
    explicit TFMainPro(QWidget *parent = nullptr);
    ~TFMainPro() override;

    // Commands, by the names the rest of the program and the tests use.
    QAction *ALogin = nullptr;
    QAction *AQuit = nullptr;
    QAction *AMaximizing = nullptr;
    QAction *AVertical = nullptr;
    QAction *AHorizontal = nullptr;
    QAction *ACascade = nullptr;
    QAction *ACloseAllWindows = nullptr;
    QAction *AddProducer = nullptr;
    QAction *Makers = nullptr;
    QAction *IncomeList = nullptr;
    QAction *ListGoodsAll = nullptr;
    QAction *ListSale = nullptr;
    QAction *ClearSale = nullptr;
    QAction *OrderList = nullptr;
    QAction *ShowBasket = nullptr;
    QAction *EditListOfList = nullptr;
    QAction *NewCheck = nullptr;
    QAction *ListCheck = nullptr;
    // "Об авторе..." of the menu "О программе".
    QAction *AboutAuthor = nullptr;

    // Left, top, width and height kept while full-screen mode is on.
    QRect SavedBounds;

    QMdiArea *mdiArea() const { return m_mdi; }
    QWidget *leftPane() const { return m_leftPane; }
    QToolBar *treeToolBar() const { return m_treeToolBar; }
    // The tree pane below the tree tool bar; the category tree goes in here.
    QVBoxLayout *treePaneLayout() const { return m_treeLayout; }
    QFrame *logoPanel() const;
    QLabel *statusPanel(int index) const;
    // The first status panel: a command's hint while there is one, otherwise the session's mode.
    void showHint(const QString &hint);

    QWidget *frameWidget() override { return this; }
    QMdiSubWindow *addChildWindow(ChildWindow *window) override;
    void activateChildWindow(ChildWindow *window) override;
    // The child windows of the frame, in the order the broadcast serves them.
    QList<QMdiSubWindow *> childWindows() const;
    // Child windows that are still open (a window closing as the broadcast runs is not).
    int openChildCount() const;

    void showLogo();
    void hideLogo() override;

    void AMaximizingExecute();
    void ACloseAllWindowsExecute();
    // Asks every child window present now to close, first to last, without waiting.
    void CloseChildWindows();

    // Gives a command its handler, in place of the note that it is not ready yet.
    void takeCommand(QAction *command, const std::function<void()> &handler);

    // Enables the commands of the state: before the first login, clerk or administrator mode.
    enum class Mode { BeforeLogin, Clerk, Administrator };
    void enableCommandsFor(Mode mode);

    // Who saves the node of a node message (the category tree editing).
    std::function<void(int code, int parentId, int nodeId, const QString &name)> onNodeMessage;
    // Who else handles the notifications delivered to the main window (the session's last sale date).
    std::function<void(int code, int argument)> onNotification;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The main window's own handlers of delivered notifications.
    virtual void handleNotification(int code, int argument);
    // The node messages posted by the node dialog.
    virtual void handleNodeMessage(int code, int parentId, int nodeId, const QString &name);

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createLeftPane();
    void createLogo();
    void createStatusBar();
    void broadcast(int code, int argument);
    void placeLogo();
    void rebuildWindowMenu();

    QMdiArea *m_mdi = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QToolBar *m_treeToolBar = nullptr;
    QVBoxLayout *m_treeLayout = nullptr;
    LogoPanel *m_logo = nullptr;
    QList<QLabel *> m_statusPanels;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowMenuFixed;
    QActionGroup *m_windowList = nullptr;
    bool m_fullScreen = false;
    QString m_modeText;
    QString m_hint;
};

// The main window object, once created.
TFMainPro *mainWindow();
