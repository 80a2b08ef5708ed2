#pragma once

#include "controls/child_window.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class TReportList;

// "Список товаров (все наименования)": the search over the whole catalogue by a part of the name
// or of any part number, optionally of one producer. From the result an article is sold or a
// delivery of it booked on its card. A new window each time the command runs.
class TFormGoodsListAll : public ChildWindow
{
    Q_OBJECT
public:
    explicit TFormGoodsListAll(QWidget *parent = nullptr);
    ~TFormGoodsListAll() override;

    enum Column { ColNamed, ColProducer, ColPrice, ColQuantity, ColN1, ColN2, ColN3 };

    QToolBar *toolBar = nullptr;
    QLineEdit *edNamed = nullptr;
    QComboBox *cbProducer = nullptr;
    TReportList *ListView = nullptr;
    QStatusBar *statusBar = nullptr;
    QMenu *pmGoods = nullptr;

    QAction *ListGoodsAll = nullptr;
    QAction *SaleIt = nullptr;
    QAction *Income = nullptr;
    QAction *RefreshProducer = nullptr;
    QAction *SaveToFile = nullptr;

    const ListOrdering &ordering() const { return m_ordering; }

    // The user's own listing: a repeated column reverses the direction.
    void ListGoodsAllExecute();
    void SaleItExecute();
    void IncomeExecute();
    void RefreshProducerExecute();
    void SaveToFileExecute();
    void ListViewColumnClick(int tag);
    void pmGoodsPopup();

protected:
    void handleNotification(int code, int argument) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createToolBar();
    void createList();
    void list(const QString &orderBy);
    // Enter in the search field: list, then a scanned code that is one article's number sells it.
    void searchTyped();
    void refreshQuantity(int goodsId);
    int selectedProducer() const;

    ListOrdering m_ordering;
    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_closing = false;
};
