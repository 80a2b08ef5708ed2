#pragma once

#include "controls/lazy_insides.h"
#include "data/connection/db_command.h"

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
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormMakers(QWidget *parent = nullptr);
    ~TFormMakers() override;

    LazyPart<QAction> ListMakers{m_insides};
    LazyPart<QAction> AddMakers{m_insides};
    LazyPart<QAction> UpdMakers{m_insides};
    LazyPart<TReportList> LVMaker{m_insides};
    LazyPart<QLineEdit> edNamed{m_insides};
    LazyPart<QLineEdit> edTurnto{m_insides};
    LazyPart<QLineEdit> edPosition{m_insides};
    LazyPart<QLineEdit> edPhone{m_insides};
    LazyPart<QLineEdit> edFax{m_insides};
    LazyPart<QToolButton> btAdd{m_insides};    // "Добавить" under the fields
    LazyPart<QToolButton> btUpdate{m_insides}; // "Изменить" under the fields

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

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The list, the fields and the commands: when first shown or used, not at start-up.
    void buildInsides();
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
