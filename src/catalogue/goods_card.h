#pragma once

#include "data/connection/db_command.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Товар": adds an article to a category or changes one, books a delivery of it on the spot and
// puts it on the price-tag print list or takes it off. The caller sets the article, category,
// notification and captions, shows it with showModal() and releases it.
class TFormGoods : public QDialog
{
    Q_OBJECT
public:
    explicit TFormGoods(QWidget *parent = nullptr);
    ~TFormGoods() override;

    QLineEdit *edNamed = nullptr;
    QComboBox *cbProducer = nullptr;
    QLineEdit *edN1 = nullptr;
    QLineEdit *edN2 = nullptr;
    QLineEdit *edN3 = nullptr;
    QLineEdit *edPrice = nullptr;
    QPushButton *sbYes = nullptr;
    QToolButton *sbSwitch = nullptr;        // "Переключить"
    QToolButton *sbPrice2List = nullptr;    // "Поместить ценник в список для печати"
    QToolButton *sbPrice2ListDel = nullptr; // "Удалить из списка печати ценников"
    QPushButton *sbCancel = nullptr;
    QGroupBox *gbIncome = nullptr; // "Оформить Приход"
    QLineEdit *edQuantity = nullptr;
    QLineEdit *edIncomePrice = nullptr;
    QDateEdit *dtIncomeDate = nullptr;
    QComboBox *cbMakers = nullptr;
    QPushButton *sbIncome = nullptr; // "Оприходовать"

    // 0: add mode; above 0: change mode for this article.
    int goodsId = 0;
    // The article "Переключить" left, to come back to.
    int rememberedGoodsId = 0;
    // A new article is filed under this category; it is also the notification's argument.
    int categoryId = 0;
    // Posted after each save and each delivery.
    int notifyCode = 0;

    QString baseCaption() const { return QStringLiteral("Товар"); }

    // Reads the article (change mode) and its latest delivery, then runs the modal loop.
    int showModal();

    void FormShow();
    void sbYesClick();
    void sbSwitchClick();
    void sbIncomeClick();
    void sbPrice2ListClick();
    void sbPrice2ListDelClick();
    // The enabling rule of "Оприходовать", on every change of the quantity or the price.
    void updateIncomeButton();

    // The ID attached to the selected item; -1 when nothing is selected.
    static int selectedId(const QComboBox *combo);
    // Selects the first item carrying id; none when no item does.
    static void selectId(QComboBox *combo, int id);

private:
    void createControls();
    void loadLists();
    void fillList(QComboBox *combo, const QString &statement, const QString &nameColumn);
    void readArticle();
    bool nameGiven();
    bool producerGiven();
    void Insert();
    void Update();
    void toChangeMode();

    DbCommand m_command;
    DbRecordSet m_rows;
};
