#pragma once

#include "data/db_command.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QSplitter;
class QToolButton;
class TReportList;

// "Поставщики": the firms deliveries come from, with a contact person, the person's position,
// telephone and fax. Suppliers are added and changed, never deleted. Created at start-up; shown
// without blocking the frame; a new session hides it.
class TFormMakers : public QWidget
{
    Q_OBJECT
public:
    explicit TFormMakers(QWidget *parent = nullptr);
    ~TFormMakers() override;

    QAction *ListMakers = nullptr;
    QAction *AddMakers = nullptr;
    QAction *UpdMakers = nullptr;
    TReportList *LVMaker = nullptr;
    QLineEdit *edNamed = nullptr;
    QLineEdit *edTurnto = nullptr;
    QLineEdit *edPosition = nullptr;
    QLineEdit *edPhone = nullptr;
    QLineEdit *edFax = nullptr;
    QToolButton *btAdd = nullptr;    // "Добавить" under the fields
    QToolButton *btUpdate = nullptr; // "Изменить" under the fields

    // The supplier loaded into the fields by a double click (0: none, "Изменить" is disabled), and
    // the row the list selects again after each listing.
    int EditedMakerID = 0;
    int LastClickedMakerID = 0;

    // The command "Список производителей (фирмы)": shows the window, or brings it to the front.
    void showWindow();
    // A new session: hidden, fields and list empty, nothing loaded; the next showing reads the
    // session's database.
    void forgetSession();

    void FormShow();
    void ListMakersExecute();
    void AddMakersExecute();
    void UpdMakersExecute();
    void LVMakerClick(int row);
    void LVMakerDblClick(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createFields();
    void connectCommands();
    void updateCommands();
    QList<QLineEdit *> fields() const;
    bool nameAcceptable(int exceptId);

    QSplitter *m_splitter = nullptr;
    bool m_placed = false;
    DbCommand m_command;
    DbRecordSet m_rows;
};
