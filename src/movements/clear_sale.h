#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

// "Удаление проданных товарахх": the options of the clearing of sales and of the reset of the
// stock book. One instance serves the whole run, so the options keep the user's last choice.
class TFormClearSale : public QDialog
{
    Q_OBJECT
public:
    explicit TFormClearSale(QWidget *parent = nullptr);

    QDateEdit *DateTimePickerStart = nullptr;
    QDateEdit *DateTimePickerStop = nullptr;
    QCheckBox *cbClearAll = nullptr;
    QCheckBox *cbInitialization = nullptr;
    QLabel *lbResetNote = nullptr; // turns cream while the reset is ticked
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

    // The command "Очистка списка продаж": the dialog, the branch chosen, its question, its
    // statements in one transaction, then the notification. Throws DbError when a statement fails
    // (nothing is changed then and nothing is posted).
    void ClearSaleExecute();

private:
    void cbInitializationClick();
    // The branch chosen in the dialog, after its question or check; false when refused.
    bool runChosenBranch();
};
