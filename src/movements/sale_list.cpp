/*
 * Shows the sales and write-offs dated within a picked period, with a money total added up while
 * the rows are read. Listings started by the user, by a header click or by a goods notification
 * all go through list(), which reads the two date pickers and uses the window's own command and
 * record set; they differ only in the ORDER BY text that m_ordering supplies. Each row keeps the
 * ID of its sale record, and that ID is what the sale dialog gets when a row is to be changed.
 * Printing and export work from the filled list and run no query of their own.
 */
#include "sale_list.h"

#include "controls/data_module.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/report_list.h"
#include "controls/wait_cursor.h"
#include "core/app_locale.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "printing/form_income_print.h"
#include "printing/list_export.h"
#include "sale_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Must stay equal to the number of Column enumerators: list() sizes its cell array by it and
// indexes the array with them.
constexpr int ColumnCount = 7;

// For the screen and the print only; dates inside the statement go through SqlHashDate.
QString shortDate(const QDate &date)
{
    return appLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

TFormSaleList::TFormSaleList(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormSaleList"));
    setWindowTitle(QStringLiteral("Продажа / списание товара"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(5));
    resize(760, 480);

    // The order matters: the tool bar and the popup menu both take the actions, and the first
    // listing needs the date pickers and the list to exist.
    createActions();
    createToolBar();
    createList();
    statusBar = listStatusBar(this);

    stackListWindow(this, toolBar, ListView, statusBar);

    // A failing first listing leaves the window open and empty.
    runGuarded([this] { ListSaleExecute(); });
}

TFormSaleList::~TFormSaleList() = default;

void TFormSaleList::createActions()
{
    ListSale = listAction(this, "ListSale", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    UpdSale = listAction(this, "UpdSale", QStringLiteral("Изменить"), QStringLiteral("Изменить"), 2);
    PrintIt = listAction(this, "PrintIt", QStringLiteral("Печать списка"), QStringLiteral("Печать списка"), 9);
    SaveToFile = listAction(this, "SaveToFile", QStringLiteral("SaveToFile"), QStringLiteral("Сохранить как файл"), 17);
    // Buttons and menu entries share these actions, so one pairing here serves both places; a new
    // action needs its line here to do anything.
    const std::pair<QAction *, void (TFormSaleList::*)()> handlers[] = {
        {ListSale, &TFormSaleList::ListSaleExecute},
        {UpdSale, &TFormSaleList::UpdSaleExecute},
        {PrintIt, &TFormSaleList::PrintItExecute},
        {SaveToFile, &TFormSaleList::SaveToFileExecute},
    };
    connectCommands(this, handlers);
}

void TFormSaleList::createToolBar()
{
    toolBar = listToolBar(this);
    for (QAction *a : {ListSale, UpdSale, PrintIt, SaveToFile})
        toolBar->addAction(a);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral(" Дата с: "), toolBar));
    DateStart = datePicker(toolBar, "DateStart");
    toolBar->addWidget(DateStart);
    toolBar->addWidget(new QLabel(QStringLiteral(" по "), toolBar));
    DateEnd = datePicker(toolBar, "DateEnd");
    toolBar->addWidget(DateEnd);
    toolBar->addWidget(new QLabel(QStringLiteral("  Продано на сумму "), toolBar));
    LTotal = new QLabel(toolBar);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    LTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LTotal->setAutoFillBackground(true);
    LTotal->setBackgroundRole(QPalette::Highlight);
    LTotal->setForegroundRole(QPalette::HighlightedText);
    // The sample text reserves room so that ordinary totals do not shift the bar; the extra 8
    // pixels are the two side margins of 4 set on the next line.
    LTotal->setMinimumWidth(LTotal->fontMetrics().horizontalAdvance(QStringLiteral("0 000 000,00 ₽")) + 8);
    LTotal->setContentsMargins(4, 0, 4, 0);
    toolBar->addWidget(LTotal);
}

void TFormSaleList::createList()
{
    ListView = new TReportList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The last numbers match the one-based places in the SELECT list of listingStatement: 2
    // quantity, 3 price, 4 line total, 5 date, 6 article, 7 producer. The row number has 0, as no
    // result column holds it. Change the two lists together.
    ListView->setColumns({
        {QStringLiteral("Поз"), Qt::AlignLeft, 37, 0},
        {QStringLiteral("Товар"), Qt::AlignLeft, 186, 6},
        {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 7},
        {QStringLiteral("Кол-во"), Qt::AlignRight, 46, 2},
        {QStringLiteral("Цена (продажи)"), Qt::AlignRight, 84, 3},
        {QStringLiteral("Итого"), Qt::AlignRight, 84, 4},
        {QStringLiteral("Дата"), Qt::AlignLeft, 65, 5},
    });
    // UpdSaleExecute changes one sale at a time, so one selected row is enough.
    ListView->setMultiSelect(false);
    // list() passes database errors on, so the click runs guarded, like the first listing in the
    // constructor.
    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
    onRowChosen(ListView, this, [this] { UpdSaleExecute(); });

    pmSales = new QMenu(ListView);
    pmSales->setObjectName(QStringLiteral("pmSales"));
    pmSales->addAction(ListSale);
    pmSales->addAction(UpdSale);
    attachPopupMenu(ListView, pmSales);
}

void TFormSaleList::closeEvent(QCloseEvent *event)
{
    // A window can receive more than one close event; the flag lets WindowClosed go out once.
    if (!m_closing) {
        m_closing = true;
        NotificationBus::post(Notify::WindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

void TFormSaleList::handleNotification(int code, int)
{
    if (code != Notify::GoodsChanged)
        return;
    // Not the user's listing: the order on show stays.
    list(m_ordering.refreshListing());
    processPendingEvents();
}

void TFormSaleList::ListViewColumnClick(int tag)
{
    // A false answer leaves the list as it is. Otherwise the click takes the same path as the list
    // action, including the reversal on a repeated column.
    if (m_ordering.columnClicked(tag))
        ListSaleExecute();
}

void TFormSaleList::ListSaleExecute()
{
    list(m_ordering.userListing());
}

QString TFormSaleList::listingStatement(const QDate &start, const QDate &end, const QString &orderBy)
{
    // list() reads the result by position, so the order of the selected fields is fixed: ID is 0,
    // producer is 6. The join on the article leaves out a sale whose article is gone, while the
    // producer comes from a subquery, so an article without one is still listed. BETWEEN includes
    // both end dates. The order text is appended straight after the last name and must bring its
    // own leading blank, or be empty.
    return QStringLiteral(
               "SELECT  [Уход].[ID],[Уход].[quantity],[Уход].[price],([Уход].[quantity] * [Уход].[price]) as "
               "total,[Уход].[date],[Товар].[NAMED],(SELECT NAMED FROM [Производители] WHERE  [Производители].ID = "
               "[Товар].id_producer) as Producer FROM [Уход], [Товар] WHERE [Уход].[date] BETWEEN ") +
           SqlHashDate(start) + QStringLiteral(" AND ") + SqlHashDate(end) +
           QStringLiteral(" AND [Уход].id_goods = [Товар].ID") + orderBy + QStringLiteral(";");
}

void TFormSaleList::list(const QString &orderBy)
{
    // The same record set serves each listing, so it is closed before it is opened again.
    m_rows.close();
    WidgetWaitCursor wait(ListView);
    MoneyTotal total;
    ListView->beginFill(true);
    try {
        m_command.setCommandText(listingStatement(DateStart->date(), DateEnd->date(), orderBy));
        m_command.open(m_rows);
        // One array is reused for all rows; this works because the loop writes all seven cells on
        // each pass.
        QString cells[ColumnCount];
        for (int n = 1; !m_rows.eof(); m_rows.next(), ++n) {
            // Result field 3, the engine's own line total, is skipped here: the line total is
            // computed from quantity and price, so 3 pieces at 12,50 add 37,50.
            const int quantity = m_rows.field(1).asInteger();
            const Money price = m_rows.field(2).asMoney();
            // The line total in whole units of money, not the engine's floating product.
            const MoneyTotal lineTotal = price * quantity;
            cells[ColPosition] = rowNumber(n);
            cells[ColGoods] = m_rows.field(5).asString();
            cells[ColProducer] = m_rows.field(6).asString();
            cells[ColQuantity] = QString::number(quantity);
            cells[ColPrice] = formatMoney(price);
            cells[ColTotal] = formatMoney(lineTotal);
            cells[ColDate] = shortDate(m_rows.field(4).asDate());
            // The row carries the ID of the sale, not of the article; UpdSaleExecute depends on
            // that.
            ListView->appendRowCells(cells, ColumnCount, m_rows.field(0).asInteger());
            total += lineTotal;
        }
    } catch (...) {
        // Ends the started fill before the error goes on to the caller.
        ListView->cancelFill();
        m_rows.close();
        throw;
    }
    m_rows.close();
    ListView->endFill();
    // Set only after a complete fill, so after a failure the total still belongs to the rows that
    // stayed.
    m_total = total;
    LTotal->setText(formatMoney(total));
}

void TFormSaleList::UpdSaleExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    TFormSale *sale = TFormSale::instance();
    if (!sale)
        return;
    // The article name comes from the cell, the sale from the row's ID.
    sale->prepareChange(ListView->cellText(row, ColGoods), ListView->rowId(row));
    // Nothing is listed again here: the rows are renewed when a GoodsChanged notification reaches
    // handleNotification.
    if (sale->showModal() == QDialog::Accepted)
        processPendingEvents();
}

QString TFormSaleList::printedSubtitle() const
{
    // Two different dates give the form with both ends; equal dates give the single-date form.
    const QDate start = DateStart->date();
    const QDate end = DateEnd->date();
    // The "c" is the Latin letter, as the delivery note prints it.
    const QString period = start != end
                               ? QStringLiteral(" c ") + shortDate(start) + QStringLiteral(" по ") + shortDate(end)
                               : QStringLiteral(" от ") + shortDate(start);
    return period + QStringLiteral(" ( на сумму ") + LTotal->text() + QStringLiteral(")");
}

void TFormSaleList::PrintItExecute()
{
    TFormIncomePrint *preview = TFormIncomePrint::instance();
    if (!preview)
        return;
    PrintedList doc;
    doc.title = QStringLiteral("СПИСОК ПРОДАННОГО ТОВАРА");
    doc.subtitle = printedSubtitle();
    doc.nextPageMarker = QStringLiteral("------ next page -------");
    // The columns as measured in the printed type, fitted to the page: nothing runs into its neighbour.
    doc.fitColumnsToPage = true;
    // The preview gets the list itself, so its rows and order are those on show.
    doc.list = ListView;
    preview->showPrintedList(QStringLiteral("Предварительный просмотр печати списка проданного товара"), doc);
}

void TFormSaleList::SaveToFileExecute()
{
    exportListToFile(ListView, {QStringLiteral("Список Ухода")});
}
