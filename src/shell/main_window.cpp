/*
 * Builds the frame around the program's work: menus, toolbar, a tree pane beside an MDI area, the
 * logo and the status panels. Commands are QActions shared by menus and toolbar, and their
 * handlers can be replaced through takeCommand(). Events arrive in event(), which turns a
 * broadcast into one notification for this window and one for each child window, and passes
 * notifications on to the hooks and the window pointers. The logo gives way when a child window is
 * added and returns when a broadcast or a close-all leaves none open. The constructor's order
 * matters, since later parts use earlier ones.
 */
#include "main_window.h"

#include "controls/child_window.h"
#include "controls/data_module.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/user_prompt.h"
#include "logo_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A QPointer, so mainWindow() returns null once the window is destroyed instead of a dangling
// address.
QPointer<TFMainPro> g_mainWindow;

// A status panel that keeps room for what it shows: the date line is never squeezed under its
// text, and the hint panel grows past its width for a long hint when the bar has room.
class StatusPanel : public QLabel
{
public:
    StatusPanel(int width, QWidget *parent) : QLabel(parent), m_width(width) {}
    // The noted width is a floor, not a limit: with 158 noted, a text needing 200 asks for 200 and
    // one needing 90 still asks for 158.
    QSize sizeHint() const override
    {
        const QSize s = QLabel::sizeHint();
        return {std::max(m_width, s.width()), s.height()};
    }
    // Without m_keepsText the layout may squeeze the panel down to its noted width and cut a
    // longer text; with it the text's own width becomes the minimum. A noted 50 and a text of 120
    // give 50 in the first case and 120 in the second.
    QSize minimumSizeHint() const override
    {
        const QSize s = QLabel::minimumSizeHint();
        return {m_keepsText ? std::max(m_width, s.width()) : m_width, s.height()};
    }
    // Does not ask the layout for a new pass, so it is set before the panel is added to the bar.
    void setKeepsText(bool keeps) { m_keepsText = keeps; }

private:
    int m_width;
    bool m_keepsText = false;
};

// The hint is also the status tip, which Qt sends as a StatusTip event that ends in showHint(). A
// negative image, as ACascade has, means no icon; so does a missing data module, which must
// therefore exist before the actions are made.
QAction *makeAction(QObject *owner, const char *name, const QString &caption, const QString &hint, int image,
                    bool enabled)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    if (image >= 0 && TDataModule1::instance())
        a->setIcon(TDataModule1::instance()->ILMain.icon(image));
    a->setEnabled(enabled);
    return a;
}

} // namespace

TFMainPro *mainWindow()
{
    return g_mainWindow.data();
}

TFMainPro::TFMainPro(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMainPro"));
    g_mainWindow = this;
    MainWindowHandle = this;
    SessionState.Settings = new SettingsStore();

    setWindowTitle(QStringLiteral("Тарвин"));
    if (!TDataModule1::instance())
        new TDataModule1(this); // the images of the commands come from the data module

    createActions();
    createMenus();
    createToolBar();

    // The splitter comes before the left pane and the MDI area because both are created as its
    // children.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("treeSplitter"));
    createLeftPane();
    m_mdi = new QMdiArea(m_splitter);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(palette().brush(QPalette::Inactive, QPalette::Window).color().darker(115));
    // The logo is not in a layout, so this filter is what keeps it centred when the area is
    // resized.
    m_mdi->installEventFilter(this);
    m_splitter->addWidget(m_leftPane);
    m_splitter->addWidget(m_mdi);
    // Pane 1, the MDI area, takes the extra width when the window grows, so the tree keeps the
    // width the user gave it.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(0, false);
    m_splitter->setSizes({172, 800});
    setCentralWidget(m_splitter);

    createLogo();
    createStatusBar();

    resize(1100, 720);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Centres the window on the usable part of the screen. With 1920 × 1080 available from (0,
        // 0), the centres are (959, 539) and (549, 359), so it moves to (410, 180).
        move(avail.center() - rect().center());
    }
    // Comes last: it needs the actions, and it writes the mode through showHint() into panel 0,
    // which createStatusBar() has to have made.
    enableCommandsFor(Mode::BeforeLogin);
}

// The child widgets are destroyed by the base classes after this body, so code run by their
// destructors finds Settings null already.
TFMainPro::~TFMainPro()
{
    delete SessionState.Settings;
    SessionState.Settings = nullptr;
}

// The last two arguments are the icon's index in ILMain and the starting enabled state.
// Connections use this window as receiver or context, which is what lets takeCommand() find and
// remove them.
void TFMainPro::createActions()
{
    ALogin = makeAction(this, "ALogin", QStringLiteral("Новый сеанс"), QStringLiteral("Новый сеанс"), 0, true);
    AQuit = makeAction(this, "AQuit", QStringLiteral("Выход"), QStringLiteral("Выход"), 3, true);
    AQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    AMaximizing =
        makeAction(this, "AMaximizing", QStringLiteral("Во весь экран"), QStringLiteral("Во весь экран"), 2, true);
    AMaximizing->setCheckable(true);
    AVertical = makeAction(this, "AVertical", QStringLiteral("По вертикали"), QStringLiteral("По вертикали"), 7, true);
    AHorizontal =
        makeAction(this, "AHorizontal", QStringLiteral("По горизонтали"), QStringLiteral("По горизонтали"), 6, true);
    ACascade = makeAction(this, "ACascade", QStringLiteral("Каскад"), QStringLiteral("Каскад"), -1, true);
    ACloseAllWindows = makeAction(this, "ACloseAllWindows", QStringLiteral("Закрыть все окна"),
                                  QStringLiteral("Закрыть все окна"), 5, true);
    AddProducer = makeAction(this, "AddProducer", QStringLiteral("Список стран производителей"),
                             QStringLiteral("Добавить страну производителя"), 16, false);
    Makers = makeAction(this, "Makers", QStringLiteral("Список производителей (фирмы)"),
                        QStringLiteral("Список поставщиков"), 9, false);
    IncomeList = makeAction(this, "IncomeList", QStringLiteral("Приход товара"),
                            QStringLiteral("Список товара (Приход)"), 10, false);
    ListGoodsAll = makeAction(this, "ListGoodsAll", QStringLiteral("Список всех товаров"),
                              QStringLiteral("Список товаров (всех)"), 11, false);
    ListSale = makeAction(this, "ListSale", QStringLiteral("Список проданного товара"),
                          QStringLiteral("Список проданного товара"), 14, false);
    ClearSale = makeAction(this, "ClearSale", QStringLiteral("Очистка списка продаж"),
                           QStringLiteral("Очистка списка продаж"), 18, false);
    OrderList = makeAction(this, "OrderList", QStringLiteral("Список заказа товара"),
                           QStringLiteral("Список заказа товара"), 19, false);
    ShowBasket = makeAction(this, "ShowBasket", QStringLiteral("ShowBasket"), QStringLiteral("Корзина"), 20, false);
    EditListOfList = makeAction(this, "EditListOfList", QStringLiteral("Список листов заказа"),
                                QStringLiteral("Изменить список листов заказа"), 21, false);
    NewCheck =
        makeAction(this, "NewCheck", QStringLiteral("Новый чек"), QStringLiteral("Новый товарный чек"), 22, true);
    ListCheck = makeAction(this, "ListCheck", QStringLiteral("Список товарных чеков"),
                           QStringLiteral("Список товарных чеков"), 23, true);

    connect(AQuit, &QAction::triggered, this, &QWidget::close);
    connect(AMaximizing, &QAction::triggered, this, [this] { runGuarded([this] { AMaximizingExecute(); }); });
    connect(AVertical, &QAction::triggered, this, [this] { m_mdi->tileSubWindows(); });
    connect(AHorizontal, &QAction::triggered, this, [this] {
        // One above the other: full width, equal heights.
        const auto windows = childWindows();
        // Hidden and minimized windows get no strip, so they do not leave gaps among the others.
        QList<QMdiSubWindow *> shown;
        for (QMdiSubWindow *w : windows)
            if (w->isVisible() && !w->isMinimized())
                shown.append(w);
        if (shown.isEmpty())
            return;
        const QRect area = m_mdi->viewport()->rect();
        // Integer division, so a few pixels may stay free at the bottom: a height of 700 for three
        // windows gives 233 each, at 0, 233 and 466, with one pixel over. The empty list was ruled
        // out above, so there is no division by zero.
        const int h = area.height() / int(shown.size());
        for (int i = 0; i < shown.size(); ++i) {
            // A maximized frame has to leave that state first, so that the geometry set next is
            // the one it shows.
            shown[i]->showNormal();
            shown[i]->setGeometry(0, i * h, area.width(), h);
        }
    });
    connect(ACascade, &QAction::triggered, this, [this] { m_mdi->cascadeSubWindows(); });
    connect(ACloseAllWindows, &QAction::triggered, this, [this] { ACloseAllWindowsExecute(); });
}

// Replaces the command's handler instead of adding one: connections from its trigger to this
// window are dropped first, so a second call leaves just the newer handler. Connections made with
// another receiver stay. The handler is copied into the connection, so whatever it captures by
// reference must outlive that connection.
void TFMainPro::takeCommand(QAction *command, const std::function<void()> &handler)
{
    disconnect(command, &QAction::triggered, this, nullptr);
    connect(command, &QAction::triggered, this, [handler] { runGuarded(handler); });
}

void TFMainPro::createMenus()
{
    QMenu *session = menuBar()->addMenu(QStringLiteral("Сеанс"));
    session->setObjectName(QStringLiteral("MenuSession"));
    session->setToolTip(QStringLiteral("Каскад"));
    session->addAction(ALogin);
    session->addSeparator();
    session->addAction(AQuit);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("Окна"));
    m_windowMenu->setObjectName(QStringLiteral("MenuWindows"));
    QMenu *arrange = m_windowMenu->addMenu(QStringLiteral("Расположить"));
    arrange->addAction(AVertical);
    arrange->addAction(AHorizontal);
    m_windowMenu->addAction(ACascade);
    m_windowMenu->addSeparator();
    m_windowMenu->addAction(ACloseAllWindows);
    m_windowMenu->addSeparator();
    m_windowMenuFixed = m_windowMenu->actions();
    m_windowList = new QActionGroup(this);
    // The list of windows is made afresh at each opening of the menu, so adding, closing or
    // renaming a window needs no update here.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFMainPro::rebuildWindowMenu);

    QMenu *about = menuBar()->addMenu(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("MenuAbout"));
    about->addAction(QStringLiteral("Тарвин"));
    about->addSeparator();
    AboutAuthor = about->addAction(QStringLiteral("Об авторе..."));
    AboutAuthor->setObjectName(QStringLiteral("AboutAuthor"));
    // Until the about box takes the command over.
    connect(AboutAuthor, &QAction::triggered, this, [] {
        UserPrompt::message(QStringLiteral("О программе"),
                            QStringLiteral("Тарвин — учёт товара и продажи в магазине запчастей."));
    });
    about->addSeparator();

    QMenu *tools = menuBar()->addMenu(QStringLiteral("Инструменты"));
    tools->setObjectName(QStringLiteral("MenuTools"));
    for (QAction *a : {AddProducer, Makers, IncomeList, ListGoodsAll, ListSale, ClearSale, OrderList, ShowBasket,
                       EditListOfList, NewCheck, ListCheck})
        tools->addAction(a);
}

// Replaces the numbered entries after the menu's last separator. The group m_windowList records
// which entries are such, so the fixed commands are left alone.
void TFMainPro::rebuildWindowMenu()
{
    for (QAction *a : m_windowList->actions()) {
        m_windowMenu->removeAction(a);
        // removeAction() only takes the entry out of the menu; without the delete, old entries
        // would pile up as the menu's children. The loop runs over a copy of the group's list, so
        // the deletion does not disturb it.
        delete a;
    }
    int n = 1;
    for (QMdiSubWindow *w : childWindows()) {
        if (!w->isVisible())
            continue;
        // Numbers count visible windows only, so a hidden one leaves no gap. Both values go into a
        // single arg() call, so a title that itself contains %1 is not substituted. The ampersand
        // makes the digit the entry's access key.
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(QString::number(n++), w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdi->activeSubWindow());
        m_windowList->addAction(a);
        // The entry may outlive its window, as it stays until the next rebuild; the guarded
        // pointer then makes choosing it do nothing.
        QPointer<QMdiSubWindow> target = w;
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdi->setActiveSubWindow(target);
        });
    }
}

// Adds the same QAction objects as the menus, so enabling or checking a command shows in both
// places. NewCheck and ListCheck are put in the tools menu but not here.
void TFMainPro::createToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Главная"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->addSeparator();
    bar->addAction(AQuit);
    bar->addAction(ALogin);
    bar->addAction(AMaximizing);
    bar->addSeparator();
    bar->addSeparator();
    for (QAction *a :
         {AddProducer, Makers, IncomeList, ListGoodsAll, ListSale, ClearSale, OrderList, ShowBasket, EditListOfList})
        bar->addAction(a);
}

void TFMainPro::createLeftPane()
{
    m_leftPane = new QWidget(m_splitter);
    m_leftPane->setObjectName(QStringLiteral("PanelTree"));
    // With collapsing turned off in the constructor, this is the narrowest the user can drag the
    // pane.
    m_leftPane->setMinimumWidth(10);
    auto *layout = new QVBoxLayout(m_leftPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_treeToolBar = new QToolBar(m_leftPane);
    m_treeToolBar->setObjectName(QStringLiteral("ToolBarTree"));
    m_treeToolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_treeToolBar);
    m_treeLayout = new QVBoxLayout();
    m_treeLayout->setContentsMargins(0, 0, 0, 0);
    // The inner layout starts empty; its stretch of 1 gives whatever is put there the height left
    // under the toolbar.
    layout->addLayout(m_treeLayout, 1);
}

void TFMainPro::createLogo()
{
    // A plain child of the area, not a subwindow, so childWindows() does not list it and the
    // tiling commands leave it alone.
    m_logo = new LogoPanel(m_mdi);
    m_logo->adjustSize();
    m_logo->show();
    placeLogo();
}

// Centres the logo over the area and puts it on top. An area of 800 × 600 and a logo of 300 × 220
// give (250, 190). The null check covers a resize that arrives before the logo is made.
void TFMainPro::placeLogo()
{
    if (!m_logo || !m_mdi)
        return;
    m_logo->adjustSize();
    const QSize s = m_logo->size();
    m_logo->move((m_mdi->width() - s.width()) / 2, (m_mdi->height() - s.height()) / 2);
    m_logo->raise();
}

void TFMainPro::createStatusBar()
{
    const int widths[] = {158, 50, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new StatusPanel(widths[i], statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 1)
            panel->setFixedWidth(widths[i]);
        else
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setKeepsText(i == 2);
        // Panel 2 alone has a stretch, so it takes the room the others leave.
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels.append(panel);
    }
    // The fourth, at the right edge: when the last good copy of a SQLite database was made.
    auto *copies = new StatusPanel(50, statusBar());
    copies->setObjectName(QStringLiteral("StatusPanel3"));
    copies->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    copies->setKeepsText(true);
    statusBar()->addPermanentWidget(copies);
    // Hidden while there is nothing to show; whoever sets its text must also show it.
    copies->hide();
    m_statusPanels.append(copies);
}

// An empty hint brings back the mode's name. Qt sends an empty status tip when the pointer leaves
// a command, so "Продавец" returns by itself after a hint.
void TFMainPro::showHint(const QString &hint)
{
    m_hint = hint;
    statusPanel(0)->setText(m_hint.isEmpty() ? m_modeText : m_hint);
}

// An index outside the list gives null, not an error. Panels 0 to 2 run from the left and 3 is the
// one at the right edge.
QLabel *TFMainPro::statusPanel(int index) const
{
    return m_statusPanels.value(index);
}

void TFMainPro::showLogo()
{
    m_logo->show();
    placeLogo();
}

void TFMainPro::hideLogo()
{
    m_logo->hide();
}

QFrame *TFMainPro::logoPanel() const
{
    return m_logo;
}

QMdiSubWindow *TFMainPro::addChildWindow(ChildWindow *window)
{
    QMdiSubWindow *frame = m_mdi->addSubWindow(window);
    // Closing destroys the frame and the window inside it, so a pointer kept elsewhere has to be
    // guarded or cleared on the closing notice.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowIcon(window->windowIcon());
    hideLogo();
    window->show();
    return frame;
}

void TFMainPro::activateChildWindow(ChildWindow *window)
{
    if (QMdiSubWindow *frame = window->subWindow()) {
        // A hidden frame is shown before it is activated. A window that has no frame is left as it
        // is.
        frame->show();
        m_mdi->setActiveSubWindow(frame);
    }
}

QList<QMdiSubWindow *> TFMainPro::childWindows() const
{
    return m_mdi->subWindowList(QMdiArea::CreationOrder);
}

// Frames that are hidden but still exist are not counted, so they do not keep the logo away.
int TFMainPro::openChildCount() const
{
    int n = 0;
    for (QMdiSubWindow *w : childWindows())
        if (w->isVisible() || w->isMinimized())
            ++n;
    return n;
}

bool TFMainPro::event(QEvent *event)
{
    // The frame's own handling would show the hint as a message over every panel, the date too.
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    // A broadcast comes back here as a NotificationEvent sent by broadcast() to this window, so
    // its handling passes through the guarded branch below.
    if (event->type() == BroadcastEvent::EventType) {
        auto *b = static_cast<BroadcastEvent *>(event);
        broadcast(b->code, b->argument);
        return true;
    }
    if (event->type() == NotificationEvent::EventType) {
        auto *n = static_cast<NotificationEvent *>(event);
        runGuarded([&] { handleNotification(n->code, n->argument); });
        return true;
    }
    if (event->type() == NodeMessageEvent::EventType) {
        auto *n = static_cast<NodeMessageEvent *>(event);
        runGuarded([&] { handleNodeMessage(n->code, n->wParam, n->lParam, n->name); });
        return true;
    }
    return QMainWindow::event(event);
}

bool TFMainPro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi && event->type() == QEvent::Resize)
        placeLogo();
    return QMainWindow::eventFilter(watched, event);
}

// Delivers synchronously, this window first, so its own pointers are updated before the children
// hear of the change.
void TFMainPro::broadcast(int code, int argument)
{
    NotificationEvent self(code, argument);
    QCoreApplication::sendEvent(this, &self);

    // The windows present now are served, in frame order; one opened meanwhile is not.
    QList<QPointer<QWidget>> receivers;
    for (QMdiSubWindow *w : childWindows())
        receivers.append(w->widget());
    // One receiver's handler may destroy another that is still waiting; its guarded pointer is
    // then null and it is skipped.
    for (const QPointer<QWidget> &receiver : receivers) {
        if (!receiver)
            continue;
        NotificationEvent delivery(code, argument);
        QCoreApplication::sendEvent(receiver.data(), &delivery);
    }

    // Checked after the deliveries, since a handler may have closed the last window.
    if (openChildCount() == 0)
        showLogo();
}

// The hook runs first, so it still sees the window pointers as they were before the notice. For
// the goods list the notice also closes the window; for the other two it only clears the pointer.
void TFMainPro::handleNotification(int code, int argument)
{
    if (onNotification)
        onNotification(code, argument);
    switch (code) {
    case Notify::GoodsListWindowClosed:
        if (GoodsListWindow) {
            QPointer<ChildWindow> closing = GoodsListWindow;
            // Cleared before the close, so the same notice arriving again during it finds null and
            // does not close the window twice.
            GoodsListWindow = nullptr;
            if (QMdiSubWindow *frame = closing->subWindow())
                frame->close();
            else
                closing->close();
        }
        break;
    case Notify::BasketWindowClosed:
        BasketWindow = nullptr;
        break;
    case Notify::OrderSheetNamesWindowClosed:
        OrderSheetNamesWindow = nullptr;
        break;
    default:
        break;
    }
}

void TFMainPro::handleNodeMessage(int code, int parentId, int nodeId, const QString &name)
{
    if (onNodeMessage)
        onNodeMessage(code, parentId, nodeId, name);
}

void TFMainPro::AMaximizingExecute()
{
    // The action has toggled its own check mark before a trigger runs this, so the
    // mode itself is kept apart from it.
    if (!m_fullScreen) {
        m_fullScreen = true;
        // Noted while the window still has its frame and old size; the way back depends on it.
        SavedBounds = geometry();
        setWindowFlag(Qt::FramelessWindowHint, true);
        const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
        setGeometry(0, 0, screen.width(), screen.height());
        // Changing a window flag hides the window, so it has to be shown again; the same holds on
        // the way back.
        show();
        // Set from the mode, so the check mark agrees with it even when this is called without a
        // trigger.
        AMaximizing->setChecked(true);
        AMaximizing->setToolTip(QStringLiteral("Вернуть прежние размеры"));
        if (TDataModule1 *dm = TDataModule1::instance())
            AMaximizing->setIcon(dm->ILMain.icon(17));
    } else {
        m_fullScreen = false;
        setWindowFlag(Qt::FramelessWindowHint, false);
        resize(SavedBounds.size());
        move(SavedBounds.topLeft());
        // Has the last word on position: geometry() was noted without the window's frame, and this
        // call takes it the same way, while move() counts the frame.
        setGeometry(SavedBounds);
        show();
        AMaximizing->setChecked(false);
        AMaximizing->setToolTip(QStringLiteral("Занять весь экран"));
        if (TDataModule1 *dm = TDataModule1::instance())
            AMaximizing->setIcon(dm->ILMain.icon(2));
    }
}

// Closes windows one at a time, reading the list again on each pass because a close may take
// others with it. The first four failures are counted, and a window still there is deleted
// outright; a fifth ends the loop with the remaining windows left open.
void TFMainPro::ACloseAllWindowsExecute()
{
    int failures = 0;
    while (!childWindows().isEmpty()) {
        const int noted = int(childWindows().size());
        bool failed = false;
        try {
            QMdiSubWindow *first = childWindows().first();
            first->close();
            processPendingEvents();
            // A closed frame is only marked for deferred deletion. Without delivering that here it
            // would still be listed, and the count below would take a successful close for a
            // refusal.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A window that refused to close is a failure like an error in its handler.
            failed = int(childWindows().size()) == noted;
        } catch (...) {
            failed = true;
        }
        if (!failed)
            continue;
        if (failures > 3)
            break;
        ++failures;
        const auto windows = childWindows();
        // If the count has changed, the failing window may be gone and the first one may be
        // another, so nothing is deleted.
        if (int(windows.size()) == noted && !windows.isEmpty())
            delete windows.first();
    }
    showLogo();
}

// Asks each window once and accepts a refusal, unlike ACloseAllWindowsExecute(). Deletion is
// deferred, so closed frames may still be listed on return.
void TFMainPro::CloseChildWindows()
{
    const auto windows = childWindows();
    for (QMdiSubWindow *w : windows)
        w->close();
}

// Before login both groups are off; an administrator has both; any other mode has only the sales,
// order and basket commands. Actions in neither list, such as ALogin or NewCheck, keep their
// state.
void TFMainPro::enableCommandsFor(Mode mode)
{
    const bool admin = mode == Mode::Administrator;
    const bool session = mode != Mode::BeforeLogin;
    for (QAction *a : {AddProducer, Makers, IncomeList, ListGoodsAll, ClearSale, EditListOfList})
        a->setEnabled(admin);
    for (QAction *a : {ListSale, OrderList, ShowBasket})
        a->setEnabled(session);
    // A wrong password gives a clerk's session without a word; the first panel says which one it is.
    m_modeText = admin ? QStringLiteral("Администратор") : session ? QStringLiteral("Продавец") : QString();
    // Passing the current hint again refreshes panel 0: a hint on show stays, otherwise the new
    // mode's name appears at once.
    showHint(m_hint);
}
