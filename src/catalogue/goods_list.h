#pragma once

#include "category_tree_editing.h"
#include "controls/child_window.h"
#include "controls/sorted_listing.h"
#include "data/connection/db_command.h"

class QAction;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class TReportList;

// "Список товаров": the goods of one category with their part numbers, sale price and stock.
// From here articles are added, changed, deleted, sold, put on price tags, printed as a price
// list and exported. The main window keeps at most one and hands it the category to show.
class TFormGoodsList : public ChildWindow, public CategoryGoodsWindow
{
    Q_OBJECT
public:
    explicit TFormGoodsList(QWidget *parent = nullptr);
    ~TFormGoodsList() override;

    // The columns of the list, by position (the tags are positions in the listing statement).
    enum Column { ColNamed, ColProducer, ColN1, ColN2, ColN3, ColPrice, ColRemainder };

    QToolBar *toolBar = nullptr;
    TReportList *ListView = nullptr;
    QStatusBar *statusBar = nullptr;
    QLineEdit *edSearch = nullptr;
    QMenu *pmGoods = nullptr;
    // The pop-up's own "Изменить": enabled on opening for an administrator with a row selected.
    QAction *pmUpdGoods = nullptr;

    QAction *ListGoods = nullptr;
    QAction *AddGoods = nullptr;
    QAction *UpdGoods = nullptr;
    QAction *DelGoods = nullptr;
    QAction *PrintLabel = nullptr;
    QAction *SaleIt = nullptr;
    QAction *GetFont = nullptr;
    QAction *FindIt = nullptr;
    QAction *PrintLabelList = nullptr;
    QAction *ClearLabelList = nullptr;
    QAction *doPrint = nullptr;
    QAction *SaveToFile = nullptr;

    QString baseCaption() const override { return QStringLiteral("Список товаров"); }
    void showCategory(int categoryId) override;
    int category() const { return m_category; }
    const ListOrdering &ordering() const { return m_listing->ordering(); }

    // "Получить список": the user's own listing, which changes the order.
    void ListGoodsExecute();
    // A listing the window starts itself (a notification, another category): the order on show.
    void refreshList();
    void AddGoodsExecute();
    void UpdGoodsExecute();
    void DelGoodsExecute();
    void PrintLabelExecute();
    void SaleItExecute();
    void GetFontExecute();
    void FindItExecute();
    void PrintLabelListExecute();
    void ClearLabelListExecute();
    void doPrintExecute();
    void SaveToFileExecute();
    void ListViewColumnClick(int tag);
    void pmGoodsPopup();
    // Stock refresh of one article: only its "Остаток товара" cell changes.
    void refreshStock(int goodsId);

    // The statements of the window.
    static QString listingStatement(int categoryId); // without its ORDER BY
    static QString priceTagsStatement(const QList<int> &goodsIds);
    static QString priceTagListStatement();

protected:
    void handleNotification(int code, int argument) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createToolBar();
    void createList();
    void createPopupMenu();
    // The listing statement with orderBy; false when it failed (the list keeps its rows).
    bool listGoods(const QString &orderBy);
    void deleteArticle(int goodsId, const QString &name);
    void showPriceTags(const QString &statement);
    void runGoodsCard(int goodsId);

    int m_category = 0;
    std::unique_ptr<SortedListing> m_listing;
    DbCommand m_command;
    DbRecordSet m_rows;
    bool m_shownOnce = false;
    bool m_closing = false;
};
