#pragma once

#include "controls/lazy_insides.h"
#include "data/connection/db_command.h"

#include <QDialog>
#include <QString>
#include <memory>

class DbConnection;
class QDate;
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
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormSale(QWidget *parent = nullptr);
    ~TFormSale() override;

    static TFormSale *instance();

    // A new sale of the article: the name, the article's ID, outgo 0, the lent command and record
    // set, and the quantity arrows' maximum := ReadAvailable(goodsId, 0).
    void prepareNewSale(const QString &goodsName, int goodsId);
    // A change of the recorded sale outgoId (the sales list): article 0 until ReadAvailable finds it.
    void prepareChange(const QString &goodsName, int outgoId);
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

    LazyPart<QLabel> lbNamed{m_insides};
    LazyPart<QLineEdit> edNamed{m_insides};
    LazyPart<QLabel> lbPrice{m_insides};
    LazyPart<QLineEdit> edPrice{m_insides};
    LazyPart<QLabel> lbQuantity{m_insides};
    LazyPart<QLineEdit> edQuantity{m_insides};
    LazyPart<UpDownArrows> udQuantity{m_insides};
    LazyPart<QLabel> lbDate{m_insides};
    LazyPart<QDateEdit> dtSaleDate{m_insides};
    LazyPart<QLabel> lbQuantityAll{m_insides};
    LazyPart<QLineEdit> edQuantity_all{m_insides};
    LazyPart<QPushButton> btOk{m_insides};
    LazyPart<QPushButton> btCancel{m_insides};
    LazyPart<QToolButton> sbAddToBasket{m_insides}; // basket
    LazyPart<QToolButton> sbPrice2List{m_insides};
    LazyPart<QToolButton> sbPrice2ListDel{m_insides};
    LazyPart<QGroupBox> gbAddTo{m_insides}; // "В список заказа"
    LazyPart<TComboBoxAdo> cb_OrderLists{m_insides};
    LazyPart<QToolButton> sbAddToOrderList{m_insides}; // order sheet
    LazyPart<QLabel> lbQOrder{m_insides};
    LazyPart<QSpinBox> seQOrder{m_insides};
    LazyPart<QLabel> lbCheckGoods{m_insides};
    LazyPart<TComboBoxAdo> cb_CheckGoods{m_insides};
    LazyPart<QToolButton> sbAddToReceipt{m_insides}; // receipt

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

    void setVisible(bool visible) override;

private:
    // The fields, the buttons and the order group: when first shown or used, not at start-up.
    void buildInsides();
    // The caller's preparation: the article or the sale to change; the dialog's own command on the
    // session's connection.
    void prepare(const QString &goodsName, int goodsId, int outgoId);
    DbCommand &command();
    DbRecordSet &rows();
    // The session's connection, which the dialog's command runs on.
    DbConnection &saleConnection();

    bool inputIsValid() const;
    bool dateRulesAllow() const;
    // Recorded: committed. Refused (no stock) and Unknown (the commit's answer was lost and the
    // outcome could not be found) have been told and end the dialog. Failed: rolled back and shown,
    // the dialog stays open.
    enum class NewSale { Recorded, Refused, Unknown, Failed };
    NewSale sellNew();
    // After the sale's COMMIT lost its answer: asks the server by the token and tells the clerk.
    NewSale findOutWhatBecameOf(const QString &token, int quantity, const QDate &day);
    enum class Change { Written, Refused, Failed };
    Change changeSale();
    int readSoldTotal();
    // The sold total read again after a committed sale or change; a failure says the sale stands.
    void readAfterTheCommit();
    void selectOrderSheet();
    void loadReceipts();
    void setPriceTagButtons(bool onTheList);

    QString m_baseCaption;
    int m_goodsId = 0;
    int m_outgoId = 0;
    int m_oldQuantity = 0;
    int m_soldTotal = 0;
    int m_availableMaximum = 0;
    // The dialog's own statements, never a window's: made anew for the session of each preparation.
    std::unique_ptr<DbCommand> m_command;
    DbRecordSet m_rows;
    bool m_selling = false;
};
