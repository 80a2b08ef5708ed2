#include "check_list_commands.h"

#include "check_list.h"
#include "controls/wait_cursor.h"
#include "controls/window_frame.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/connection/db_command.h"
#include "data/stock/stock_ops.h"

#include <QMdiSubWindow>

namespace {

// Before a login there is no database the receipts could live in.
bool sessionStarted()
{
    if (!SessionState.ConnectionString.isEmpty())
        return true;
    UserPrompt::information(QStringLiteral("Сначала начните сеанс: меню «Сеанс», команда «Новый сеанс»."));
    return false;
}

} // namespace

void NewCheckExecute()
{
    if (!sessionStarted())
        return;
    const std::optional<QString> name = UserPrompt::inputText(
        QStringLiteral("Новый товарный чек"), QStringLiteral("Введите наименование нового товарного чека"));
    if (!name || name->trimmed().isEmpty())
        return;
    SqlWaitCursor wait;
    DbCommand command(SessionState.ConnectionString);
    NewReceiptStatement(command, *name);
    command.execute();
}

TCheckListForm *ListCheckExecute(WindowFrame &frame)
{
    if (!sessionStarted())
        return nullptr;
    auto *window = new TCheckListForm;
    frame.addChildWindow(window);
    // The receipt's five columns and the names beside them need the frame's width.
    if (QMdiSubWindow *sub = window->subWindow())
        sub->showMaximized();
    frame.hideLogo();
    return window;
}
