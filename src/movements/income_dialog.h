#pragma once

#include "data/connection/db_command.h"
#include "data/stock/money.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TComboBoxAdo;
class TListBoxAdo;

// "Оформление прихода товара": records a delivery of one article, or changes a recorded one, and
// keeps the article's in and remainder in step with it. The income list creates it for one use,
// loads it with LoadIncome, sets the caption and the buttons, shows it with showModal().
class TFormIncome : public QDialog
{
    Q_OBJECT
public:
    explicit TFormIncome(QWidget *parent = nullptr);
    ~TFormIncome() override;

    QString baseCaption() const { return QStringLiteral("Оформление прихода товара"); }

    QLineEdit *edGoodsSearch = nullptr; // finds an article in the list as the user types
    QLabel *lbGoodsNotFound = nullptr;
    TListBoxAdo *lbGoods = nullptr;
    QGroupBox *gbIncome = nullptr; // "Оформить Приход"
    QLineEdit *edQuantity = nullptr;
    QLineEdit *edPr = nullptr;
    QDateEdit *dtIncomeDate = nullptr;
    QLineEdit *edOrd = nullptr;
    TComboBoxAdo *cbMakers = nullptr;
    QPushButton *sbAdd = nullptr;
    QPushButton *sbUpd = nullptr;
    QPushButton *sbClose = nullptr;

    // 0 prepares a new income; an ID loads that income for a change (its article cannot be changed).
    void LoadIncome(int id);
    int showModal();

    int incomeId() const { return m_incomeId; }
    int loadedGoodsId() const { return m_loadedGoodsId; }
    int loadedQuantity() const { return m_loadedQuantity; }

    void sbAddClick();
    void sbUpdClick();
    // Selects the first article from the top whose name holds the text, letter case aside; again
    // (findNext) from the one after the selected article, round to the top.
    void findGoods(const QString &text, bool findNext = false);

private:
    void createControls();
    void loadLists();
    void enableModeButton();
    // The input check of both buttons: the quantity a whole number other than 0, the price with
    // a digit other than 0. Empty when it passes, else what to mend.
    QString inputProblem() const;
    bool inputChecked();
    struct Values
    {
        int quantity = 0;
        QString price; // as the statement writes it
        QString date;
        int ord = 0;
        int supplier = -1; // -1: none chosen
    };
    // Throws TarvinError for a price or an order number that are no such thing.
    Values readValues() const;
    void insertIncome(int goodsId, const Values &v);
    void updateIncome(const Values &v);

    int m_incomeId = 0;
    int m_loadedQuantity = 0;
    int m_loadedGoodsId = 0;
    int m_loadedSupplierId = 0;
    // The recorded price and its text as shown: a field left so keeps the price exactly, even one
    // finer than the kopecks it shows.
    Money m_loadedPrice;
    QString m_shownPrice;
    DbCommand m_command;
    DbRecordSet m_rows;
};
