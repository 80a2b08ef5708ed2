#pragma once

#include <QDialog>
#include <QString>

class DbCommand;
class DbConnection;
class DbRecordSet;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TComboBoxAdo;
class UpDownArrows;

// "Продажа / Списание товара": sells one article, or changes a sale recorded earlier, under the
// store's date rules; from here the article also goes on an order sheet, into the basket, on an
// open receipt, and on or off the price-tag list. One instance serves the whole run. It has no
// command of its own: each caller prepares it and lends its own command and record set.
class TFormSale : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSale(QWidget *parent = nullptr);
    ~TFormSale() override;

    static TFormSale *instance();

    // A new sale of the article: the name, the article's ID, outgo 0, the lent command and record
    // set, and the quantity arrows' maximum := ReadAvailable(goodsId, 0).
    void prepareNewSale(const QString &goodsName, int goodsId, DbCommand *command, DbRecordSet *rows);
    // A change of the recorded sale outgoId (the sales list): article 0 until ReadAvailable finds it.
    void prepareChange(const QString &goodsName, int outgoId, DbCommand *command, DbRecordSet *rows);
    // in - out of the article (goodsId > 0) or of the article of outgo outgoId; 0 when there is
    // none. The dialog's article ID becomes goodsId, then the ID of the row found.
    int ReadAvailable(int goodsId, int outgoId);

    // Runs the showing steps and the modal loop; returns QDialog::Accepted after "Продать/Списать",
    // Rejected otherwise. A database error while reading the sale is shown and the dialog is not.
    int showModal();

    QString baseCaption() const { return m_baseCaption; }
    int goodsId() const { return m_goodsId; }
    int outgoId() const { return m_outgoId; }
    int oldQuantity() const { return m_oldQuantity; }
    int soldTotal() const { return m_soldTotal; }

    QLabel *lbNamed = nullptr;
    QLineEdit *edNamed = nullptr;
    QLabel *lbPrice = nullptr;
    QLineEdit *edPrice = nullptr;
    QLabel *lbQuantity = nullptr;
    QLineEdit *edQuantity = nullptr;
    UpDownArrows *udQuantity = nullptr;
    QLabel *lbDate = nullptr;
    QDateEdit *dtSaleDate = nullptr;
    QLabel *lbQuantityAll = nullptr;
    QLineEdit *edQuantity_all = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
    QToolButton *sbAddToBasket = nullptr; // basket
    QToolButton *sbPrice2List = nullptr;
    QToolButton *sbPrice2ListDel = nullptr;
    QGroupBox *gbAddTo = nullptr; // "В список заказа"
    TComboBoxAdo *cb_OrderLists = nullptr;
    QToolButton *sbAddToOrderList = nullptr; // order sheet
    QLabel *lbQOrder = nullptr;
    QSpinBox *seQOrder = nullptr;
    QLabel *lbCheckGoods = nullptr;
    TComboBoxAdo *cb_CheckGoods = nullptr;
    QToolButton *sbAddToReceipt = nullptr; // receipt

    // The showing steps: caption, price-tag buttons, the sale or the article's price, the arrows,
    // the sold total, the order sheets and the open receipts. Throws DbError.
    void FormShow();

    void btOkClick();
    void btCancelClick();
    void AddToOrderListClick();
    void AddToBasketClick();
    void AddToReceiptClick();
    void sbPrice2ListClick();
    void sbPrice2ListDelClick();
    void cb_OrderListsChange();

private:
    // The caller's preparation: the article or the sale to change, the lent command and rows.
    void prepare(const QString &goodsName, int goodsId, int outgoId, DbCommand *command, DbRecordSet *rows);
    DbCommand &command();
    DbRecordSet &rows();
    // The session's connection, which the lent command runs on too.
    DbConnection &saleConnection();

    bool inputIsValid() const;
    bool dateRulesAllow() const;
    // false when a database error stopped it: rolled back and shown, the dialog stays open.
    bool sellNew();
    enum class Change { Written, Refused, Failed };
    Change changeSale();
    int readSoldTotal();
    void selectOrderSheet();
    void loadReceipts();
    void setPriceTagButtons(bool onTheList);

    QString m_baseCaption;
    int m_goodsId = 0;
    int m_outgoId = 0;
    int m_oldQuantity = 0;
    int m_soldTotal = 0;
    int m_availableMaximum = 0;
    DbCommand *m_command = nullptr;
    DbRecordSet *m_rows = nullptr;
    bool m_selling = false;
};
