#pragma once

#include "controls/lazy_insides.h"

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
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormClearSale(QWidget *parent = nullptr);

    LazyPart<QDateEdit> DateTimePickerStart{m_insides};
    LazyPart<QDateEdit> DateTimePickerStop{m_insides};
    LazyPart<QCheckBox> cbClearAll{m_insides};
    LazyPart<QCheckBox> cbInitialization{m_insides};
    LazyPart<QLabel> lbResetNote{m_insides}; // turns cream while the reset is ticked
    LazyPart<QPushButton> btOk{m_insides};
    LazyPart<QPushButton> btCancel{m_insides};

    // The command "Очистка списка продаж": the dialog, the branch chosen, its question, its
    // statements in one transaction, then the notification. Throws DbError when a statement fails
    // (nothing is changed then and nothing is posted).
    void ClearSaleExecute();

    void setVisible(bool visible) override;

private:
    // The options and the buttons: when first shown, not at start-up.
    void buildInsides();
    void cbInitializationClick();
    // The branch chosen in the dialog, after its question or check; false when refused.
    bool runChosenBranch();
};
