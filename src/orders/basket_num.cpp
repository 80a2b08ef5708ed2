/*
 * Builds a small modal dialog for the quantity of one basket line and fills it from the database.
 * The constructor only lays out the widgets; the article's name and the limits of the spin box
 * come from FormShow, which must run after GoodsID and LineQuantity are set. Nothing is written
 * here: OK and Cancel just end the dialog, and the chosen number stays in the spin box for the
 * caller.
 */
#include "basket_num.h"

#include "core/session_state.h"
#include "data/stock/stock_ops.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormBasketNum::TFormBasketNum(QWidget *parent) : QDialog(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormBasketNum"));
    setWindowTitle(QStringLiteral("Корзина - изменение кол-ва товара"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    edNamed = new QLineEdit(this);
    edNamed->setObjectName(QStringLiteral("edNamed"));
    edNamed->setEnabled(false);
    edNamed->setReadOnly(true);
    edNamed->setMinimumWidth(edNamed->fontMetrics().averageCharWidth() * 40);
    lbNamed = new QLabel(QStringLiteral("Наименование"), this);
    lbNamed->setBuddy(edNamed);

    seQuantity = new QSpinBox(this);
    seQuantity->setObjectName(QStringLiteral("seQuantity"));
    // Holds nothing but 0 until FormShow has read the stock.
    seQuantity->setRange(0, 0);
    seQuantity->setAlignment(Qt::AlignRight);
    // Wide enough for any quantity, whatever the range of the moment.
    seQuantity->setMinimumWidth(seQuantity->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                                seQuantity->fontMetrics().height() * 2);
    lbQuantity = new QLabel(QStringLiteral("Кол-во"), this);
    lbQuantity->setBuddy(seQuantity);
    lbStock = new QLabel(this);
    lbStock->setObjectName(QStringLiteral("lbStock"));
    lbZeroNote = new QLabel(QStringLiteral("0 — убрать товар из корзины"), this);
    lbZeroNote->setObjectName(QStringLiteral("lbZeroNote"));

    btOk = new QPushButton(QStringLiteral("Изменить"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbNamed);
    layout->addWidget(edNamed);
    auto *quantity = new QGridLayout();
    quantity->addWidget(lbQuantity, 0, 0);
    quantity->addWidget(seQuantity, 1, 0);
    quantity->addWidget(lbStock, 1, 1);
    quantity->addWidget(lbZeroNote, 2, 0, 1, 2);
    quantity->setColumnStretch(1, 1);
    layout->addLayout(quantity);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint: the user cannot resize it, yet it grows when FormShow
    // widens the name field.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormBasketNum::FormShow()
{
    const QString g = QString::number(GoodsID);
    m_command.setCommandText(QStringLiteral("SELECT * FROM Товар WHERE ID = ") + g + QLatin1Char(';'));
    m_command.open(m_rows);
    // An article no longer in the table gives an empty name, not an error.
    edNamed->setText(m_rows.eof() ? QString() : m_rows.field(QStringLiteral("Named")).asString());
    // Closed here because AvailableQuantity below is handed the same record set.
    m_rows.close();
    // The whole name in sight, up to a width that still fits a screen.
    const QFontMetrics metrics = edNamed->fontMetrics();
    // With an average character 7 pixels wide the limits are 280 and 630: a name of 400 pixels
    // gets 421, a very short one 280, a very long one 630.
    edNamed->setMinimumWidth(qBound(metrics.averageCharWidth() * 40,
                                    metrics.horizontalAdvance(edNamed->text()) + metrics.averageCharWidth() * 3,
                                    metrics.averageCharWidth() * 90));

    // A negative result counts as 0, so the range below can't turn upside down.
    const int available = qMax(0, AvailableQuantity(m_command, m_rows, GoodsID));
    seQuantity->setRange(0, available);
    // The range has to be set first, because a spin box clips its value to the range in force. A
    // line of 7 with 3 in stock starts at 3.
    seQuantity->setValue(qBound(0, LineQuantity, available));
    lbStock->setText(QStringLiteral(" Всего (") + QString::number(available) + QLatin1Char(')'));
    // With nothing in stock the only value is 0: say so, for OK then takes the line out.
    lbZeroNote->setText(available > 0 ? QStringLiteral("0 — убрать товар из корзины")
                                      : QStringLiteral("Товара нет в наличии: 0 — убрать товар из корзины"));
    seQuantity->setFocus(Qt::OtherFocusReason);
    seQuantity->selectAll();
}
