#pragma once

#include "controls/child_window.h"
#include "controls/drag_rows.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "data/stock/money.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class SortedListing;
class TListBoxAdo;
class TReportList;
struct ReportListDragData;
struct SaleOfLines;

// "Список Товарных чеков | Список товаров по выбранному чеку": the sales receipts on the left,
// unpaid or paid, and the lines of the receipt on show on the right. Goods rows dropped from the
// goods list go onto an unpaid receipt; an unpaid receipt is printed, exported and sold in one go,
// all its lines or none, and is paid then. A paid receipt is only listed, printed and exported.
class TCheckListForm : public ChildWindow
{
    Q_OBJECT
public:
    explicit TCheckListForm(QWidget *parent = nullptr);
    ~TCheckListForm() override;

    QSplitter *splitter = nullptr;
    QToolBar *namesToolBar = nullptr;
    QAction *aList = nullptr;
    QAction *aListAdd = nullptr;
    QAction *aListUpd = nullptr;
    QAction *aListDel = nullptr;
    QCheckBox *cbPayed = nullptr;
    TListBoxAdo *lbReceipts = nullptr; // the receipts
    QMenu *pmNames = nullptr;

    QToolBar *toolBar = nullptr;
    QAction *updNumOfGoods = nullptr;
    QAction *delGoodsFromCheck = nullptr;
    QAction *PrintCheck = nullptr;
    QAction *SaveAsFile = nullptr;
    QAction *SaleByList = nullptr;
    QLabel *lbTotal = nullptr; // "Итого на сумму: "
    QLabel *LTotal = nullptr;
    TReportList *ListView = nullptr; // the lines of the receipt on show
    QMenu *pmLines = nullptr;

    // The receiver of goods rows dropped on the lines: AddGoodsToReceipt.
    TDragClass_Data LinesDropReceiver;

    // The receipt whose lines are on show; 0 before any.
    int receiptId() const { return m_receiptId; }
    bool paidShown() const { return m_paidShown; }
    MoneyTotal total() const { return m_total; }
    const ListOrdering &ordering() const;

    void aListExecute();
    void aListAddExecute();
    void aListUpdExecute();
    void aListDelExecute();
    void cbPayedClick();
    // A click on a receipt's name: its lines go on show.
    void lbReceiptsClick();
    void updNumOfGoodsExecute();
    void delGoodsFromCheckExecute();
    void PrintCheckExecute();
    void SaveAsFileExecute();
    void SaleByListExecute();
    void ListViewColumnClick(int tag);

    // Drops on the lines: only goods rows from the goods list, and only onto an unpaid receipt on show.
    bool DragOverList(const ReportListDragData &data) const;
    void DragDropOnList(const ReportListDragData &data);
    void AddGoodsToReceipt(int receiptId, const DraggedRows &rows);

    static QString namesStatement(bool paid);
    // The lines of a receipt, without their ORDER BY.
    static QString linesStatement(int receiptId);

protected:
    void handleNotification(int code, int argument) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    QWidget *createNamesPanel();
    QWidget *createLinesPanel();
    void updateActions();
    // Refills the names; the receipt keep stays on show when it is still listed, else the first.
    void readNames(int keep);
    void showReceipt(int receiptId);
    void clearLines();
    // The lines of the receipt on show in the order given; false when the statement failed.
    bool fillLines(const QString &orderBy);
    void refreshLines();
    QString shownOrder() const;
    QString receiptName(int receiptId) const;
    // Whether the receipt on show may still be changed, as the database has it now; says why not.
    bool receiptOnShowIsOpen();
    void reportSale(const SaleOfLines &sale, const QString &name);

    int m_receiptId = 0;
    bool m_paidShown = false;
    bool m_fillingNames = false;
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_selling = false;
    std::unique_ptr<SortedListing> m_listing;
    MoneyTotal m_total;
    DbCommand m_command;
    DbRecordSet m_rows;
};
