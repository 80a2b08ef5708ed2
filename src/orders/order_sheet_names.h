#pragma once

#include "controls/child_window.h"
#include "data/connection/db_command.h"

class QAction;
class QMenu;
class QToolBar;
class TListBoxAdo;
class WindowFrame;

// "Списки заказов": the names of the order sheets, to list, add, rename and delete. A deleted
// sheet takes its lines along; lines whose sheet is gone are cleaned up on every deletion of
// lines, except those put on no sheet. The frame keeps one.
class TFormEditList : public ChildWindow
{
    Q_OBJECT
public:
    explicit TFormEditList(QWidget *parent = nullptr);
    ~TFormEditList() override;

    // The command "Список листов заказа": the frame's one names window, created when there is
    // none, its list read again, shown and made the active one.
    static TFormEditList *showIn(WindowFrame &frame);

    QToolBar *toolBar = nullptr;
    QAction *aList = nullptr;
    QAction *aListAdd = nullptr;
    QAction *aListUpd = nullptr;
    QAction *aListDel = nullptr;
    TListBoxAdo *lbSheetNames = nullptr;
    QMenu *PMListOfList = nullptr;

    void aListExecute();
    void aListAddExecute();
    void aListUpdExecute();
    void aListDelExecute();
    // Reads the names again; the sheet of that ID stays selected (none when it is gone).
    void readNames(int selectId);

protected:
    void handleNotification(int code, int argument) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    // The selected sheet's index, or -1 after telling the user that none is selected.
    int selectedIndexOrSay() const;

    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_closing = false;
};
