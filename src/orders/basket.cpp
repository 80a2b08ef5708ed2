/*
 * Shows the basket's lines with their total, lets the user change or delete them, and sells the
 * whole basket at once. Rows reach the list through fillLines, which m_listing calls with the
 * ORDER BY text for the listing wanted. Changing or deleting writes to the table first and then
 * posts a notification, and this window refreshes on that notification like any other listener.
 * Selling reads the lines from the database again, passes them to SellBasket, reports the outcome
 * and refreshes directly. All of these share one command and one record set.
 */
#include "basket.h"

#include "basket_lines.h"
#include "basket_num.h"
#include "controls/data_module.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/report_list.h"
#include "controls/sorted_listing.h"
#include "controls/wait_cursor.h"
#include "controls/window_frame.h"
#include "core/clock.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/stock/basket_sale.h"
#include "data/stock/sell_lines.h"
#include "printing/form_income_print.h"
#include "printing/list_export.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString crlf = QStringLiteral("\r\n");

// Joins the IDs for an SQL IN list: 4, 9 and 12 give "4,9,12". An empty list gives an empty text,
// which IN does not accept, so the caller checks for that first.
QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

} // namespace

TFormBasket::TFormBasket(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormBasket"));
    setWindowTitle(QStringLiteral("Корзина"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(14));
    resize(640, 420);

    // The actions come first because the tool bar and the popup menu take them; the list must
    // exist before the menu is attached to it. No listing runs here: the rows arrive with the
    // first refresh or user listing.
    createActions();
    createToolBar();
    createList();
    createPopupMenu();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(ListView, 1);
}

TFormBasket::~TFormBasket() = default;

TFormBasket *TFormBasket::ShowBasketExecute(WindowFrame &frame)
{
    // The frame remembers its basket window, so a second call brings that one forward. The cast
    // gives null for an empty pointer too, and then a new window is made and remembered.
    auto *basket = qobject_cast<TFormBasket *>(frame.BasketWindow.data());
    if (!basket) {
        basket = new TFormBasket;
        frame.BasketWindow = basket;
        frame.addChildWindow(basket);
        // Only a newly made window is maximised; one that is brought forward keeps the size the
        // user gave it.
        if (QMdiSubWindow *sub = basket->subWindow())
            sub->showMaximized();
    } else {
        frame.activateChildWindow(basket);
        frame.hideLogo();
    }
    basket->setFocus();
    return basket;
}

void TFormBasket::createActions()
{
    ListBasket =
        listAction(this, "ListBasket", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    UpdBasket = listAction(this, "UpdBasket", QStringLiteral("Изменить"), QStringLiteral("Изменить"), 2);
    DelBasket = listAction(this, "DelBasket", QStringLiteral("Удалить"), QStringLiteral("Удалить"), 3);
    PrintBasket = listAction(this, "PrintBasket", QStringLiteral("Печать товарного чека"),
                             QStringLiteral("Печать товарного чека"), 7);
    SaleByList = listAction(this, "SaleByList", QStringLiteral("SaleByList"),
                            QStringLiteral("Списать/Продать по списку корзины"), 5);
    SaveToFile = listAction(this, "SaveToFile", QStringLiteral("SaveToFile"), QStringLiteral("Сохранить как файл"), 17);

    const std::pair<QAction *, void (TFormBasket::*)()> handlers[] = {
        {ListBasket, &TFormBasket::ListBasketExecute}, {UpdBasket, &TFormBasket::UpdBasketExecute},
        {DelBasket, &TFormBasket::DelBasketExecute},   {PrintBasket, &TFormBasket::PrintBasketExecute},
        {SaleByList, &TFormBasket::SaleByListExecute}, {SaveToFile, &TFormBasket::SaveToFileExecute},
    };
    connectCommands(this, handlers);
}

void TFormBasket::createToolBar()
{
    toolBar = listToolBar(this);
    for (QAction *a : {ListBasket, UpdBasket, DelBasket, PrintBasket, SaleByList, SaveToFile})
        toolBar->addAction(a);
    toolBar->addSeparator();
    lbTotal = new QLabel(QStringLiteral("Итого на сумму "), toolBar);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    // Starts as a formatted zero, since no total is known until fillLines has succeeded once.
    LTotal = new QLabel(formatMoney(Money()), toolBar);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    QFont bold = LTotal->font();
    bold.setBold(true);
    LTotal->setFont(bold);
    toolBar->addWidget(lbTotal);
    toolBar->addWidget(LTotal);
}

void TFormBasket::createList()
{
    ListView = new TReportList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The callback holds a bare pointer to this window; that works because the window owns
    // m_listing, which is destroyed with it.
    m_listing =
        std::make_unique<SortedListing>(ListView, [this](const QString &orderBy) { return fillLines(orderBy); });
    BasketLines::setUpList(ListView);
    ListView->rememberWidthsAs(QStringLiteral("Basket"));
    ListView->setDragSource(true);
    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
    onRowChosen(ListView, this, [this] { UpdBasketExecute(); });
}

void TFormBasket::createPopupMenu()
{
    pmBasket = new QMenu(ListView);
    pmBasket->setObjectName(QStringLiteral("pmBasket"));
    pmBasket->addAction(ListBasket);
    pmBasket->addSeparator();
    pmBasket->addAction(UpdBasket);
    pmBasket->addAction(DelBasket);
    pmBasket->addSeparator();
    // A separate action, because the menu uses a shorter caption than the tool bar. It only
    // triggers PrintBasket, so both entries end in the same handler.
    QAction *printReceipt = pmBasket->addAction(PrintBasket->icon(), QStringLiteral("Печать чека"));
    printReceipt->setObjectName(QStringLiteral("pmPrintBasket"));
    connect(printReceipt, &QAction::triggered, PrintBasket, &QAction::trigger);
    attachPopupMenu(ListView, pmBasket);
}

void TFormBasket::activated()
{
    // A refresh rather than a user listing, so that returning to the window does not count as
    // another request to sort.
    m_listing->refresh();
}

void TFormBasket::closeEvent(QCloseEvent *event)
{
    // Keeps BasketWindowClosed to a single post if the close event comes again.
    if (!m_closing) {
        m_closing = true;
        NotificationBus::post(Notify::BasketWindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

void TFormBasket::handleNotification(int code, int)
{
    // These include the window's own posts from UpdBasketExecute and DelBasketExecute, which do
    // not refresh by themselves.
    switch (code) {
    case Notify::BasketAdded:
    case Notify::BasketUpdated:
    case Notify::BasketDeleted:
        m_listing->refresh();
        break;
    default:
        break;
    }
}

QString TFormBasket::listingStatement()
{
    // Callers append the order text directly, so the statement has to end where an ORDER BY may
    // follow.
    return BasketLinesStatement();
}

const ListOrdering &TFormBasket::ordering() const
{
    return m_listing->ordering();
}

QString TFormBasket::shownOrder() const
{
    // Lets the sale read its lines in the same order as the user sees them.
    return m_listing->ordering().orderByClause();
}

bool TFormBasket::fillLines(const QString &orderBy)
{
    // Closed before the pending events run, so a handler that needs the record set meanwhile does
    // not meet a half-read one.
    m_rows.close();
    processPendingEvents();
    WidgetWaitCursor wait(ListView);
    try {
        // The total is assigned only when the whole fill succeeds. On an error the false result
        // tells m_listing, and both the sum and its label keep their former values.
        m_total = BasketLines::fill(ListView, m_command, m_rows, listingStatement() + orderBy);
    } catch (const std::exception &) {
        // The list keeps the rows it showed.
        return false;
    }
    LTotal->setText(formatMoney(m_total));
    return true;
}

void TFormBasket::ListBasketExecute()
{
    m_listing->userListing();
}

void TFormBasket::ListViewColumnClick(int tag)
{
    m_listing->headerClicked(tag);
}

void TFormBasket::UpdBasketExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    // A basket line is identified by its article: the row's ID is id_goods, and the statements
    // below select by it.
    const int goodsId = ListView->rowId(row);
    // Centred on the main window.
    TFormBasketNum dialog(window());
    dialog.GoodsID = goodsId;
    // A text that is not a whole number would become 0 here.
    dialog.LineQuantity = ListView->cellText(row, BasketLines::ColQuantity).toInt();
    dialog.FormShow();
    if (UserPrompt::runDialog(&dialog) != QDialog::Accepted)
        return;
    const int value = dialog.seQuantity->value();
    const QString g = QString::number(goodsId);
    // A quantity below 1 removes the line instead of storing it: 0 runs the DELETE, 3 sets [num]
    // to 3.
    if (value < 1)
        m_command.setCommandText(QStringLiteral("DELETE FROM [Корзина]  WHERE id_goods = ") + g);
    else
        m_command.setCommandText(QStringLiteral("UPDATE [Корзина]  SET [num] = ") + QString::number(value) +
                                 QStringLiteral(" WHERE id_goods = ") + g);
    // If this throws, the steps below are skipped and no listener is told of a change that did not
    // take place.
    m_command.execute();
    processPendingEvents();
    // Events keep running during the pause, so other handlers may act before the list shows the
    // new quantity.
    pauseWithEvents(1000);
    NotificationBus::post(Notify::BasketUpdated, 0);
    processPendingEvents();
}

void TFormBasket::DelBasketExecute()
{
    // Several lines can go at once. The check for an empty selection also keeps the IN list below
    // from being empty.
    const QList<int> ids = ListView->selectedIds();
    if (ids.isEmpty())
        return;
    // With articles 4 and 9 selected the condition reads "id_goods in (4,9)". The lines are
    // deleted without a question to the user.
    m_command.setCommandText(QStringLiteral("DELETE FROM [Корзина] WHERE id_goods in (") + idList(ids) +
                             QLatin1Char(')'));
    m_command.execute();
    processPendingEvents();
    pauseWithEvents(1000);
    NotificationBus::post(Notify::BasketDeleted, 0);
    processPendingEvents();
}

void TFormBasket::PrintBasketExecute()
{
    TFormIncomePrint *preview = TFormIncomePrint::instance();
    if (!preview)
        return;
    PrintedList doc;
    doc.layout = PrintedList::Layout::Basket;
    // The label and the rows are renewed by the same fill, so the printed sum belongs to the
    // printed lines.
    doc.total = LTotal->text();
    doc.list = ListView;
    doc.ignoreNewPageErrors = true;
    // Long article names must not run into the quantities: each column takes the room it needs.
    doc.fitColumnsToPage = true;
    preview->showPrintedList(QStringLiteral("Предварительный просмотр печати корзины"), doc);
}

void TFormBasket::SaveToFileExecute()
{
    exportListToFile(ListView, {QStringLiteral("Корзина")});
}

void TFormBasket::SaleByListExecute()
{
    // Other windows' handlers run inside the sale; nothing may start a second one meanwhile.
    if (m_selling)
        return;
    // Puts the flag back on each way out, the early return and an exception included; otherwise
    // one failed sale would block all later ones.
    QScopedValueRollback<bool> selling(m_selling, true);

    // What the database holds, in the order on show; not the texts of the cells.
    const SaleLines lines = ReadSaleLines(m_command, m_rows, listingStatement() + shownOrder());
    // The list may still show lines that are gone from the table, so it is refreshed after the
    // message.
    if (lines.isEmpty()) {
        UserPrompt::information(QStringLiteral("Корзина пуста: продавать нечего."));
        m_listing->refresh();
        return;
    }
    // Takes all lines just read; the selection in the list plays no part. All of them are sold
    // under today's date.
    const SaleOfLines sale = SellBasket(m_command, m_rows, lines, Clock::today());
    reportSale(sale);
    // Done whatever the result, since sold lines have left the basket and refused ones remain.
    m_listing->refresh();
}

void TFormBasket::reportSale(const SaleOfLines &sale)
{
    // A refused date ends without a message from here. A failure shows the error text, and the
    // other two results share the summary below.
    switch (sale.result) {
    case SaleOfLines::Result::DateRefused:
        return;
    case SaleOfLines::Result::Failed:
        UserPrompt::error(QStringLiteral("Корзина не продана, ничего не списано.") + crlf + sale.error);
        return;
    case SaleOfLines::Result::NotSold:
    case SaleOfLines::Result::Sold:
        break;
    }
    // Sold and refused lines together make up the total: 3 sold and 2 refused read as 3 "из" 5.
    const int all = int(sale.sold.size() + sale.refused.size());
    QString text;
    if (sale.sold.isEmpty())
        text = QStringLiteral("Ничего не продано.");
    else
        text = QStringLiteral("Продано строк: ") + QString::number(sale.sold.size()) + QStringLiteral(" из ") +
               QString::number(all) + QStringLiteral(". Проданные строки убраны из корзины.");
    // Added to either opening, so when nothing was sold the user still sees which articles were
    // short.
    if (!sale.refused.isEmpty())
        text += crlf + QStringLiteral("Не продано, нет в наличии в заданном количестве: ") + LineNames(sale.refused) +
                QStringLiteral(". Эти строки остались в корзине.");
    UserPrompt::information(text);
}
