/*
 * Shows the lines of one order sheet with prices and a total, and lets the user delete, print,
 * export and add to them. Sheet box, period and column order make up one SELECT, which m_listing
 * runs through listLines. Only a complete read replaces m_lines, m_total and m_shownSheet, and the
 * commands work from these and not from the sheet box. Changes to lines are posted on the
 * notification bus, and the window reads its own list again when such a notice arrives.
 */
#include "order_sheet_window.h"

#include "controls/combo_box_ado.h"
#include "controls/data_module.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/report_list.h"
#include "controls/sorted_listing.h"
#include "controls/wait_cursor.h"
#include "controls/window_frame.h"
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
#include "data/connection/db_connection.h"
#include "data/connection/sql_text.h"
#include "data/stock/order_sheets.h"
#include "printing/form_income_print.h"
#include "printing/list_export.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Must agree with the columns set in createList and with the cells listLines fills for each row.
constexpr int ColumnCount = 10;
// Other windows refresh while this one still shows its change.
constexpr int PauseAfterLineMs = 1500;
constexpr int PauseAfterNewSheetMs = 1500;
constexpr int PauseAfterSuggestionMs = 1000;
// Limits both the spin box and the stored value, so a setting beyond it falls back to the default
// instead of being cut to the maximum.
constexpr int ReorderThresholdMax = 1000000;

// For people only: prompts, cells and the printout. Dates inside SQL go through SqlHashDate, which
// does not depend on this format.
QString shortDate(const QDate &date)
{
    return appLocale().toString(date, QLocale::ShortFormat);
}

// About n average characters of the widget's font.
int chars(const QWidget *widget, int n)
{
    return QFontMetrics(widget->font()).averageCharWidth() * n;
}

int storedReorderThreshold()
{
    QString text;
    try {
        text = ReadSettingString(SessionState.Settings, Settings::Key, Settings::ReorderThreshold, true);
    } catch (const std::exception &) {
        return Settings::ReorderThresholdDefault; // a value of another type: the start value
    }
    bool ok = false;
    const int threshold = text.trimmed().toInt(&ok);
    // Text that is no number, empty text and numbers out of range all give the default: " 5 " is
    // read as 5, while "-3" and "1000001" are refused.
    return ok && threshold >= 0 && threshold <= ReorderThresholdMax ? threshold : Settings::ReorderThresholdDefault;
}

} // namespace

TFormOrderList::TFormOrderList(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormOrderList"));
    setWindowTitle(QStringLiteral("Лист заказа"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(16));
    resize(900, 480);

    // The order matters: tool bars and menu take the actions, and the menu is attached to the
    // list, so both must exist by then.
    createActions();
    createToolBars();
    createList();
    createPopupMenu();

    // The suggestion on a row of its own: beside the sheet's tool bar it would push the total out of sight.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(reorderBar);
    layout->addWidget(ListView, 1);
    // The new window takes the keys in its list.
    setFocusProxy(ListView);
}

TFormOrderList::~TFormOrderList() = default;

TFormOrderList *TFormOrderList::openIn(WindowFrame &frame)
{
    auto *window = new TFormOrderList;
    // Adding the window can run code that destroys it. The guarded pointer turns null then, and so
    // does the result, which callers must expect.
    QPointer<TFormOrderList> guard(window);
    frame.addChildWindow(window);
    if (guard && window->subWindow())
        window->subWindow()->showMaximized();
    return guard;
}

void TFormOrderList::createActions()
{
    GetList = listAction(this, "GetList", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    PrintList = listAction(this, "PrintList", QStringLiteral("Печать списка"), QStringLiteral("Печать списка"), 7);
    DelList = listAction(this, "DelList", QStringLiteral("Удалить"), QStringLiteral("Удалить"), 3);
    NewOrderList = listAction(this, "NewOrderList", QStringLiteral("Новый список заказов"),
                              QStringLiteral("Новый список заказов"), 1);
    SaveToFile = listAction(this, "SaveToFile", QStringLiteral("SaveToFile"), QStringLiteral("Сохранить как файл"), 17);
    AddRunningOut = listAction(this, "AddRunningOut", QStringLiteral("Добавить заканчивающиеся"),
                               QStringLiteral("Добавить в лист товар с малым остатком, проданный за период"), 16);

    // Each action needs its entry here; one that is only created and put on a bar has no handler.
    const std::pair<QAction *, void (TFormOrderList::*)()> handlers[] = {
        {GetList, &TFormOrderList::GetListExecute},       {PrintList, &TFormOrderList::PrintListExecute},
        {DelList, &TFormOrderList::DelListExecute},       {NewOrderList, &TFormOrderList::NewOrderListExecute},
        {SaveToFile, &TFormOrderList::SaveToFileExecute}, {AddRunningOut, &TFormOrderList::AddRunningOutExecute},
    };
    connectCommands(this, handlers);
}

void TFormOrderList::createToolBars()
{
    toolBar = listToolBar(this);
    toolBar->addSeparator();
    for (QAction *a : {GetList, PrintList, DelList, NewOrderList, SaveToFile})
        toolBar->addAction(a);

    cb_OrderLists = new TComboBoxAdo(toolBar);
    cb_OrderLists->setObjectName(QStringLiteral("cb_OrderLists"));
    cb_OrderLists->TableName = QStringLiteral("[Список листов заказа]");
    cb_OrderLists->setConnectionString(SessionState.ConnectionString);
    // As wide as the longest name, within reason: a name too long for that is cut, the tool bar stays.
    cb_OrderLists->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Between 20 and 48 average characters wide, whatever the names in the box are.
    cb_OrderLists->setMinimumWidth(chars(cb_OrderLists, 20));
    cb_OrderLists->setMaximumWidth(chars(cb_OrderLists, 48));
    cb_OrderLists->setToolTip(QStringLiteral("Лист заказа"));
    toolBar->addWidget(cb_OrderLists);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex. Code that moves
    // the box itself therefore has to refresh the lines on its own, as showEvent and
    // handleNotification do.
    connect(cb_OrderLists, &QComboBox::activated, this, [this] { runGuarded([this] { cb_OrderListsChange(); }); });

    const QDate today = Clock::today();
    lbPeriodStart = new QLabel(QStringLiteral(" с "), toolBar);
    // The period starts as yesterday to today, but has no effect until "за все время", checked at
    // the start, is cleared.
    DateStart = datePicker(toolBar, "DateStart", today.addDays(-1));
    lbPeriodEnd = new QLabel(QStringLiteral(" по "), toolBar);
    DateEnd = datePicker(toolBar, "DateEnd", today);
    lbPeriodStart->setBuddy(DateStart);
    lbPeriodEnd->setBuddy(DateEnd);
    cbGetAll = new QCheckBox(QStringLiteral("за все время"), toolBar);
    cbGetAll->setObjectName(QStringLiteral("cbGetAll"));
    cbGetAll->setChecked(true);
    edTotal = new QLineEdit(QStringLiteral("0"), toolBar);
    edTotal->setObjectName(QStringLiteral("edTotal"));
    // Read-only, not disabled: the total must be legible, and disabled text is drawn faint.
    edTotal->setReadOnly(true);
    edTotal->setFocusPolicy(Qt::NoFocus);
    edTotal->setAlignment(Qt::AlignRight);
    edTotal->setToolTip(QStringLiteral("Сумма листа"));
    edTotal->setFixedWidth(chars(edTotal, 18));
    for (QWidget *w : std::initializer_list<QWidget *>{lbPeriodStart, DateStart, lbPeriodEnd, DateEnd, cbGetAll})
        toolBar->addWidget(w);
    toolBar->addSeparator();
    toolBar->addWidget(edTotal);

    reorderBar = new QToolBar(this);
    reorderBar->setObjectName(QStringLiteral("reorderBar"));
    reorderBar->setIconSize(QSize(22, 22));
    reorderBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lbReorderThreshold = new QLabel(QStringLiteral(" Остаток не больше "), reorderBar);
    seReorderThreshold = new QSpinBox(reorderBar);
    seReorderThreshold->setObjectName(QStringLiteral("seReorderThreshold"));
    // The range comes before the value: a new QSpinBox stops at 99, so a stored threshold of 150
    // would be cut to 99.
    seReorderThreshold->setRange(0, ReorderThresholdMax);
    seReorderThreshold->setValue(storedReorderThreshold());
    seReorderThreshold->setToolTip(QStringLiteral("Заканчивающимся считается товар с таким остатком и меньше"));
    lbReorderThreshold->setBuddy(seReorderThreshold);
    reorderBar->addWidget(lbReorderThreshold);
    reorderBar->addWidget(seReorderThreshold);
    reorderBar->addAction(AddRunningOut);
}

void TFormOrderList::createList()
{
    ListView = new TReportList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The last number is the column's tag, its 1-based position in the SELECT of listingStatement:
    // 6 is the producer, 5 the quantity. Row number, price and sum have 0. Changing the order of
    // the SELECT means changing these tags and the field numbers in listLines too.
    ListView->setColumns({
        {QStringLiteral("Поз."), Qt::AlignLeft, 46, 0},
        {QStringLiteral("Наименование"), Qt::AlignLeft, 139, 1},
        {QStringLiteral("Фирма"), Qt::AlignLeft, 139, 6},
        {QStringLiteral("№ Дет"), Qt::AlignLeft, 46, 7},
        {QStringLiteral("Альт №"), Qt::AlignLeft, 46, 8},
        {QStringLiteral("№ Про-я."), Qt::AlignLeft, 46, 9},
        {QStringLiteral("Кол-во"), Qt::AlignLeft, 46, 5},
        {QStringLiteral("Цена"), Qt::AlignLeft, 65, 0},
        {QStringLiteral("Итого"), Qt::AlignLeft, 65, 0},
        {QStringLiteral("Дата"), Qt::AlignHCenter, 74, 2},
    });
    ListView->setStretchColumn(ColNamed);
    ListView->rememberWidthsAs(QStringLiteral("OrderList"));
    ListView->setMultiSelect(true);
    // The listing object holds the current order and calls back with a finished ORDER BY clause,
    // so header clicks and refreshes both end in listLines.
    m_listing =
        std::make_unique<SortedListing>(ListView, [this](const QString &orderBy) { return listLines(orderBy); });
    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
}

void TFormOrderList::createPopupMenu()
{
    pmOrderList = new QMenu(ListView);
    pmOrderList->setObjectName(QStringLiteral("pmOrderList"));
    pmOrderList->addAction(GetList);
    pmOrderList->addAction(PrintList);
    pmOrderList->addAction(DelList);
    attachPopupMenu(ListView, pmOrderList);
}

void TFormOrderList::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    if (m_shownOnce)
        return;
    // Show events come again, for example after the window was hidden. The flag is set before the
    // reading starts, so a failed first read is not repeated by the next show.
    m_shownOnce = true;
    runGuarded([this] {
        m_command.setConnectionString(SessionState.ConnectionString);
        cb_OrderLists->setConnectionString(SessionState.ConnectionString);
        cb_OrderLists->setActive(true);
        // With no sheet chosen yet the first one is taken. This has to precede refreshLines, which
        // reads the sheet from the box.
        if (cb_OrderLists->currentIndex() < 0 && cb_OrderLists->count() > 0)
            cb_OrderLists->setCurrentIndex(0);
        refreshLines();
    });
}

void TFormOrderList::handleNotification(int code, int argument)
{
    switch (code) {
    case Notify::OrderLinesAdded:
    case Notify::OrderLinesDeleted:
        // The notice does not say which sheet is meant, so the lines are read again whatever sheet
        // is on show.
        refreshLines();
        break;
    case Notify::OrderSheetNamesChanged: {
        // The sheet on show stays chosen; the one this window has just created takes its place.
        int keep = cb_OrderLists->SelectedID();
        // Only the window that created the sheet moves to it. With sheet 4 on show and 9 just
        // created here, the notice carrying 9 makes this window keep 9, while another window has 0
        // in m_createdSheet and stays at 4. Clearing the field makes the move happen once.
        if (m_createdSheet > 0 && argument == m_createdSheet) {
            keep = m_createdSheet;
            m_createdSheet = 0;
        }
        reloadSheets(keep);
        // A renamed sheet keeps its ID, so its lines are not read again; they are when the sheet
        // was deleted or a new one took its place.
        if (cb_OrderLists->SelectedID() != m_shownSheet)
            refreshLines();
        break;
    }
    default:
        break;
    }
}

void TFormOrderList::reloadSheets(int sheetId)
{
    // Switching the box off and on makes it read the names again. The rows may have moved, so the
    // sheet is found by its ID afterwards.
    cb_OrderLists->setActive(false);
    cb_OrderLists->setActive(true);
    cb_OrderLists->setCurrentIndex(cb_OrderLists->IndexOfID(sheetId));
}

// The price subqueries work from the inside out. For deliveries 5 on 1 March and 8 and 9 on 2
// March, the inner one gives 2 March, the middle one 9, and the outer one the price of delivery 9.
// Goods without a delivery get a NULL price and are still listed.
QString TFormOrderList::listingStatement(int sheetId, const QDate &from, const QDate &to)
{
    // The price of the latest delivery: the latest date, and of several on that day the last one
    // booked, so every engine shows the same price.
    QString sql =
        QStringLiteral("SELECT [Товар].Named, lo.[date], lo.id_goods  ,(SELECT p.price FROM [Приход] p WHERE p.id = "
                       "(SELECT max(d.id) FROM [Приход] d WHERE d.id_goods = lo.id_goods and d.[date] = "
                       "(SELECT max([date]) FROM [Приход] WHERE id_goods = lo.id_goods))) as price ,lo.quantity "
                       ",(SELECT Named FROM [Производители] WHERE [Товар].id_producer = ID) as Producer , "
                       "[Товар].N1, [Товар].N2, [Товар].N3  FROM [Товар], [Лист Заказа] lo  WHERE [Товар].[id] = "
                       "lo.id_goods  AND lo.id_list = ") +
        QString::number(sheetId);
    // The period applies only when both dates are valid, and both ends belong to it. Lines without
    // a date drop out then, since BETWEEN is not true for NULL.
    if (from.isValid() && to.isValid())
        sql +=
            QStringLiteral(" AND lo.[date] between ") + SqlHashDate(from) + QStringLiteral(" AND ") + SqlHashDate(to);
    return sql;
}

QString TFormOrderList::orderByClause(int column, bool ascending)
{
    const QString direction = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // Position 0 is no column: the line date, then the name, both in the one direction.
    if (column == 0)
        return QStringLiteral(" ORDER BY lo.[date]") + direction + QStringLiteral(", [Товар].Named") + direction;
    // The number is a position in the SELECT list, counted from 1: column 5 descending gives "
    // ORDER BY 5 DESC", by quantity.
    return QStringLiteral(" ORDER BY ") + QString::number(column) + direction;
}

// The listing object hands over plain text, so the clause for column 0 is recognised by comparing
// it with what ListOrdering builds in each direction. It is replaced by this sheet's own clause on
// the lo alias; other clauses pass unchanged.
QString TFormOrderList::sheetOrderBy(const QString &orderBy)
{
    for (const bool ascending : {true, false}) {
        ListOrdering byDay;
        byDay.orderColumn = 0;
        byDay.ascending = ascending;
        if (orderBy == byDay.orderByClause())
            return orderByClause(0, ascending);
    }
    return orderBy;
}

void TFormOrderList::refreshLines()
{
    m_listing->refresh();
}

bool TFormOrderList::periodIsValid() const
{
    // The dates count only while "за все время" is cleared. Equal dates are a valid period of one
    // day.
    return cbGetAll->isChecked() || DateStart->date() <= DateEnd->date();
}

void TFormOrderList::GetListExecute()
{
    if (!periodIsValid()) {
        UserPrompt::information(QStringLiteral("Начало периода (%1) позже его конца (%2): исправьте даты.")
                                    .arg(shortDate(DateStart->date()), shortDate(DateEnd->date())));
        return;
    }
    m_listing->userListing();
}

void TFormOrderList::ListViewColumnClick(int tag)
{
    // Every tag orders, 0 included: the columns without a position of their own order by day and name.
    if (tag > 0) {
        m_listing->headerClicked(tag);
        return;
    }
    m_listing->setOrderColumn(0);
    m_listing->userListing();
}

void TFormOrderList::cb_OrderListsChange()
{
    refreshLines();
}

// Success is the only result returned; a failure leaves as an exception. Until the last row is
// read, everything collected stays in local variables.
bool TFormOrderList::listLines(const QString &orderBy)
{
    // Read once, so that the statement and m_shownSheet below name the same sheet even if the box
    // changes in between.
    const int sheet = cb_OrderLists->SelectedID();
    // Without a period two invalid dates are passed, which listingStatement takes as no limit.
    const bool period = !cbGetAll->isChecked();
    const QString sql =
        listingStatement(sheet, period ? DateStart->date() : QDate(), period ? DateEnd->date() : QDate()) +
        sheetOrderBy(orderBy);
    m_rows.close();
    WidgetWaitCursor wait(ListView);

    // The rows reach the screen only when all were read: a statement that fails half way leaves
    // the old rows, and the lines they stand for, as they were.
    QList<OrderLine> lines;
    MoneyTotal total;
    ListView->beginFill(true);
    try {
        m_command.setCommandText(sql);
        m_command.open(m_rows);
        QString cells[ColumnCount];
        for (int n = 1; !m_rows.eof(); m_rows.next(), ++n) {
            // Fields count from 0, one less than the ORDER BY positions and the column tags: field
            // 4 is the quantity, position 5.
            const QDate date = m_rows.field(1).asDate();
            const int goodsId = m_rows.field(2).asInteger();
            const Money price = m_rows.field(3).asMoney();
            const int quantity = m_rows.field(4).asInteger();
            // Added up from the exact values and not from the formatted cells: 3 pieces at 12.50
            // bring 37.50 into the total.
            const MoneyTotal sum = price * quantity;
            cells[ColPosition] = rowNumber(n);
            cells[ColNamed] = m_rows.field(0).asString();
            cells[ColProducer] = m_rows.field(5).asString();
            cells[ColN1] = m_rows.field(6).asString();
            cells[ColN2] = m_rows.field(7).asString();
            cells[ColN3] = m_rows.field(8).asString();
            cells[ColQuantity] = QString::number(quantity);
            cells[ColPrice] = formatMoney(price);
            cells[ColSum] = formatMoney(sum);
            cells[ColDate] = date.isValid() ? shortDate(date) : QString();
            ListView->appendRowCells(cells, ColumnCount, goodsId);
            // One entry for each row appended, in the same order. Deleting relies on this: row n
            // of the list is line n of m_lines.
            lines.append({goodsId, date});
            total += sum;
        }
    } catch (...) {
        // Every beginFill needs its end: cancelFill here or endFill below. The exception goes on
        // to the caller after the clean-up.
        ListView->cancelFill();
        m_rows.close();
        throw;
    }
    m_rows.close();
    ListView->endFill();
    // From here on nothing is read any more, so lines, total and sheet change together and
    // describe the same rows.
    m_lines = lines;
    m_total = total;
    m_shownSheet = sheet;
    // Kept for the heading of the printout, which has to name the sheet whose rows are on show.
    m_shownSheetName = sheet == NoOrderSheet ? QString() : cb_OrderLists->currentText();
    edTotal->setText(formatMoney(total));
    return true;
}

// A line is identified by goods, sheet and day, so entries equal in all three are deleted
// together. A missing date needs "is NULL", because a comparison with "=" never matches NULL.
QString TFormOrderList::lineDeleteStatement(int goodsId, int sheetId, const QDate &date)
{
    return QStringLiteral("DELETE FROM [Лист Заказа] WHERE id_goods = ") + QString::number(goodsId) +
           QStringLiteral(" and id_list=") + QString::number(sheetId) +
           (date.isValid() ? QStringLiteral(" and [date] = ") + SqlHashDate(date)
                           : QStringLiteral(" and [date] is NULL")) +
           QLatin1Char(';');
}

void TFormOrderList::DelListExecute()
{
    // Copies: the list is read again after each line, and the lines belong to the sheet on show,
    // whatever the sheet box says meanwhile.
    QList<OrderLine> chosen;
    for (int row : ListView->selectedRows())
        if (row >= 0 && row < m_lines.size())
            chosen.append(m_lines.at(row));
    if (chosen.isEmpty())
        return;
    // Taken before the question: while it is open a refresh may put another sheet on show, but the
    // chosen lines still belong to this one.
    const int sheet = m_shownSheet;
    const QString question = QStringLiteral("Удалить детали из списка заказа? (всего=") +
                             QString::number(chosen.size()) + QStringLiteral(" шт.)");
    if (UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::Ok | UserPrompt::No, UserPrompt::No) !=
        UserPrompt::Ok)
        return;
    {
        // One answer, one write: the chosen lines go together or none of them does. Each line's
        // notice waits for the commit.
        DbTransaction transaction(m_command.connection());
        for (const OrderLine &line : chosen) {
            m_command.setCommandText(lineDeleteStatement(line.goodsId, sheet, line.date));
            m_command.execute();
            NotificationBus::post(Notify::OrderLinesDeleted, 0);
        }
        transaction.commit();
    }
    // The transaction object is gone by now, so the events handled here and during the pause do
    // not run inside it.
    processPendingEvents();
    pauseWithEvents(PauseAfterLineMs);
    processPendingEvents();
}

void TFormOrderList::NewOrderListExecute()
{
    const std::optional<QString> answer = UserPrompt::inputText(QStringLiteral("Заведение нового списка заказов"),
                                                                QStringLiteral("Введите наименование нового списка"));
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    // The table, not the box: another workstation may have added the name since the box was read.
    m_command.setCommandText(QStringLiteral("SELECT COUNT(*) FROM [Список листов заказа] WHERE named = ?"));
    // Passed as a parameter, so quotation marks in the name cannot break the statement.
    m_command.addParameter(name);
    m_command.open(m_rows);
    const bool exists = !m_rows.eof() && m_rows.field(0).asInteger() > 0;
    // Closed before AddOrderSheet is given the same record set.
    m_rows.close();
    if (exists) {
        UserPrompt::ask(QStringLiteral("Список \"") + name + QStringLiteral("\" уже существует!"),
                        UserPrompt::Icon::Error, UserPrompt::Ok, UserPrompt::Ok);
        return;
    }
    const int id = AddOrderSheet(m_command, m_rows, name);
    // Set before events run and before the notice is posted; otherwise handleNotification could
    // not tell that the sheet is this window's own.
    m_createdSheet = id;
    processPendingEvents();
    pauseWithEvents(PauseAfterNewSheetMs);
    NotificationBus::post(Notify::OrderSheetNamesChanged, id);
}

void TFormOrderList::PrintListExecute()
{
    TFormIncomePrint *preview = TFormIncomePrint::instance();
    if (!preview)
        return;
    PrintedList doc;
    doc.topLine = QStringLiteral("(") + m_shownSheetName + QStringLiteral(")");
    doc.title = QStringLiteral("ЛИСТ ЗАКАЗА");
    // The sum is the one in the total field, which belongs to the printed rows because listLines
    // sets both.
    doc.subtitle = QStringLiteral(" от  ") + shortDate(Clock::today()) + QStringLiteral(" на сумму ") + edTotal->text();
    doc.nextPageMarker = QStringLiteral("------- next page -------");
    doc.list = ListView;
    // Columns as wide as their texts; on a narrow page only what does not fit is cut.
    doc.fitColumnsToPage = true;
    // Ten columns want a landscape page; the other lists keep the printer's own orientation.
    QPrinter *printer = TDataModule1::instance() ? TDataModule1::instance()->printer() : nullptr;
    const QPageLayout::Orientation previous = printer ? printer->pageLayout().orientation() : QPageLayout::Portrait;
    // Puts the orientation back on every way out, an exception included, because the printer
    // belongs to the data module and other lists print on it too. The preview panel is fitted
    // again after each change of orientation.
    const auto restore = qScopeGuard([printer, previous, preview] {
        if (!printer)
            return;
        printer->setPageOrientation(previous);
        preview->PreviewPanel->FitToPrinter();
    });
    if (printer) {
        printer->setPageOrientation(QPageLayout::Landscape);
        preview->PreviewPanel->FitToPrinter();
    }
    preview->showPrintedList(QStringLiteral("Предварительный просмотр печати списка заказываемого товара"), doc);
}

void TFormOrderList::SaveToFileExecute()
{
    exportListToFile(ListView, {QStringLiteral("Лист заказа")});
}

void TFormOrderList::storeReorderThreshold(int threshold)
{
    // The lines are in; a settings file that cannot be written costs only the remembered threshold.
    try {
        // Called after the goods were added, so only TarvinError is reported here, and the
        // addition stands.
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::ReorderThreshold, true,
                           QString::number(threshold));
    } catch (const TarvinError &error) {
        UserPrompt::error(QStringLiteral("Порог остатка не запомнен: ") + error.message());
    }
}

int TFormOrderList::reorderThreshold() const
{
    return seReorderThreshold->value();
}

void TFormOrderList::AddRunningOutExecute()
{
    // The check looks at the sheet whose lines are on show, and the goods go to that same sheet,
    // not to whatever the box says.
    if (m_shownSheet == NoOrderSheet) {
        UserPrompt::information(
            QStringLiteral("Лист заказа не выбран: выберите лист, в который добавить заканчивающийся товар."));
        return;
    }
    if (!periodIsValid()) {
        UserPrompt::information(QStringLiteral("Начало периода (%1) позже его конца (%2): исправьте даты.")
                                    .arg(shortDate(DateStart->date()), shortDate(DateEnd->date())));
        return;
    }
    RunningOutRequest request;
    request.sheetId = m_shownSheet;
    request.threshold = reorderThreshold();
    // With "за все время" checked the request's dates stay as they were constructed, without a
    // period.
    if (!cbGetAll->isChecked()) {
        request.from = DateStart->date();
        request.to = DateEnd->date();
    }
    const int added = AddRunningOutGoods(m_command, request);
    // Remembered even when nothing was added: the user did run the command with this threshold.
    storeReorderThreshold(request.threshold);
    if (added == 0) {
        const QString sold = cbGetAll->isChecked()
                                 ? QStringLiteral("за все время")
                                 : QStringLiteral("с %1 по %2").arg(shortDate(request.from), shortDate(request.to));
        UserPrompt::information(QStringLiteral("Добавлять нечего: товар с остатком не больше ") +
                                QString::number(request.threshold) + QStringLiteral(", проданный ") + sold +
                                QStringLiteral(", уже есть в этом листе, или такого товара нет."));
        return;
    }
    // Posted only when lines were really added. This window gets its new rows the same way,
    // through handleNotification, and not by a direct call.
    NotificationBus::post(Notify::OrderLinesAdded, 0);
    processPendingEvents();
    pauseWithEvents(PauseAfterSuggestionMs);
    processPendingEvents();
}
