/*
 * Lists the deliveries of a period, for one supplier or for all, with a running total, and leads
 * from there to the income dialog, printing and export. Each listing ends in list(), which
 * SortedListing calls with the ordering to use: it reads the pickers and the supplier box, has
 * listingStatement build the query, and fills the rows. The dialog does not touch the list; it
 * posts a notification and handleNotification lists again. The total and the listed dates change
 * only when a listing succeeds, so the printed note describes the rows on screen.
 */
#include "income_list.h"

#include "controls/combo_box_ado.h"
#include "controls/data_module.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/report_list.h"
#include "controls/sorted_listing.h"
#include "controls/wait_cursor.h"
#include "controls/window_frame.h"
#include "core/app_locale.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "income_dialog.h"
#include "printing/form_income_print.h"
#include "printing/list_export.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The length of the cell array in list(). It has to equal the number of columns set in createList,
// and the Col constants index both.
constexpr int ColumnCount = 7;
const QString AllSuppliers = QStringLiteral("[все]");

QString shortDate(const QDate &date)
{
    return appLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

TFormIncomeList::TFormIncomeList(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormIncomeList"));
    setWindowTitle(baseCaption());
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->ILMain.icon(10));
    resize(820, 480);

    // The order is fixed by what each step uses: the tool bar and the popup menu take the actions,
    // and the menu also needs ListView. updateActions at the end needs both UpdIncome and
    // ListView.
    createActions();
    createToolBar();
    createList();
    createPopupMenu();
    statusBar = listStatusBar(this);

    stackListWindow(this, toolBar, ListView, statusBar);

    // Only the connection is set here. The suppliers are read when activated() runs
    // RefreshMakersExecute.
    cbMakers->setConnectionString(SessionState.ConnectionString);
    updateActions();
}

TFormIncomeList::~TFormIncomeList() = default;

TFormIncomeList *TFormIncomeList::openIn(WindowFrame &frame)
{
    auto *window = new TFormIncomeList;
    // The window is returned whether or not the frame gave it a sub-window; only the maximizing
    // depends on that.
    if (QMdiSubWindow *sub = frame.addChildWindow(window))
        sub->showMaximized();
    return window;
}

void TFormIncomeList::createActions()
{
    ListIncome =
        listAction(this, "ListIncome", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    AddIncome = listAction(this, "AddIncome", QStringLiteral("Добавить"), QStringLiteral("Добавить"), 1);
    UpdIncome = listAction(this, "UpdIncome", QStringLiteral("Изменить"), QStringLiteral("Изменить"), 2);
    doPrint = listAction(this, "doPrint", QStringLiteral("Печать"), QStringLiteral("Печать"), 9);
    SaveToFile = listAction(this, "SaveToFile", QStringLiteral("SaveToFile"), QStringLiteral("Сохранить как файл"), 17);
    RefreshMakers = listAction(this, "RefreshMakers", QStringLiteral("Обновить список изготовителей"),
                               QStringLiteral("Обновить список изготовителей"), 18);

    // Pairs each action with its method, so a new command needs an entry here besides its
    // listAction call, or choosing it does nothing.
    const std::pair<QAction *, void (TFormIncomeList::*)()> handlers[] = {
        {ListIncome, &TFormIncomeList::ListIncomeExecute}, {AddIncome, &TFormIncomeList::AddIncomeExecute},
        {UpdIncome, &TFormIncomeList::UpdIncomeExecute},   {doPrint, &TFormIncomeList::doPrintExecute},
        {SaveToFile, &TFormIncomeList::SaveToFileExecute}, {RefreshMakers, &TFormIncomeList::RefreshMakersExecute},
    };
    connectCommands(this, handlers);
}

void TFormIncomeList::createToolBar()
{
    toolBar = listToolBar(this);
    for (QAction *a : {ListIncome, AddIncome, UpdIncome, doPrint, SaveToFile})
        toolBar->addAction(a);
    toolBar->addSeparator();

    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, toolBar);
        l->setBuddy(buddy);
        l->setContentsMargins(6, 0, 4, 0);
        toolBar->addWidget(l);
    };
    // Both pickers are made before their labels because each label takes its picker as buddy. The
    // place on the bar comes from the later addWidget calls, not from the order of creation.
    DateStart = datePicker(toolBar, "DateStart");
    DateEnd = datePicker(toolBar, "DateEnd");
    label(QStringLiteral("Дата с:"), DateStart);
    toolBar->addWidget(DateStart);
    label(QStringLiteral("по"), DateEnd);
    toolBar->addWidget(DateEnd);

    cbMakers = new TComboBoxAdo(toolBar);
    cbMakers->setObjectName(QStringLiteral("cbMakers"));
    cbMakers->TableName = QStringLiteral("[Поставщики]");
    cbMakers->Statement = QStringLiteral("SELECT ID, NAMED FROM [Поставщики] ORDER BY NAMED;");
    cbMakers->setMinimumContentsLength(18);
    cbMakers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbMakers->setToolTip(QStringLiteral("Поставщик"));
    toolBar->addSeparator();
    toolBar->addWidget(cbMakers);
    toolBar->addAction(RefreshMakers);

    edTotal = new QLineEdit(toolBar);
    edTotal->setObjectName(QStringLiteral("edTotal"));
    edTotal->setEnabled(false);
    edTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width is measured from a sample amount of ten digits in the field's own font, with two
    // average characters to spare, so large totals are not cut.
    const QFontMetrics metrics(edTotal->font());
    edTotal->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("0 000 000 000,00 ₽")) +
                             2 * metrics.averageCharWidth());
    label(QStringLiteral("Всего на"), edTotal);
    toolBar->addWidget(edTotal);
}

void TFormIncomeList::createList()
{
    ListView = new TReportList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The last number of each entry matches the column's place in the SELECT of listingStatement,
    // counted from 1: 5 is the article's name, 6 the total, 7 the supplier. The row number has no
    // column there and carries 0. A change to the SELECT's order has to be checked against these.
    ListView->setColumns({
        {QStringLiteral("Поз."), Qt::AlignLeft, 37, 0},
        {QStringLiteral("Товар"), Qt::AlignLeft, 139, 5},
        {QStringLiteral("Кол-во"), Qt::AlignHCenter, 46, 2},
        {QStringLiteral("Цена"), Qt::AlignRight, 84, 3},
        {QStringLiteral("Итого"), Qt::AlignRight, 84, 6},
        {QStringLiteral("Поставщик"), Qt::AlignLeft, 93, 7},
        {QStringLiteral("Дата"), Qt::AlignHCenter, 84, 4},
    });
    ListView->setStretchColumn(ColGoods);
    ListView->rememberWidthsAs(QStringLiteral("IncomeList"));
    ListView->setMultiSelect(true);
    // SortedListing supplies the ordering text and calls back into list() for the reading, so the
    // sort order stays in one place however a listing is started.
    m_listing = std::make_unique<SortedListing>(ListView, [this](const QString &orderBy) { return list(orderBy); });

    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
    onRowChosen(ListView, this, [this] { UpdIncomeExecute(); });
    // A double click below the rows adds a delivery.
    ListView->viewport()->installEventFilter(this);
    // Both signals are needed: when the model is reset the selection is dropped without
    // selectionChanged, and the change command would stay enabled with no row selected.
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    connect(ListView->reportModel(), &QAbstractItemModel::modelReset, this, [this] { updateActions(); });
}

void TFormIncomeList::createPopupMenu()
{
    pmIncome = new QMenu(ListView);
    pmIncome->setObjectName(QStringLiteral("pmIncome"));
    pmIncome->addAction(ListIncome);
    pmIncome->addAction(AddIncome);
    pmIncome->addAction(UpdIncome);
    // The menu shows the same QAction objects as the tool bar, so one update before it opens sets
    // the state for both.
    connect(pmIncome, &QMenu::aboutToShow, this, [this] { updateActions(); });
    attachPopupMenu(ListView, pmIncome);
}

void TFormIncomeList::updateActions()
{
    UpdIncome->setEnabled(ListView->selectedRow() >= 0);
}

bool TFormIncomeList::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the viewport, so the mouse position is already in the coordinates indexAt
    // expects. A double click on a row is passed on, which leaves it to the row handler; one on
    // empty space is consumed.
    if (watched == ListView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!ListView->indexAt(mouse->position().toPoint()).isValid()) {
            runGuarded([this] { AddIncomeExecute(); });
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void TFormIncomeList::activated()
{
    // The suppliers come first because list() takes its supplier from the box. In the other order
    // the rows would be read against the old contents of the box.
    RefreshMakersExecute();
    relist();
}

// Adding and changing are answered alike, with a full new listing: a changed date or supplier can
// move an income in or out of the period shown. The ID that comes with the code is not used.
void TFormIncomeList::handleNotification(int code, int)
{
    switch (code) {
    case Notify::IncomeAdded:
    case Notify::IncomeUpdated:
        relist();
        break;
    default:
        break;
    }
}

void TFormIncomeList::closeEvent(QCloseEvent *event)
{
    // The flag lets WindowClosed be posted once, even if a close event arrives again.
    if (!m_closing) {
        m_closing = true;
        NotificationBus::post(Notify::WindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

void TFormIncomeList::RefreshMakersExecute()
{
    // Read before the box is switched off and on, since the reload replaces its contents.
    const int chosen = cbMakers->SelectedID();
    cbMakers->setActive(false);
    cbMakers->setActive(true);
    // Inserted before the search below, so the index found already counts this extra row. Index 0
    // stands for all suppliers, and list() relies on that.
    cbMakers->insertItem(0, AllSuppliers, 0);
    // By ID: a note printed after a click elsewhere still covers the supplier chosen.
    const int at = chosen > 0 ? cbMakers->IndexOfID(chosen) : -1;
    // A supplier that is no longer in the table is not found, and the box falls back to all
    // suppliers.
    cbMakers->setCurrentIndex(at > 0 ? at : 0);
}

// Returns the statement without ordering or semicolon; list() appends both. The seven columns keep
// the same order in both forms because list() reads them by number. BETWEEN includes both ends, so
// equal dates list that one day. The join to [Товар] leaves out an income whose article does not
// exist.
QString TFormIncomeList::listingStatement(const QDate &start, const QDate &end, int supplierId)
{
    const bool one = supplierId > 0;
    QString sql = QStringLiteral("SELECT  [Приход].[ID],[Приход].[quantity],[Приход].[price],[Приход].[date],"
                                 "[Товар].[NAMED],([Приход].[quantity] * [Приход].[price]) as total");
    // For all suppliers the name comes from a subquery, so an income with no matching supplier is
    // still listed, with an empty name. A join would drop it. With one supplier chosen only
    // matching rows are wanted, and the join serves.
    sql += one ? QStringLiteral(",[Поставщики].[NAMED] as MAKER")
               : QStringLiteral(", (SELECT NAMED FROM [Поставщики] WHERE  [Поставщики].ID = [Приход].id_maker) as "
                                "MAKER");
    sql += QStringLiteral(" FROM [Приход], [Товар]");
    if (one)
        sql += QStringLiteral(", [Поставщики]");
    sql += QStringLiteral(" WHERE [Приход].[date] BETWEEN ") + SqlHashDate(start) + QStringLiteral(" AND ") +
           SqlHashDate(end) + QStringLiteral(" AND [Приход].id_goods = [Товар].ID");
    if (one)
        sql += QStringLiteral(" AND [Приход].id_maker=") + QString::number(supplierId) +
               QStringLiteral(" AND [Поставщики].ID = [Приход].id_maker");
    return sql;
}

const ListOrdering &TFormIncomeList::ordering() const
{
    return m_listing->ordering();
}

void TFormIncomeList::ListIncomeExecute()
{
    m_listing->userListing();
}

void TFormIncomeList::relist()
{
    m_listing->refresh();
}

void TFormIncomeList::ListViewColumnClick(int tag)
{
    m_listing->headerClicked(tag);
}

// Returns true when the rows were replaced; a failure leaves by exception instead. The dates are
// read once at the top, so the query and the remembered period agree whatever happens to the
// pickers later.
bool TFormIncomeList::list(const QString &orderBy)
{
    const QDate start = DateStart->date();
    const QDate end = DateEnd->date();
    // The first entry and an empty selection both become 0, which listingStatement takes as no
    // supplier condition.
    const int supplier = cbMakers->currentIndex() > 0 ? cbMakers->SelectedID() : 0;
    const QString sql = listingStatement(start, end, supplier) + orderBy + u';';
    // Collected before the fill replaces the rows. IDs are kept and not row numbers, because the
    // new listing may be in another order.
    const QList<int> selected = ListView->selectedIds();

    WidgetWaitCursor wait(ListView);
    MoneyTotal sum;
    QString cells[ColumnCount];
    ListView->beginFill(true);
    try {
        m_command.setCommandText(sql);
        m_command.open(m_rows);
        int n = 0;
        for (; !m_rows.eof(); m_rows.next()) {
            // In the program, not the engine's product: SQLite's floating one loses digits and
            // neither fits an amount of money at two billion pieces.
            const Money price = m_rows.field(2).asMoney();
            // Four pieces at 12,50 give 50,00. A return of two has quantity -2 and gives -25,00,
            // so the sum of both rows is 25,00. The product in field 5 of the query is not read
            // here.
            const MoneyTotal total = price * m_rows.field(1).asInteger();
            cells[ColPosition] = rowNumber(++n);
            cells[ColGoods] = m_rows.field(4).asString();
            cells[ColQuantity] = m_rows.field(1).asString();
            cells[ColPrice] = formatMoney(price);
            cells[ColTotal] = formatMoney(total);
            cells[ColSupplier] = m_rows.field(6).asString();
            cells[ColDate] = shortDate(m_rows.field(3).asDate());
            ListView->appendRowCells(cells, ColumnCount, m_rows.field(0).asInteger());
            sum += total;
        }
    } catch (...) {
        // The list keeps what it showed; the error is the caller's to show.
        ListView->cancelFill();
        // The record set is a member and is opened again by the next listing, so it is closed on
        // this path as well before the error goes on.
        m_rows.close();
        throw;
    }
    m_rows.close();
    ListView->endFill();
    // Set only after the fill has ended, together with the dates and the total field, so all of
    // them describe the same listing. After a failure they still fit the rows that were kept.
    m_total = sum;
    m_listedStart = start;
    m_listedEnd = end;
    edTotal->setText(formatMoney(sum));
    // The rows selected before stay selected where they are still listed.
    for (int id : selected)
        ListView->selectRow(ListView->findRowById(id), false);
    return true;
}

void TFormIncomeList::runIncomeDialog(int incomeId)
{
    TFormIncome dialog(this);
    dialog.LoadIncome(incomeId);
    const bool change = incomeId > 0;
    dialog.setWindowTitle(dialog.baseCaption() +
                          (change ? QStringLiteral(" - Изменение") : QStringLiteral(" - Добавление")));
    // Set after LoadIncome, whose filling of the fields switches the mode button through the input
    // check. A new income gets only the add button; a recorded one gets both, since it can also be
    // used as the pattern for another. The dialog's result is not needed, as a saved income is
    // announced by notification.
    dialog.sbAdd->setEnabled(true);
    dialog.sbUpd->setEnabled(change);
    dialog.showModal();
}

void TFormIncomeList::AddIncomeExecute()
{
    runIncomeDialog(0);
}

void TFormIncomeList::UpdIncomeExecute()
{
    // Checked again although the action is disabled without a selection, since a chosen row also
    // calls this method directly.
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    runIncomeDialog(ListView->rowId(row));
}

QString TFormIncomeList::periodLine(const QDate &start, const QDate &end, const QString &total)
{
    // The "c" is a Latin letter, as the note has always printed it.
    const QString period = start != end
                               ? QStringLiteral(" c ") + shortDate(start) + QStringLiteral(" по ") + shortDate(end)
                               : QStringLiteral(" от ") + shortDate(start);
    return period + QStringLiteral(" ( на сумму ") + total + u')';
}

void TFormIncomeList::doPrintExecute()
{
    TFormIncomePrint *preview = TFormIncomePrint::instance();
    if (!preview)
        return;
    PrintedList doc;
    doc.title = QStringLiteral("Н А К Л А Д Н А Я");
    // The period of the rows shown, which the pickers may have left since.
    const bool listed = m_listedStart.isValid();
    const QDate start = listed ? m_listedStart : DateStart->date();
    const QDate end = listed ? m_listedEnd : DateEnd->date();
    doc.subtitle = periodLine(start, end, edTotal->text());
    doc.list = ListView;
    // Columns as wide as the printed type needs, money to the right, long names cut where their
    // column ends instead of running into the quantity.
    doc.fitColumnsToPage = true;
    preview->showPrintedList(QStringLiteral("Предварительный просмотр печати прихода товара"), doc);
}

void TFormIncomeList::SaveToFileExecute()
{
    // The list itself is handed over and no query is run here, so the export starts from the last
    // listing even if the pickers have been changed since.
    exportListToFile(ListView, {QStringLiteral("Список Прихода")});
}
