#pragma once

#include "data/connection/db_command.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Корзина - изменение кол-ва товара": the new quantity of one basket line, up to the stock on
// hand. The caller sets GoodsID and LineQuantity, runs FormShow, shows it modally and reads
// seQuantity after OK; 0 takes the line out of the basket.
class TFormBasketNum : public QDialog
{
    Q_OBJECT
public:
    explicit TFormBasketNum(QWidget *parent = nullptr);

    int GoodsID = 0;
    int LineQuantity = 1;

    QLabel *lbNamed = nullptr;
    QLineEdit *edNamed = nullptr;
    QLabel *lbQuantity = nullptr;
    QSpinBox *seQuantity = nullptr;
    QLabel *lbStock = nullptr;    // the stock on hand
    QLabel *lbZeroNote = nullptr; // what 0 does
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

    // Reads the article's name and stock: the spin box goes from 0 to the stock and starts at the
    // line's quantity (no more than the stock). Throws DbError.
    void FormShow();

private:
    DbCommand m_command;
    DbRecordSet m_rows;
};
