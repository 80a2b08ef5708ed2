/*
 * Runs a modal window that sells or writes off one article, or changes a sale already recorded. A
 * caller first runs prepareNewSale or prepareChange, which creates the database command and reads
 * the stock, then showModal, which fills the fields and runs the dialog. A sale id of 0 marks a
 * new sale; btOkClick uses it to choose between sellNew and changeSale, which both write inside a
 * transaction. The handlers share one command and one record set, so a result is closed before the
 * next statement is opened. The small buttons put the article on an order sheet, a receipt, the
 * basket or the price tag list.
 */
#include "sale_dialog.h"

#include "controls/combo_box_ado.h"
#include "controls/data_module.h"
#include "controls/wait_cursor.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"
#include "data/stock/price_input.h"
#include "data/stock/receipt_lines.h"
#include "data/stock/sale_change.h"
#include "data/stock/sale_date_rule.h"
#include "data/stock/sale_token.h"
#include "data/stock/sell_lines.h"
#include "data/stock/stock_ops.h"
#include "up_down_arrows.h"
#include "whole_number.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set by the constructor to the newest dialog. QPointer turns null by itself when that dialog is
// destroyed, so instance() never returns a dangling pointer.
QPointer<TFormSale> g_instance;

} // namespace

// Sets only the window's own properties; the fields, buttons and connections are made in
// buildInsides.
TFormSale::TFormSale(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSale"));
    g_instance = this;
    m_baseCaption = QStringLiteral("Продажа / Списание товара");
    setWindowTitle(m_baseCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

// Creates the child widgets, lays them out and connects the buttons. The values given here are
// only starting ones: FormShow sets quantity, price, date and limits again for each showing.
void TFormSale::buildInsides()
{
    TDataModule1 *dm = TDataModule1::instance();
    auto smallButton = [this, dm](const QString &name, int image, const QString &hint) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        // Without a data module the buttons still work, they just carry no icon.
        if (dm)
            button->setIcon(dm->IL_List.icon(image));
        button->setToolTip(hint);
        button->setAutoRaise(true);
        return button;
    };
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    edNamed = new QLineEdit(this);
    edNamed->setObjectName(QStringLiteral("edNamed"));
    edNamed->setEnabled(false);
    edNamed->setReadOnly(true);
    lbNamed = label(QStringLiteral("Наименование"), edNamed);

    edPrice = new QLineEdit(this);
    edPrice->setObjectName(QStringLiteral("edPrice"));
    edPrice->setEnabled(false);
    edPrice->setAlignment(Qt::AlignRight);
    lbPrice = label(QStringLiteral("Цена"), edPrice);

    edQuantity = new QLineEdit(QStringLiteral("1"), this);
    edQuantity->setObjectName(QStringLiteral("edQuantity"));
    edQuantity->setAlignment(Qt::AlignRight);
    udQuantity = new UpDownArrows(this);
    udQuantity->setObjectName(QStringLiteral("udQuantity"));
    udQuantity->setBuddy(edQuantity);
    udQuantity->setMinimum(1);
    lbQuantity = label(QStringLiteral("Кол-во"), edQuantity);

    dtSaleDate = new QDateEdit(Clock::today(), this);
    dtSaleDate->setObjectName(QStringLiteral("dtSaleDate"));
    dtSaleDate->setCalendarPopup(true);
    dtSaleDate->setDisplayFormat(appLocale().dateFormat(QLocale::ShortFormat));
    // Clerk mode until a showing decides otherwise.
    dtSaleDate->setEnabled(false);
    lbDate = label(QStringLiteral("Дата"), dtSaleDate);

    edQuantity_all = new QLineEdit(QStringLiteral("0"), this);
    edQuantity_all->setObjectName(QStringLiteral("edQuantity_all"));
    edQuantity_all->setReadOnly(true);
    edQuantity_all->setAlignment(Qt::AlignRight);
    lbQuantityAll = label(QStringLiteral("Всего продано"), edQuantity_all);

    sbAddToBasket = smallButton(QStringLiteral("sbAddToBasket"), 14, QString());
    sbPrice2List =
        smallButton(QStringLiteral("sbPrice2List"), 13, QStringLiteral("Поместить ценник в список для печати"));
    sbPrice2ListDel =
        smallButton(QStringLiteral("sbPrice2ListDel"), 3, QStringLiteral("Удалить из списка печати ценников"));

    gbAddTo = new QGroupBox(QStringLiteral("В список заказа"), this);
    gbAddTo->setObjectName(QStringLiteral("gbAddTo"));
    // A child widget paints its palette's Window colour only with this switched on; without it the
    // cream set below would not show.
    gbAddTo->setAutoFillBackground(true);
    QPalette cream = gbAddTo->palette();
    cream.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    gbAddTo->setPalette(cream);

    cb_OrderLists = new TComboBoxAdo(gbAddTo);
    cb_OrderLists->setObjectName(QStringLiteral("cb_OrderLists"));
    cb_OrderLists->TableName = QStringLiteral("[Список листов заказа]");
    cb_OrderLists->setMinimumWidth(200);
    sbAddToOrderList = smallButton(QStringLiteral("sbAddToOrderList"), 16, QStringLiteral("Добавить в список заказа"));
    // smallButton parents its button to the dialog, so the button is moved into the group whose
    // layout holds it.
    sbAddToOrderList->setParent(gbAddTo);
    seQOrder = new QSpinBox(gbAddTo);
    seQOrder->setObjectName(QStringLiteral("seQOrder"));
    // The lower limit of 1 matters to AddToOrderListClick, which puts the value straight into its
    // statement and adds it to an existing line.
    seQOrder->setRange(1, 100000);
    seQOrder->setValue(1);
    lbQOrder = new QLabel(QStringLiteral("Кол-во"), gbAddTo);
    lbQOrder->setBuddy(seQOrder);
    cb_CheckGoods = new TComboBoxAdo(gbAddTo);
    cb_CheckGoods->setObjectName(QStringLiteral("cb_CheckGoods"));
    // loadReceipts copies this name into its SELECT as it stands, so the square brackets belong
    // here: the name contains a space.
    cb_CheckGoods->TableName = QStringLiteral("[Товарный чек]");
    lbCheckGoods = new QLabel(QStringLiteral("В товарный чек"), gbAddTo);
    lbCheckGoods->setBuddy(cb_CheckGoods);
    sbAddToReceipt = smallButton(QStringLiteral("sbAddToReceipt"), 15, QStringLiteral("Добавить в товарный чек"));
    sbAddToReceipt->setParent(gbAddTo);

    btOk = new QPushButton(QStringLiteral("Продать/Списать"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    // Layout: the article, the sale's figures, the small buttons, the order group, the buttons.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbNamed);
    layout->addWidget(edNamed);

    auto *figures = new QGridLayout();
    figures->addWidget(lbPrice, 0, 0);
    figures->addWidget(lbQuantity, 0, 1);
    figures->addWidget(lbDate, 0, 2);
    figures->addWidget(edPrice, 1, 0);
    auto *quantity = new QHBoxLayout();
    quantity->setSpacing(0);
    quantity->addWidget(edQuantity);
    quantity->addWidget(udQuantity);
    figures->addLayout(quantity, 1, 1);
    figures->addWidget(dtSaleDate, 1, 2);
    figures->addWidget(lbQuantityAll, 2, 0);
    figures->addWidget(edQuantity_all, 3, 0);
    auto *small = new QHBoxLayout();
    small->addStretch();
    small->addWidget(sbAddToBasket);
    small->addWidget(sbPrice2List);
    small->addWidget(sbPrice2ListDel);
    figures->addLayout(small, 3, 1, 1, 2);
    for (int column = 0; column < 3; ++column)
        figures->setColumnStretch(column, 1);
    layout->addLayout(figures);

    auto *order = new QGridLayout(gbAddTo);
    order->addWidget(cb_OrderLists, 0, 0);
    order->addWidget(sbAddToOrderList, 0, 1);
    order->addWidget(lbQOrder, 0, 2);
    order->addWidget(seQOrder, 0, 3);
    order->addWidget(lbCheckGoods, 1, 0, 1, 4);
    order->addWidget(cb_CheckGoods, 2, 0);
    order->addWidget(sbAddToReceipt, 2, 1);
    order->setColumnStretch(0, 1);
    layout->addWidget(gbAddTo);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // The window follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(440);

    // Turns a member handler into a slot that runs inside runGuarded. Handlers can throw,
    // command() for one, and an exception must not travel out of a slot into Qt's event loop.
    auto guarded = [this](void (TFormSale::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(btOk, &QPushButton::clicked, this, guarded(&TFormSale::btOkClick));
    connect(btCancel, &QPushButton::clicked, this, guarded(&TFormSale::btCancelClick));
    connect(sbAddToOrderList, &QToolButton::clicked, this, guarded(&TFormSale::AddToOrderListClick));
    connect(sbAddToBasket, &QToolButton::clicked, this, guarded(&TFormSale::AddToBasketClick));
    connect(sbAddToReceipt, &QToolButton::clicked, this, guarded(&TFormSale::AddToReceiptClick));
    connect(sbPrice2List, &QToolButton::clicked, this, guarded(&TFormSale::sbPrice2ListClick));
    connect(sbPrice2ListDel, &QToolButton::clicked, this, guarded(&TFormSale::sbPrice2ListDelClick));
    // Only the user's choice is remembered, never the preselection of a showing.
    connect(cb_OrderLists, &QComboBox::activated, this, guarded(&TFormSale::cb_OrderListsChange));
}

TFormSale::~TFormSale() = default;

// Qt's show, hide and exec all come through here, which makes it the one place to ensure the
// insides exist before the window appears. The base call has to come second.
void TFormSale::setVisible(bool visible)
{
    if (visible)
        m_insides.ensure();
    QDialog::setVisible(visible);
}

// Null while no dialog has been created, or after the last one created was destroyed; callers have
// to check.
TFormSale *TFormSale::instance()
{
    return g_instance.data();
}

// The command exists only after prepare has run. Calling a handler earlier ends in this exception
// instead of a null dereference.
DbCommand &TFormSale::command()
{
    if (!m_command)
        throw TarvinError(QStringLiteral("Окно продажи не подготовлено: нет команды базы данных."));
    return *m_command;
}

// The one record set shared by the reads of this dialog. Whoever opens it closes it again before
// another statement uses it.
DbRecordSet &TFormSale::rows()
{
    return m_rows;
}

// Gives the connection on which a sale's transaction is opened. It must be the one command() runs
// on, otherwise the statements would be written outside the transaction and a rollback would not
// undo them. With no session connection set, the command's own is accepted.
DbConnection &TFormSale::saleConnection()
{
    DbConnection &own = command().connection();
    // The transaction covers the sale only when the dialog's command runs on the session's connection.
    if (SessionState.CurrentConnection && SessionState.CurrentConnection.get() != &own)
        throw TarvinError(QStringLiteral("Команда окна работает не на соединении сеанса. Продажа не выполнена."));
    return own;
}

// The 0 passed as sale id is what later sends btOkClick to sellNew and gives the quantity a
// minimum of 1.
void TFormSale::prepareNewSale(const QString &goodsName, int goodsId)
{
    prepare(goodsName, goodsId, 0);
}

// Only the sale is known here, so the article id goes in as 0 and ReadAvailable finds it through
// the sale's row.
void TFormSale::prepareChange(const QString &goodsName, int outgoId)
{
    prepare(goodsName, 0, outgoId);
}

// The order counts: the old rows are closed before the command they may depend on is replaced, and
// the new command has to exist before ReadAvailable uses it. The stock read here is kept in
// m_availableMaximum, because FormShow works out the final limit from it once the sale's old
// quantity is known.
void TFormSale::prepare(const QString &goodsName, int goodsId, int outgoId)
{
    edNamed->setText(goodsName);
    m_goodsId = goodsId;
    m_outgoId = outgoId;
    m_rows.close();
    m_command = std::make_unique<DbCommand>(SessionState.ConnectionString);
    m_availableMaximum = ReadAvailable(goodsId, outgoId);
    udQuantity->setMaximum(m_availableMaximum);
}

// Returns the pieces in stock, received minus gone: 10 in and 7 out give 3. It also sets m_goodsId
// from the row found, which is how a change learns its article. If no row is found the result is 0
// and m_goodsId keeps the value passed in, which is 0 for a change.
int TFormSale::ReadAvailable(int goodsId, int outgoId)
{
    m_goodsId = goodsId;
    if (goodsId > 0)
        command().setCommandText(QStringLiteral("SELECT [in] - [out], ID FROM Товар WHERE ID=") +
                                 QString::number(goodsId));
    else
        command().setCommandText(QStringLiteral("SELECT Товар.[in] - Товар.[out], Товар.ID FROM Товар, Уход "
                                                "WHERE Товар.ID=Уход.id_goods AND Уход.id=") +
                                 QString::number(outgoId));
    command().open(rows());
    int available = 0;
    if (!rows().eof()) {
        available = rows().field(0).asInteger();
        m_goodsId = rows().field(1).asInteger();
    }
    rows().close();
    return available;
}

// FormShow runs before the dialog appears. If runGuarded reports that it did not complete, the
// window is not opened and the caller gets Rejected, the same result as after a cancel.
int TFormSale::showModal()
{
    if (!runGuarded([this] { FormShow(); }))
        return QDialog::Rejected;
    return UserPrompt::runDialog(this);
}

// Exactly one of the two buttons is enabled: an article on the list can only be removed, one off
// the list only added.
void TFormSale::setPriceTagButtons(bool onTheList)
{
    sbPrice2List->setEnabled(!onTheList);
    sbPrice2ListDel->setEnabled(onTheList);
}

// Fills the window for the article and sale that prepare stored, so prepare must have run first.
// The steps depend on each other: the sale's row gives m_oldQuantity, and the quantity limit needs
// it.
void TFormSale::FormShow()
{
    setWindowTitle(m_baseCaption + QStringLiteral(" (") + QString::number(m_outgoId) + QLatin1Char(')'));
    // An earlier showing may have disabled the button because its article was not found.
    btOk->setEnabled(true);
    // The date rules do not bind the administrator, so only there the date may be chosen; not a
    // day after today, for a sale dated tomorrow would lock every clerk out until then.
    dtSaleDate->setEnabled(SessionState.IsAdministrator);
    // The limit is set before the date, because QDateEdit forces a date set later into its range.
    // A clerk's field is disabled and gets no limit, so a recorded date appears there unchanged.
    if (SessionState.IsAdministrator)
        dtSaleDate->setMaximumDate(Clock::today());
    else
        dtSaleDate->clearMaximumDate();
    m_oldQuantity = 0;

    // Assumes the article is not on the list; only a row found below changes that. When there is
    // no statement to run, the assumption stands.
    setPriceTagButtons(false);
    const QString findTag = PriceTagFindSql(m_goodsId);
    if (!findTag.isEmpty()) {
        command().setCommandText(findTag);
        command().open(rows());
        setPriceTagButtons(!rows().eof());
        rows().close();
    }

    command().setCommandText(QStringLiteral("SELECT [quantity], [price], [date] FROM Уход WHERE Уход.id=") +
                             QString::number(m_outgoId));
    command().open(rows());
    // The missing row, not m_outgoId, selects this branch. It serves a new sale, and also a change
    // whose sale has been deleted meanwhile: price from the article, today's date, one piece.
    if (rows().eof()) {
        rows().close();
        command().setCommandText(QStringLiteral("SELECT [Price] FROM Товар WHERE Товар.id=") +
                                 QString::number(m_goodsId));
        command().open(rows());
        if (rows().eof()) {
            // The article itself is gone, so there is nothing to sell and the OK button is
            // switched off.
            edPrice->setText(QStringLiteral("0"));
            btOk->setEnabled(false);
        } else {
            edPrice->setText(formatMoney(rows().field(0).asMoney()));
        }
        dtSaleDate->setDate(Clock::today());
        edQuantity->setText(QStringLiteral("1"));
    } else {
        m_oldQuantity = rows().field(0).asInteger();
        edQuantity->setText(QString::number(m_oldQuantity));
        edPrice->setText(formatMoney(rows().field(1).asMoney()));
        const QDate recorded = rows().field(2).asDate();
        // A sale without a valid recorded date is shown with today's.
        dtSaleDate->setDate(recorded.isValid() ? recorded : Clock::today());
    }
    rows().close();

    // A change may go up to what is in stock plus what this sale already took.
    udQuantity->setMinimum(m_outgoId > 0 ? 0 : 1);
    // With 3 pieces in stock and a recorded sale of 2, a change may go up to 5, since the 2 are
    // free to be taken again. A new sale of the same article stops at 3. The minimum of 0 for a
    // change matches inputIsValid, which accepts 0 only there.
    udQuantity->setMaximum(m_outgoId > 0 ? m_availableMaximum + m_oldQuantity : m_availableMaximum);

    readSoldTotal();
    selectOrderSheet();
    loadReceipts();

    // Whatever had the focus last time: Enter sells, and a typed number replaces the quantity.
    edQuantity->setFocus(Qt::OtherFocusReason);
    edQuantity->selectAll();
}

// Adds up the quantities of the article's sales, stores the sum and shows it. With no article it
// asks the database nothing and shows 0. It runs at each showing and again after a commit, so that
// the field includes the sale just written.
int TFormSale::readSoldTotal()
{
    m_soldTotal = 0;
    if (m_goodsId > 0) {
        command().setCommandText(QStringLiteral("SELECT SUM(quantity) as qt FROM [Уход] WHERE id_goods = ") +
                                 QString::number(m_goodsId) + QLatin1Char(';'));
        command().open(rows());
        if (!rows().eof())
            m_soldTotal = rows().field(0).asInteger();
        rows().close();
    }
    edQuantity_all->setText(QString::number(m_soldTotal));
    return m_soldTotal;
}

// Fills the list of order sheets and preselects one: first by category name, then by the id
// cb_OrderListsChange saved. An empty list is left without a selection.
void TFormSale::selectOrderSheet()
{
    cb_OrderLists->setConnectionString(SessionState.ConnectionString);
    // Switched off and on again so that the list is read anew; sheets may have been added since
    // the last showing.
    cb_OrderLists->setActive(false);
    cb_OrderLists->setActive(true);
    if (cb_OrderLists->count() == 0)
        return;
    // The sheet named like the category being sold from wins over the one chosen last time.
    int index = -1;
    for (int i = 0; i < cb_OrderLists->count(); ++i) {
        if (cb_OrderLists->itemText(i).compare(CurrentCategoryName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0)
        index = cb_OrderLists->IndexOfID(
            ReadSettingInteger(SessionState.Settings, Settings::Key, Settings::LastOrderList, true));
    // Setting the index from code does not emit activated, so this preselection does not overwrite
    // the saved choice.
    cb_OrderLists->setCurrentIndex(index);
}

// Runs at each showing, and again from AddToReceiptClick when the chosen receipt proves to be paid
// or deleted, which drops that receipt from the list.
void TFormSale::loadReceipts()
{
    cb_CheckGoods->setConnectionString(SessionState.ConnectionString);
    // Open receipts only: a paid one takes no more lines.
    cb_CheckGoods->Statement = QStringLiteral("SELECT ") + cb_CheckGoods->FieldNameID + QLatin1Char(',') +
                               cb_CheckGoods->FieldName + QStringLiteral(" FROM ") + cb_CheckGoods->TableName +
                               QStringLiteral(" WHERE [date_payed] is NULL ") + QStringLiteral(" ORDER BY ") +
                               cb_CheckGoods->FieldName;
    cb_CheckGoods->setActive(false);
    cb_CheckGoods->setActive(true);
}

// Saves the sheet's id, not its position, so the choice survives sheets being added or removed.
// selectOrderSheet reads it back.
void TFormSale::cb_OrderListsChange()
{
    WriteSettingInteger(SessionState.Settings, Settings::Key, Settings::LastOrderList, true,
                        cb_OrderLists->SelectedID());
}

// A first, coarse check before any database work; checkedPrice and wholeNumber later parse the
// text for the actual write. A quantity of 0 fails for a new sale but passes for a change, where
// only a negative one is turned down. The price must contain something other than zero.
bool TFormSale::inputIsValid() const
{
    const QString quantityText = edQuantity->text();
    if (quantityText.trimmed().isEmpty())
        return false;
    const int quantity = CleanInteger(quantityText).toInt();
    if (m_outgoId == 0 && quantity == 0)
        return false;
    if (m_outgoId > 0 && quantity < 0)
        return false;
    return !edPrice->text().isEmpty() && DigitsOnlyNumber(edPrice->text()) != 0;
}

bool TFormSale::dateRulesAllow() const
{
    return SaleDateAllowed(dtSaleDate->date());
}

// Writes a new sale in one transaction and reports how it ended. Failed keeps the dialog open for
// another try; the other results let btOkClick close it. The boxes are shown only once the
// transaction's scope has been left.
TFormSale::NewSale TFormSale::sellNew()
{
    const int quantity = CleanInteger(edQuantity->text()).toInt();
    const QDate day = dtSaleDate->date();
    bool sold = false;
    QString refusal;
    QString token;
    const auto failed = [&](const std::exception &e) {
        // Rolled back by the transaction; the clerk must not take it for a sale. No window heard of it.
        UserPrompt::error(errorText(e));
        return NewSale::Failed;
    };
    try {
        const Money price = checkedPrice(edPrice->text(), QStringLiteral("Цена"));
        DbConnection &connection = saleConnection();
        // Declared outside the try block and created before the transaction, so it is still at
        // hand in the catch below, where it is the only way to recognise this very sale among
        // others of the same article.
        token = NewSaleToken(connection);
        DbTransaction transaction(connection);
        sold = SellGoods(command(), rows(), m_goodsId, quantity, price, day, &refusal, token);
        // A refusal wrote nothing: the transaction rolls back.
        if (sold)
            transaction.commit();
    } catch (const DbError &e) {
        // The connection broke while the commit was awaiting its answer, so the server may have
        // accepted the sale or not. Reporting a plain failure here could lead the clerk to sell
        // the same pieces twice; the database is asked instead.
        if (e.isCommitUnanswered())
            return findOutWhatBecameOf(token, quantity, day);
        return failed(e);
    } catch (const std::exception &e) {
        return failed(e);
    }
    // Told after the transaction, so no box waits for the clerk while the rows are locked.
    if (!sold) {
        UserPrompt::information(refusal);
        return NewSale::Refused;
    }
    return NewSale::Recorded;
}

// Looks up the sale by its token after an unanswered commit. Found means recorded and not found
// means it may be repeated; if even the lookup gives no answer, the clerk is told to check by
// hand.
TFormSale::NewSale TFormSale::findOutWhatBecameOf(const QString &token, int quantity, const QDate &day)
{
    SaleOutcome outcome = SaleOutcome::Unknown;
    {
        // The inner block ends the wait cursor before a message box opens.
        SqlWaitCursor wait;
        outcome = FindSaleByToken(saleConnection(), m_goodsId, token);
    }
    const QString broke = QStringLiteral("связь с сервером базы данных оборвалась, пока продажа подтверждалась");
    switch (outcome) {
    case SaleOutcome::Recorded:
        // The other workstations were to hear of it after the commit; that went with the connection.
        NotificationBus::post(Notify::GoodsChanged, m_goodsId);
        NotificationBus::post(Notify::RecalcLastSaleDate, 0);
        NotificationBus::post(Notify::LastSaleDate, DayNumber(day));
        UserPrompt::information(QStringLiteral("Продажа записана: ") + broke +
                                QStringLiteral(", но программа подключилась снова и нашла продажу в базе данных.\n"
                                               "Продавать этот товар ещё раз не нужно."));
        return NewSale::Recorded;
    case SaleOutcome::NotRecorded:
        UserPrompt::error(QStringLiteral("Продажа не записана: ") + broke +
                          QStringLiteral(", и сервер её не принял. Остаток товара не изменился.\n"
                                         "Продажу можно повторить: нажмите «Продать/Списать» ещё раз."));
        return NewSale::Failed;
    // Leaves the switch for the warning below, which names the article, quantity and date to look
    // for in the list of sales.
    case SaleOutcome::Unknown:
        break;
    }
    UserPrompt::message(
        UserPrompt::titleFor(UserPrompt::Icon::Warning),
        QStringLiteral("Неизвестно, записана ли продажа: ") + broke +
            QStringLiteral(", а узнать у сервера, принял ли он её, не удалось.\n"
                           "Не продавайте этот товар ещё раз, пока не проверите: когда связь восстановится, "
                           "откройте «Список проданного товара» и найдите в нём продажу «%1» (%2 шт., %3). "
                           "Если её там нет, продайте товар снова.")
                .arg(edNamed->text(), QString::number(quantity), appLocale().toString(day, QLocale::ShortFormat)),
        UserPrompt::Icon::Warning);
    return NewSale::Unknown;
}

// Rewrites quantity, price and date of the recorded sale m_outgoId in one transaction. Unlike
// inputIsValid it insists on a whole number, and reports Failed for anything else so that the
// dialog stays open and the entry can be corrected.
TFormSale::Change TFormSale::changeSale()
{
    const QString quantityText = edQuantity->text();
    const std::optional<int> newQuantity = wholeNumber(quantityText);
    if (!newQuantity) {
        UserPrompt::error(QStringLiteral("Количество \"") + quantityText +
                          QStringLiteral("\" не является целым числом. Продажа не изменена."));
        return Change::Failed;
    }
    SaleChange outcome = SaleChange::Written;
    try {
        const Money price = checkedPrice(edPrice->text(), QStringLiteral("Цена"));
        DbTransaction transaction(saleConnection());
        // The quantity the sale had when the dialog opened may have changed since: the change
        // reads it again inside the transaction.
        outcome = ChangeRecordedSale(command(), rows(), m_outgoId, *newQuantity, price, dtSaleDate->date());
        // For NotInStock and Gone nothing is committed, so the transaction rolls back as its scope
        // ends; the messages follow below.
        if (outcome == SaleChange::Written)
            transaction.commit();
    } catch (const std::exception &e) {
        UserPrompt::error(errorText(e));
        return Change::Failed;
    }
    // Told after the transaction, so no box waits for the clerk while the rows are locked.
    if (outcome == SaleChange::NotInStock) {
        UserPrompt::information(QStringLiteral("Заданного количества товара нет в наличаи"));
        return Change::Refused;
    }
    if (outcome == SaleChange::Gone) {
        UserPrompt::information(
            QStringLiteral("Продажа не изменена: её или её товар удалили на другом рабочем месте."));
        return Change::Refused;
    }
    // Sent only after a successful commit, so that windows which reload on it find the new
    // figures.
    NotificationBus::post(Notify::GoodsChanged, m_goodsId);
    processPendingEvents();
    return Change::Written;
}

// Checks the input and the date, then writes through sellNew or changeSale. Only a recorded or
// changed sale reaches the end of the method, where the total is read again before the dialog
// closes.
void TFormSale::btOkClick()
{
    // Pending events run inside the sale; a second press must not start a second one.
    if (m_selling)
        return;
    // Puts the flag back on every way out, including the early returns and an exception, so that a
    // failed sale can be tried again.
    QScopedValueRollback<bool> selling(m_selling, true);

    // A refusal has shown its reason and ends the dialog; only a failure keeps it open.
    if (!inputIsValid()) {
        UserPrompt::information(QStringLiteral("Некорректо заданы параметры"));
        accept();
        return;
    }
    if (!dateRulesAllow()) {
        accept();
        return;
    }
    if (m_outgoId == 0) {
        switch (sellNew()) {
        case NewSale::Failed:
            return;
        case NewSale::Refused:
        // An unknown outcome closes the dialog just like a refusal. Left open, it would offer the
        // repeat sale that the warning has just advised against.
        case NewSale::Unknown:
            accept();
            return;
        case NewSale::Recorded:
            break;
        }
    } else {
        switch (changeSale()) {
        case Change::Failed:
            return;
        case Change::Refused:
            accept();
            return;
        case Change::Written:
            break;
        }
    }
    processPendingEvents();
    // Events keep running during these 1.5 seconds, so the button can still be pressed; m_selling
    // has to stay set until the method ends.
    pauseWithEvents(1500);
    readAfterTheCommit();
    processPendingEvents();
    accept();
}

// Catches its own errors and turns them into a warning, so btOkClick still goes on to accept().
// Letting them out would leave the dialog open after a committed sale, as if it had failed.
void TFormSale::readAfterTheCommit()
{
    // What the clerk is told follows from the commit: a read that fails now never says the sale
    // was not written.
    const QString done = m_outgoId == 0 ? QStringLiteral("Продажа записана") : QStringLiteral("Продажа изменена");
    QString why;
    try {
        readSoldTotal();
        return;
    } catch (const DbError &e) {
        why = e.isConnectionLost() ? QStringLiteral(": связь с сервером базы данных потеряна.\nПроверьте сеть и "
                                                    "сервер: при следующем действии программа подключится снова.")
                                   : QStringLiteral(".\n") + errorText(e);
    } catch (const std::exception &e) {
        why = QStringLiteral(".\n") + errorText(e);
    }
    UserPrompt::message(UserPrompt::titleFor(UserPrompt::Icon::Warning),
                        done + QStringLiteral(", но прочитать после этого «Всего продано» не удалось") + why,
                        UserPrompt::Icon::Warning);
}

// Clears both ids, so prepareNewSale or prepareChange has to be called before the dialog is shown
// again; without it FormShow would look for article 0.
void TFormSale::btCancelClick()
{
    m_goodsId = 0;
    m_outgoId = 0;
    reject();
}

// Keeps one line per article, day and sheet. If today's line already holds 2 pieces and the spin
// field shows 3, the line becomes 5; without such a line a new one with 3 is inserted.
void TFormSale::AddToOrderListClick()
{
    if (m_goodsId <= 0)
        return;
    const QString sheet = QString::number(cb_OrderLists->SelectedID());
    const QString quantity = QString::number(seQOrder->value());
    const QString g = QString::number(m_goodsId);
    const QString today = SqlHashDate(Clock::today());
    // The lookup and the UPDATE share this condition, so what is increased is exactly what was
    // found.
    const QString condition = QStringLiteral(" WHERE id_goods = ") + g + QStringLiteral(" AND [date] = ") + today +
                              QStringLiteral(" AND id_list = ") + sheet + QLatin1Char(';');
    DbCommand &c = command();
    c.setCommandText(QStringLiteral("SELECT * FROM [Лист заказа] ") + condition);
    c.open(rows());
    const bool lineExists = !rows().eof();
    rows().close();
    if (lineExists)
        c.setCommandText(QStringLiteral("UPDATE [Лист заказа]  SET [quantity] = [quantity] + ") + quantity + condition);
    else
        c.setCommandText(QStringLiteral("INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list)VALUES (") + g +
                         QLatin1Char(',') + today + QLatin1Char(',') + quantity + QLatin1Char(',') + sheet +
                         QLatin1Char(')'));
    c.execute();
    NotificationBus::post(Notify::OrderLinesAdded, 0);
    pauseWithEvents(1000);
    processPendingEvents();
}

// Puts the article in the basket with the typed quantity. Only a successful insert is announced to
// the other windows. The dialog ends with reject in either case, as nothing has been sold.
void TFormSale::AddToBasketClick()
{
    // The basket takes what it can; a quantity that is no number or an article already there is let go.
    bool added = false;
    if (const std::optional<int> quantity = wholeNumber(edQuantity->text())) {
        try {
            DbCommand &c = command();
            c.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (") +
                             QString::number(m_goodsId) + QStringLiteral(", ?)"));
            c.addParameter(*quantity);
            c.execute();
            added = true;
        } catch (const TarvinError &) {
        }
    }
    if (added) {
        processPendingEvents();
        pauseWithEvents(1000);
        NotificationBus::post(Notify::BasketAdded, m_goodsId);
        processPendingEvents();
    }
    reject();
}

void TFormSale::AddToReceiptClick()
{
    // No receipt is selected, for instance because none is open.
    if (cb_CheckGoods->currentIndex() < 0)
        return;
    const int receipt = cb_CheckGoods->SelectedID();
    // The list was read when the dialog was shown; the receipt may have been sold since.
    if (ReadReceiptState(command(), rows(), receipt) != ReceiptState::Unpaid) {
        UserPrompt::information(QStringLiteral("Товар не добавлен: чек «") + cb_CheckGoods->currentText() +
                                QStringLiteral("» уже оплачен или удалён."));
        loadReceipts();
        return;
    }
    // An article already on the receipt gains one piece, whatever the spin field shows.
    AddToReceipt(command(), rows(), receipt, m_goodsId, seQOrder->value());
    pauseWithEvents(500);
    NotificationBus::send(Notify::ReceiptLinesChanged, m_goodsId);
}

// Both a new entry and one already there leave the article on the list, so the buttons change
// before the two cases part. Only a new entry is announced; NotRun leaves everything as it was.
void TFormSale::sbPrice2ListClick()
{
    const PriceTagPut put = PutOnPriceTagList(command(), rows(), m_goodsId);
    if (put == PriceTagPut::NotRun)
        return;
    setPriceTagButtons(true);
    if (put == PriceTagPut::AlreadyThere) {
        UserPrompt::information(QStringLiteral("Уже в списке!"));
        return;
    }
    processPendingEvents();
    pauseWithEvents(1200);
    processPendingEvents();
    NotificationBus::post(Notify::GoodsListChanged, 1);
    processPendingEvents();
}

// Takes the article off the price tag list. The buttons change over only after the statement has
// succeeded, and an empty statement means there is nothing to do.
void TFormSale::sbPrice2ListDelClick()
{
    const QString remove = PriceTagRemoveSql(m_goodsId);
    if (remove.isEmpty())
        return;
    try {
        command().setCommandText(remove);
        command().execute();
    } catch (const TarvinError &) {
        // The removal failed, so the article still counts as listed and the remove button stays
        // available for another try.
        setPriceTagButtons(true);
        return;
    }
    setPriceTagButtons(false);
    processPendingEvents();
    pauseWithEvents(1500);
    processPendingEvents();
    NotificationBus::post(Notify::GoodsListChanged, 1);
}
