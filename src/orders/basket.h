#pragma once

#include "controls/child_window.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "data/stock/money.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class SortedListing;
class TReportList;
class WindowFrame;
struct SaleOfLines;

// "Корзина": the goods picked for one customer, with their current prices and the total. Lines
// are changed, removed, printed as a sales receipt, exported, and sold together in one go, after
// which the sold lines leave the basket. The frame keeps at most one basket window.
class TFormBasket : public ChildWindow
{
    Q_OBJECT
public:
    explicit TFormBasket(QWidget *parent = nullptr);
    ~TFormBasket() override;

    // ShowBasket: the frame's basket window, created when there is none, shown and given the focus.
    static TFormBasket *ShowBasketExecute(WindowFrame &frame);

    QToolBar *toolBar = nullptr;
    QLabel *lbTotal = nullptr; // "Итого на сумму "
    QLabel *LTotal = nullptr;
    TReportList *ListView = nullptr;
    QMenu *pmBasket = nullptr;

    QAction *ListBasket = nullptr;
    QAction *UpdBasket = nullptr;
    QAction *DelBasket = nullptr;
    QAction *PrintBasket = nullptr;
    QAction *SaleByList = nullptr;
    QAction *SaveToFile = nullptr;

    MoneyTotal total() const { return m_total; }
    const ListOrdering &ordering() const;

    void ListBasketExecute();
    void UpdBasketExecute();
    void DelBasketExecute();
    void PrintBasketExecute();
    void SaleByListExecute();
    void SaveToFileExecute();
    void ListViewColumnClick(int tag);

    // The listing statement without its ORDER BY.
    static QString listingStatement();

protected:
    void handleNotification(int code, int argument) override;
    // Each time it comes forward it shows what the basket holds now.
    void activated() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createToolBar();
    void createList();
    void createPopupMenu();
    // The rows in the order given; false when the statement failed (the list keeps what it showed).
    bool fillLines(const QString &orderBy);
    // The ORDER BY of the rows on show, so that a sale goes through them top to bottom.
    QString shownOrder() const;
    void reportSale(const SaleOfLines &sale);

    std::unique_ptr<SortedListing> m_listing;
    MoneyTotal m_total;
    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_closing = false;
    bool m_selling = false;
};
