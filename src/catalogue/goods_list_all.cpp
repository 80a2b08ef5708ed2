/*
 * Finds articles by name, number or producer without regard to a current category, and starts
 * sales and receipts from the rows found. Enter in the search field runs searchTyped, which lists
 * the matches and then either opens the sale for a single scanned article or moves the focus to
 * the list; after a sale the focus returns to the field for the next code. The listing, the
 * producer box, the quantity refresh and the category lookup share m_command and m_rows, so each
 * closes the record set when done. Notifications relist, remove a row or refresh one quantity.
 */
#include "goods_list_all.h"

#include "controls/data_module.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/report_list.h"
#include "controls/wait_cursor.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/stock/goods_search.h"
#include "goods_card.h"
#include "movements/sale_dialog.h"
#include "printing/list_export.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Has to agree with the columns given to setColumns, as list sizes its cell array by it.
constexpr int ColumnCount = 7;

// What a barcode scanner types: digits only, then Enter.
bool looksScanned(const QString &text)
{
    // Shorter numbers count as typed by hand: "4601" passes, "460" does not, and neither does
    // "46-01", because of the hyphen. An empty text stops here too.
    if (text.size() < 4)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

TFormGoodsListAll::TFormGoodsListAll(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormGoodsListAll"));
    setWindowTitle(QStringLiteral("Список товаров (все наименования)"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(0));
    resize(760, 480);

    createActions();
    createToolBar();
    createList();
    statusBar = listStatusBar(this);

    stackListWindow(this, toolBar, ListView, statusBar);

    // Needs the combo box that createToolBar has made. The goods are not listed at this point: the
    // list stays empty until the user searches or a notification asks for a listing.
    runGuarded([this] { RefreshProducerExecute(); });
    setFocusProxy(edNamed);
}

TFormGoodsListAll::~TFormGoodsListAll() = default;

void TFormGoodsListAll::createActions()
{
    ListGoodsAll =
        listAction(this, "ListGoodsAll", QStringLiteral("ListGoodsAll"), QStringLiteral("Получить список"), 0);
    SaleIt = listAction(this, "SaleIt", QStringLiteral("Продать / Списать"), QStringLiteral("Продать / Списать"), 5);
    Income = listAction(this, "Income", QStringLiteral("Приход товара"), QStringLiteral("Приход товара"), 1);
    RefreshProducer =
        listAction(this, "RefreshProducer", QStringLiteral("RefreshProducer"), QStringLiteral("Обновить список"), 0);
    SaveToFile = listAction(this, "SaveToFile", QStringLiteral("SaveFile"), QStringLiteral("Сохранить как файл"), 17);
    // An action without a row here is shown but runs nothing.
    const std::pair<QAction *, void (TFormGoodsListAll::*)()> handlers[] = {
        {ListGoodsAll, &TFormGoodsListAll::ListGoodsAllExecute},
        {SaleIt, &TFormGoodsListAll::SaleItExecute},
        {Income, &TFormGoodsListAll::IncomeExecute},
        {RefreshProducer, &TFormGoodsListAll::RefreshProducerExecute},
        {SaveToFile, &TFormGoodsListAll::SaveToFileExecute},
    };
    connectCommands(this, handlers);
}

void TFormGoodsListAll::createToolBar()
{
    toolBar = listToolBar(this);
    toolBar->addWidget(new QLabel(QStringLiteral(" Деталь "), toolBar));
    edNamed = new QLineEdit(toolBar);
    edNamed->setObjectName(QStringLiteral("edNamed"));
    edNamed->setToolTip(QStringLiteral("Наименование детели"));
    edNamed->setPlaceholderText(QStringLiteral("название или номер"));
    edNamed->setFixedWidth(edNamed->fontMetrics().averageCharWidth() * 28);
    // The field keeps its own handling of the keys; eventFilter takes out just the up and down
    // arrows.
    edNamed->installEventFilter(this);
    toolBar->addWidget(edNamed);
    for (QAction *a : {ListGoodsAll, SaleIt, Income, SaveToFile})
        toolBar->addAction(a);
    toolBar->addWidget(new QLabel(QStringLiteral(" Производитель "), toolBar));
    cbProducer = new QComboBox(toolBar);
    cbProducer->setObjectName(QStringLiteral("cbProducer"));
    cbProducer->setMinimumContentsLength(16);
    cbProducer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    toolBar->addWidget(cbProducer);
    toolBar->addAction(RefreshProducer);
    // Enter does more than the ListGoodsAll button: the button lists, while searchTyped also looks
    // for a scanned code and moves the focus.
    connect(edNamed, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchTyped(); }); });
}

void TFormGoodsListAll::createList()
{
    ListView = new TReportList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // Cells are written by the positions ColNamed to ColN3, so the order here has to match them.
    // The last number of each column is the tag that a header click passes to m_ordering.
    ListView->setColumns({
        {QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
        {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 2},
        {QStringLiteral("Цена"), Qt::AlignRight, 84, 3},
        {QStringLiteral("Кол-во"), Qt::AlignRight, 46, 4},
        {QStringLiteral("№ детали"), Qt::AlignHCenter, 84, 5},
        {QStringLiteral("Альт. №"), Qt::AlignHCenter, 84, 6},
        {QStringLiteral("№ производителя"), Qt::AlignHCenter, 84, 7},
    });
    ListView->setMultiSelect(true);
    ListView->setDragSource(true);
    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
    onRowChosen(ListView, this, [this] { SaleItExecute(); });

    pmGoods = new QMenu(ListView);
    pmGoods->setObjectName(QStringLiteral("pmGoods"));
    pmGoods->addAction(SaleIt);
    pmGoods->addAction(Income);
    connect(pmGoods, &QMenu::aboutToShow, this, [this] { pmGoodsPopup(); });
    // SaleIt and Income are the same actions as on the tool bar, and pmGoodsPopup disables them
    // when no row is selected. Without this step the buttons would stay grey after the menu
    // closes. Both handlers check the selection themselves, so enabling them without a row does no
    // harm.
    connect(pmGoods, &QMenu::aboutToHide, this, [this] {
        SaleIt->setEnabled(true);
        Income->setEnabled(true);
    });
    attachPopupMenu(ListView, pmGoods);
}

void TFormGoodsListAll::pmGoodsPopup()
{
    const bool selected = ListView->selectedRow() >= 0;
    SaleIt->setEnabled(selected);
    Income->setEnabled(selected);
}

bool TFormGoodsListAll::eventFilter(QObject *watched, QEvent *event)
{
    // The type has to be checked before the cast below, since just key events are QKeyEvent
    // objects.
    if (event->type() != QEvent::KeyPress)
        return ChildWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == edNamed && (key == Qt::Key_Down || key == Qt::Key_Up) && ListView->rowCount() > 0) {
        // The arrows go on in the list, where Enter then sells.
        ListView->setFocus();
        // A row reached earlier stays current; the first row is taken when there is none yet.
        if (!ListView->currentIndex().isValid())
            ListView->selectionModel()->setCurrentIndex(
                ListView->reportModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The key is used up here, so the first press moves the focus into the list and the next
        // one moves between the rows.
        return true;
    }
    return ChildWindow::eventFilter(watched, event);
}

void TFormGoodsListAll::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        // Set before the post, so a close that comes in while the notification is handled does not
        // post a second one.
        m_closing = true;
        NotificationBus::post(Notify::WindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

void TFormGoodsListAll::handleNotification(int code, int argument)
{
    switch (code) {
    case Notify::GoodsListChanged:
        // Not the user's listing: the order on show stays.
        list(m_ordering.refreshListing());
        processPendingEvents();
        break;
    case Notify::GoodsDeleted:
        if (const int row = ListView->findRowById(argument); row >= 0)
            ListView->removeRow(row);
        break;
    case Notify::GoodsChanged:
        // A positive argument is an article's ID, and one cell is refreshed; 0 or less names no
        // article, so the whole list is read again.
        if (argument > 0) {
            refreshQuantity(argument);
        } else {
            list(m_ordering.refreshListing());
            processPendingEvents();
        }
        break;
    default:
        break;
    }
}

int TFormGoodsListAll::selectedProducer() const
{
    // 0 stands for every producer: it is the data of the "[все]" entry and also the answer when
    // the box has no current entry.
    return cbProducer->currentIndex() >= 0 ? cbProducer->currentData().toInt() : 0;
}

void TFormGoodsListAll::RefreshProducerExecute()
{
    m_command.setCommandText(QStringLiteral("SELECT * FROM [Производители] ORDER BY NAMED;"));
    // The query is opened before the box is cleared, so if it throws, the old entries remain.
    m_command.open(m_rows);
    cbProducer->clear();
    cbProducer->addItem(QStringLiteral("[все]"), 0);
    for (; !m_rows.eof(); m_rows.next())
        cbProducer->addItem(m_rows.field(QStringLiteral("Named")).asString(),
                            m_rows.field(QStringLiteral("ID")).asInteger());
    m_rows.close();
    // Refreshing puts the choice back to "[все]"; a producer chosen before is not kept.
    cbProducer->setCurrentIndex(0);
}

void TFormGoodsListAll::ListViewColumnClick(int tag)
{
    // The listing is run if m_ordering accepts the tag, and it then goes the same way as the
    // button.
    if (m_ordering.columnClicked(tag))
        ListGoodsAllExecute();
}

void TFormGoodsListAll::ListGoodsAllExecute()
{
    list(m_ordering.userListing());
}

// Reads the search text and the producer from the controls at the time of the call, so a relisting
// set off by a notification uses what stands there now. The caller chooses the order: userListing
// for a command, refreshListing for a notification.
void TFormGoodsListAll::list(const QString &orderBy)
{
    m_rows.close();
    WidgetWaitCursor wait(ListView);
    ListView->beginFill(true);
    try {
        PrepareGoodsSearch(m_command, edNamed->text(), selectedProducer(), orderBy);
        m_command.open(m_rows);
        QString cells[ColumnCount];
        // Fields 0 to 6 follow the order of the columns, and field 7 is the ID the row is found by
        // later. Each cell is assigned anew for every record, so nothing carries over from the row
        // before.
        for (; !m_rows.eof(); m_rows.next()) {
            cells[ColNamed] = m_rows.field(0).asString();
            cells[ColProducer] = m_rows.field(1).asString();
            cells[ColPrice] = formatMoney(m_rows.field(2).asMoney());
            cells[ColQuantity] = m_rows.field(3).asString();
            cells[ColN1] = m_rows.field(4).asString();
            cells[ColN2] = m_rows.field(5).asString();
            cells[ColN3] = m_rows.field(6).asString();
            ListView->appendRowCells(cells, ColumnCount, m_rows.field(7).asInteger());
        }
    } catch (...) {
        // The fill is called off and the record set closed before the exception goes on. The
        // rethrow also stops searchTyped, which would otherwise go on to look for the code in a
        // list that was not refreshed.
        ListView->cancelFill();
        m_rows.close();
        throw;
    }
    m_rows.close();
    ListView->endFill();
}

void TFormGoodsListAll::searchTyped()
{
    ListGoodsAllExecute();
    if (ListView->rowCount() == 0)
        return;
    const QString typed = edNamed->text().trimmed();
    if (looksScanned(typed)) {
        // The typed code and the part numbers go through the same normalisation, so differences in
        // how they are written that it evens out do not prevent a match.
        const QString code = NormalisedPartNumber(typed);
        int found = -1;
        int matches = 0;
        for (int r = 0; r < ListView->rowCount(); ++r) {
            for (int c : {ColN1, ColN2, ColN3}) {
                if (NormalisedPartNumber(ListView->cellText(r, c)) == code) {
                    found = r;
                    ++matches;
                    // Leaves the column loop, so matches counts rows and not cells: an article
                    // with the code in both ColN1 and ColN3 counts once.
                    break;
                }
            }
        }
        // One match leaves no doubt, and the sale opens at once. With two articles under the same
        // code, or none, the choice is left to the user in the list. The row is selected first
        // because SaleItExecute sells the selected row.
        if (matches == 1) {
            ListView->selectRow(found);
            ListView->scrollToRow(found);
            SaleItExecute();
            return;
        }
    }
    // The arrows go on from the first row, and Enter sells the row they reach.
    ListView->selectionModel()->setCurrentIndex(ListView->reportModel()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView->setFocus();
}

void TFormGoodsListAll::refreshQuantity(int goodsId)
{
    // Looked up before the query, so an article that is not on show costs no database call.
    const int row = ListView->findRowById(goodsId);
    if (row < 0)
        return;
    try {
        // The quantity is worked out by the database: 10 in and 3 out give "7". A failed query
        // leaves the cell as it was.
        m_command.setCommandText(QStringLiteral("SELECT [in] - [out] FROM Товар WHERE ID = ") +
                                 QString::number(goodsId));
        m_command.open(m_rows);
        if (!m_rows.eof())
            ListView->setCellText(row, ColQuantity, m_rows.field(0).asString());
    } catch (const std::exception &) {
        // The row keeps what it showed.
    }
    m_rows.close();
}

void TFormGoodsListAll::SaleItExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    TFormSale *sale = TFormSale::instance();
    if (!sale)
        return;
    sale->prepareNewSale(ListView->caption(row), ListView->rowId(row));
    const int result = sale->showModal();
    if (result == QDialog::Accepted)
        processPendingEvents();
    // The next code, scanned or typed, replaces the last one: a scanner types into what has the
    // focus, and its Enter in the list would sell the article just sold once more.
    edNamed->setFocus();
    edNamed->selectAll();
}

void TFormGoodsListAll::IncomeExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    const int goodsId = ListView->rowId(row);
    // The card needs a category, and this window has none of its own, so it is looked up for the
    // article. For an article in several categories the first record returned is used, and the
    // statement sets no order.
    m_command.setCommandText(QStringLiteral("SELECT id_category FROM Товар_категория_товара WHERE id_goods=") +
                             QString::number(goodsId));
    m_command.open(m_rows);
    if (m_rows.eof()) {
        // Closed before the message, and likewise before the card below: while either is open, a
        // notification may start a listing that needs m_rows.
        m_rows.close();
        UserPrompt::information(QStringLiteral("Товар «") + ListView->caption(row) +
                                QStringLiteral("» не отнесён ни к одной категории, и приход по нему не оформить. "
                                               "Перетащите его строку на категорию в дереве и повторите приход."));
        return;
    }
    const int category = m_rows.field(0).asInteger();
    m_rows.close();

    TFormGoods card(this);
    // GoodsListChanged is the code on which this window relists in the order on show.
    card.notifyCode = Notify::GoodsListChanged;
    card.goodsId = goodsId;
    card.categoryId = category;
    card.setWindowTitle(card.baseCaption() + QStringLiteral(" - изменение товара"));
    card.sbYes->setText(QStringLiteral("Изменить"));
    // The card serves for "Оприходовать" and the price tags only.
    card.sbCancel->setEnabled(false);
    card.sbYes->setEnabled(false);
    card.sbSwitch->setEnabled(false);
    card.edNamed->setEnabled(false);
    card.showModal();
}

void TFormGoodsListAll::SaveToFileExecute()
{
    exportListToFile(ListView, {QStringLiteral("Список деталей")});
}
