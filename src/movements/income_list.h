#pragma once

#include "controls/child_window.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "data/stock/money.h"

#include <memory>

#include <QDate>

class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class SortedListing;
class TComboBoxAdo;
class TReportList;
class WindowFrame;

// "Приход товара": the deliveries of a period, of every supplier or of one, with their value and
// the period's sum. From here deliveries are added and changed (the income dialog), printed as a
// delivery note and exported. A new one opens for every use.
class TFormIncomeList : public ChildWindow
{
    Q_OBJECT
public:
    explicit TFormIncomeList(QWidget *parent = nullptr);
    ~TFormIncomeList() override;

    // A new window in the frame, maximised; it lists at once.
    static TFormIncomeList *openIn(WindowFrame &frame);

    // The columns of the list, by position (the tags are positions in the listing statement).
    enum Column { ColPosition, ColGoods, ColQuantity, ColPrice, ColTotal, ColSupplier, ColDate };

    QToolBar *toolBar = nullptr;
    QDateEdit *DateStart = nullptr;
    QDateEdit *DateEnd = nullptr;
    TComboBoxAdo *cbMakers = nullptr;
    QLineEdit *edTotal = nullptr;
    TReportList *ListView = nullptr;
    QStatusBar *statusBar = nullptr;
    QMenu *pmIncome = nullptr;

    QAction *ListIncome = nullptr;
    QAction *AddIncome = nullptr;
    QAction *UpdIncome = nullptr;
    QAction *doPrint = nullptr;
    QAction *SaveToFile = nullptr;
    QAction *RefreshMakers = nullptr;

    QString baseCaption() const { return QStringLiteral("Приход товара"); }
    const ListOrdering &ordering() const;
    // The sum of the rows listed last.
    MoneyTotal total() const { return m_total; }

    // The user's own listing: the same order column as last time reverses the direction.
    void ListIncomeExecute();
    // A listing the user did not ask for (a notification, an activation) keeps the order shown.
    void relist();
    void AddIncomeExecute();
    void UpdIncomeExecute();
    void doPrintExecute();
    void SaveToFileExecute();
    // Refills the supplier filter; the supplier chosen stays chosen while it exists.
    void RefreshMakersExecute();
    void ListViewColumnClick(int tag);

    // The listing statement without its ORDER BY; supplierId 0 or less lists every supplier.
    static QString listingStatement(const QDate &start, const QDate &end, int supplierId);
    // The delivery note's subtitle: the period and the sum.
    static QString periodLine(const QDate &start, const QDate &end, const QString &total);

protected:
    void handleNotification(int code, int argument) override;
    void activated() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createToolBar();
    void createList();
    void createPopupMenu();
    void updateActions();
    // The listing statement with that ORDER BY; raises the database's error.
    bool list(const QString &orderBy);
    void runIncomeDialog(int incomeId);

    std::unique_ptr<SortedListing> m_listing;
    QDate m_listedStart; // the period of the rows on show
    QDate m_listedEnd;
    MoneyTotal m_total;
    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_closing = false;
};
