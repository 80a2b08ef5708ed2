#pragma once

#include "controls/child_window.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "data/stock/money.h"

#include <QDate>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class TReportList;

// "Продажа / списание товара": the sales and write-offs of a period with their total. A recorded
// sale is changed here through the sale dialog; the list is printed and exported. A new window
// each time the command runs, in both modes.
class TFormSaleList : public ChildWindow
{
    Q_OBJECT
public:
    explicit TFormSaleList(QWidget *parent = nullptr);
    ~TFormSaleList() override;

    enum Column { ColPosition, ColGoods, ColProducer, ColQuantity, ColPrice, ColTotal, ColDate };

    QToolBar *toolBar = nullptr;
    TReportList *ListView = nullptr;
    QStatusBar *statusBar = nullptr;
    QDateEdit *DateStart = nullptr;
    QDateEdit *DateEnd = nullptr;
    QLabel *LTotal = nullptr;
    QMenu *pmSales = nullptr;

    QAction *ListSale = nullptr;
    QAction *UpdSale = nullptr;
    QAction *PrintIt = nullptr;
    QAction *SaveToFile = nullptr;

    const ListOrdering &ordering() const { return m_ordering; }
    MoneyTotal total() const { return m_total; }

    // The user's own listing: a repeated column reverses the direction.
    void ListSaleExecute();
    void UpdSaleExecute();
    void PrintItExecute();
    void SaveToFileExecute();
    void ListViewColumnClick(int tag);

    // The listing statement of the period, ORDER BY included.
    static QString listingStatement(const QDate &start, const QDate &end, const QString &orderBy);
    // The printed subtitle: " c <start> по <end>" or " от <start>", then the total.
    QString printedSubtitle() const;

protected:
    void handleNotification(int code, int argument) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createToolBar();
    void createList();
    // Lists with the order clause given; the old rows stay when the statement fails.
    void list(const QString &orderBy);

    ListOrdering m_ordering;
    DbCommand m_command;
    DbRecordSet m_rows;
    MoneyTotal m_total;
    bool m_closing = false;
};
