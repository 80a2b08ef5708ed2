/*
 * Lists the order sheet names in one box and lets the user add, rename and delete them. The tool
 * bar and the popup menu run the same four actions. The add and delete commands write through
 * m_command, read the box again so the user sees the result at once, pause, and only then post
 * what changed. Renaming goes through the list box itself. Sheets are followed by ID and not by
 * row, because the list can be read again while a prompt is open. Notices from the bus come back
 * in through handleNotification.
 */
#include "order_sheet_names.h"

#include "controls/data_module.h"
#include "controls/list_box_ado.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/wait_cursor.h"
#include "controls/window_frame.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/stock/order_sheets.h"

#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// As the list box pauses after each of its writes: other windows refresh meanwhile.
constexpr int PauseAfterWriteMs = 1000;
// The brackets belong to the name: it contains spaces, and SQL would otherwise read it as several
// words.
const QString SheetTable = QStringLiteral("[Список листов заказа]");
} // namespace

TFormEditList::TFormEditList(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormEditList"));
    setWindowTitle(QStringLiteral("Списки заказов"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(16));

    createActions();
    toolBar = listToolBar(this);
    for (QAction *a : {aList, aListAdd, aListUpd, aListDel})
        toolBar->addAction(a);

    lbSheetNames = new TListBoxAdo(this);
    lbSheetNames->setObjectName(QStringLiteral("lbSheetNames"));
    lbSheetNames->TableName = SheetTable;
    lbSheetNames->AutoIncrement = false;

    // The menu holds the tool bar's own action objects, so a change to an action shows in both
    // places.
    PMListOfList = new QMenu(lbSheetNames);
    PMListOfList->setObjectName(QStringLiteral("PMListOfList"));
    for (QAction *a : {aList, aListAdd, aListUpd, aListDel})
        PMListOfList->addAction(a);
    attachPopupMenu(lbSheetNames, PMListOfList);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(lbSheetNames, 1);
    // Narrow, as a list of names needs; never narrower than its tool bar.
    resize(qMax(255, toolBar->sizeHint().width()), 320);
}

TFormEditList::~TFormEditList() = default;

TFormEditList *TFormEditList::showIn(WindowFrame &frame)
{
    // The cast gives null for an empty pointer as well as for an object of another type; either
    // way a new window is made.
    auto *window = qobject_cast<TFormEditList *>(frame.OrderSheetNamesWindow.data());
    if (!window) {
        window = new TFormEditList;
        // Recorded in the frame before it is added, so a lookup made while the window is being
        // added already finds it.
        frame.OrderSheetNamesWindow = window;
        frame.addChildWindow(window);
    }
    // A kept window may date from an earlier session, so its command and its list box both get the
    // current connection string on each call.
    window->m_command.setConnectionString(SessionState.ConnectionString);
    // Taken before the box is switched off and read again. The row may move: if a name above it
    // was deleted, sheet 7 at row 3 comes back at row 2, and the ID finds it there.
    const int selected = window->lbSheetNames->SelectedID();
    window->lbSheetNames->setConnectionString(SessionState.ConnectionString);
    window->lbSheetNames->setActive(false);
    window->lbSheetNames->TableName = SheetTable;
    window->lbSheetNames->setActive(true);
    window->lbSheetNames->setItemIndex(window->lbSheetNames->IndexOfID(selected));
    frame.activateChildWindow(window);
    frame.hideLogo();
    return window;
}

void TFormEditList::createActions()
{
    aList = listAction(this, "aList", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    aListAdd = listAction(this, "aListAdd", QStringLiteral("Добавить наименование списка"),
                          QStringLiteral("Добавить наименование списка"), 1);
    aListUpd = listAction(this, "aListUpd", QStringLiteral("Изменить наименование списка"),
                          QStringLiteral("Изменить наименование списка"), 2);
    aListDel = listAction(this, "aListDel", QStringLiteral("Удалить наименование списка"),
                          QStringLiteral("Удалить наименование списка"), 3);
    // An action missing from this table would still show in the tool bar and the menu but have no
    // handler.
    const std::pair<QAction *, void (TFormEditList::*)()> handlers[] = {
        {aList, &TFormEditList::aListExecute},
        {aListAdd, &TFormEditList::aListAddExecute},
        {aListUpd, &TFormEditList::aListUpdExecute},
        {aListDel, &TFormEditList::aListDelExecute},
    };
    connectCommands(this, handlers);
}

void TFormEditList::closeEvent(QCloseEvent *event)
{
    // The flag keeps the notice to one, even when the window gets more than one close event.
    if (!m_closing) {
        m_closing = true;
        NotificationBus::post(Notify::OrderSheetNamesWindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

void TFormEditList::handleNotification(int code, int)
{
    switch (code) {
    case Notify::OrderSheetNamesChanged:
        // The argument is ignored here: a sheet created elsewhere appears in the list without
        // taking the selection.
        readNames(lbSheetNames->SelectedID());
        break;
    case Notify::OrderLinesDeleted:
        DeleteOrphanOrderLines(m_command);
        break;
    default:
        break;
    }
}

void TFormEditList::readNames(int selectId)
{
    // The read comes first, since the row of an ID is only known in the fresh list.
    lbSheetNames->ReadItems();
    lbSheetNames->setItemIndex(lbSheetNames->IndexOfID(selectId));
}

int TFormEditList::selectedIndexOrSay() const
{
    // Callers simply return on a negative index; the user has been told here already.
    const int index = lbSheetNames->ItemIndex();
    if (index < 0)
        UserPrompt::information(QStringLiteral("Список не выбран!"));
    return index;
}

void TFormEditList::aListExecute()
{
    readNames(lbSheetNames->SelectedID());
}

void TFormEditList::aListAddExecute()
{
    const std::optional<QString> answer = UserPrompt::inputText(QStringLiteral("Заведение нового списка заказов"),
                                                                QStringLiteral("Введите наименование нового списка"));
    if (!answer)
        return;
    // A name of blanks only counts as no name, and nothing is written, just as when the prompt is
    // cancelled.
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    int id = 0;
    {
        SqlWaitCursor wait;
        // The block ends the wait cursor before the list is read and the pause begins. The
        // returned ID selects the new row and travels with the notice below.
        id = AddOrderSheet(m_command, m_rows, name);
    }
    readNames(id);
    pauseWithEvents(PauseAfterWriteMs);
    NotificationBus::post(Notify::OrderSheetNamesChanged, id);
}

void TFormEditList::aListUpdExecute()
{
    const int index = selectedIndexOrSay();
    if (index < 0)
        return;
    const int id = lbSheetNames->IDOfIndex(index);
    const std::optional<QString> answer =
        UserPrompt::inputText(QStringLiteral("Изменить наименование - ") + lbSheetNames->item(index)->text(),
                              QStringLiteral("Введите наименование нового списка"));
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    // The box let other windows' handlers run; the list may have been read again meanwhile.
    const int at = lbSheetNames->IndexOfID(id);
    // The sheet is no longer listed, so there is no row left to rename.
    if (at < 0)
        return;
    lbSheetNames->RenameRecord(name, at);
    // Argument 0 says that no sheet was created. There is no pause here because the list box makes
    // its own after a write.
    NotificationBus::post(Notify::OrderSheetNamesChanged, 0);
}

void TFormEditList::aListDelExecute()
{
    const int index = selectedIndexOrSay();
    if (index < 0)
        return;
    // Fixed before the question is asked, so the sheet deleted is the one named in it even if the
    // selection moves meanwhile.
    const int id = lbSheetNames->IDOfIndex(index);
    const QString question =
        QStringLiteral("Удалить запись ") + lbSheetNames->item(index)->text() + QStringLiteral(" из списка?");
    if (UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::Yes | UserPrompt::No, UserPrompt::No) !=
        UserPrompt::Yes)
        return;
    {
        SqlWaitCursor wait;
        DeleteOrderSheet(m_command, id);
    }
    // If the deleted sheet was still the selected one, its ID is not found any more and no row
    // stays selected.
    readNames(lbSheetNames->SelectedID());
    pauseWithEvents(PauseAfterWriteMs);
    // The order sheet windows read their lines again, and their sheet boxes lose the sheet.
    NotificationBus::post(Notify::OrderLinesDeleted, id);
    NotificationBus::post(Notify::OrderSheetNamesChanged, 0);
}
