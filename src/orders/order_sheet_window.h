#pragma once

#include "controls/child_window.h"
#include "data/connection/db_command.h"
#include "data/stock/money.h"

#include <QDate>
#include <QList>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolBar;
class SortedListing;
class TComboBoxAdo;
class TReportList;
class WindowFrame;

// "Лист заказа": the lines of one order sheet, optionally of a period, with the price of each
// article's latest delivery and the money total; deletes lines, creates sheets, suggests the
// articles that run out, prints the sheet and exports it. A new one for each command.
class TFormOrderList : public ChildWindow
{
    Q_OBJECT
public:
    explicit TFormOrderList(QWidget *parent = nullptr);
    ~TFormOrderList() override;

    // The command "Список заказа товара": a new window in the frame, maximised and filled.
    static TFormOrderList *openIn(WindowFrame &frame);

    // The columns of the list, by position.
    enum Column { ColPosition, ColNamed, ColProducer, ColN1, ColN2, ColN3, ColQuantity, ColPrice, ColSum, ColDate };

    QToolBar *toolBar = nullptr;
    QToolBar *reorderBar = nullptr;
    QAction *GetList = nullptr;
    QAction *PrintList = nullptr;
    QAction *DelList = nullptr;
    QAction *NewOrderList = nullptr;
    QAction *SaveToFile = nullptr;
    QAction *AddRunningOut = nullptr; // "Добавить заканчивающиеся"
    TComboBoxAdo *cb_OrderLists = nullptr;
    QLabel *lbPeriodStart = nullptr; // "с"
    QDateEdit *DateStart = nullptr;
    QLabel *lbPeriodEnd = nullptr; // "по"
    QDateEdit *DateEnd = nullptr;
    QCheckBox *cbGetAll = nullptr; // "за все время"
    QLineEdit *edTotal = nullptr;
    QLabel *lbReorderThreshold = nullptr;
    QSpinBox *seReorderThreshold = nullptr;
    TReportList *ListView = nullptr;
    QMenu *pmOrderList = nullptr;

    // The sheet whose lines are on show (NoOrderSheet before the first listing and for none).
    int shownSheet() const { return m_shownSheet; }
    MoneyTotal total() const { return m_total; }

    // The user's own listing: "Получить список" and a header click turn the direction.
    void GetListExecute();
    void PrintListExecute();
    void DelListExecute();
    void NewOrderListExecute();
    void SaveToFileExecute();
    void AddRunningOutExecute();
    void ListViewColumnClick(int tag);
    void cb_OrderListsChange();

    // The listing statement of a sheet's lines, of the period when from and to are valid, without
    // its ORDER BY.
    static QString listingStatement(int sheetId, const QDate &from = {}, const QDate &to = {});
    // The ORDER BY of a sort column: its position in the listing, or 0 for the line date and name.
    static QString orderByClause(int column, bool ascending);
    // The shared ordering's ORDER BY as this listing runs it: position 0 has its own clause.
    static QString sheetOrderBy(const QString &orderBy);
    // Deletes one line: the article on the sheet on that day (no date: the line without one).
    static QString lineDeleteStatement(int goodsId, int sheetId, const QDate &date);

protected:
    void handleNotification(int code, int argument) override;
    void showEvent(QShowEvent *event) override;

private:
    struct OrderLine
    {
        int goodsId = 0;
        QDate date;
    };

    void createActions();
    void createToolBars();
    void createList();
    void createPopupMenu();
    // The program's own listing (a notification, another sheet): the order on show stays.
    void refreshLines();
    // The listing statement with its ORDER BY; throws when the database refuses it.
    bool listLines(const QString &orderBy);
    // Reads the sheet names again and selects the sheet of that ID (none when it is gone).
    void reloadSheets(int sheetId);
    bool periodIsValid() const;
    int reorderThreshold() const;
    void storeReorderThreshold(int threshold);

    DbCommand m_command;
    DbRecordSet m_rows;
    std::unique_ptr<SortedListing> m_listing;
    bool m_shownOnce = false;
    int m_shownSheet = -1;
    QString m_shownSheetName;
    QList<OrderLine> m_lines; // one per row, in the order shown
    MoneyTotal m_total;
    int m_createdSheet = 0; // the sheet this window created last, selected when the names come back
};
