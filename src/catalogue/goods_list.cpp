/*
 * Shows the goods of one category in a sortable list and runs the commands a user gives on its
 * rows. A category arrives through showCategory, which stores it and relists; m_listing supplies
 * the ORDER BY clause and calls back into listGoods, which runs the query and fills the list.
 * Listing, stock refresh and deletion share m_command and m_rows, so the record set is closed
 * before it is used again. Deleting an article or emptying the tag list does not touch the rows
 * directly: it posts a notification, and handleNotification then removes a row or relists.
 */
#include "goods_list.h"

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
#include "data/connection/db_connection.h"
#include "goods_card.h"
#include "printing/db_tag_source.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "printing/list_export.h"

#include "movements/sale_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

namespace {

// The mark of an article on the price-tag print list.
constexpr int PriceTagMark = 13;
// Has to agree with the Column enumerators and with the columns given to setColumns: listGoods
// sizes its cell array by it and passes it on with each row.
constexpr int ColumnCount = 7;

// Joins the IDs for an SQL IN list: 3, 7 and 12 become "3,7,12". An empty list gives an empty
// string, and "IN ()" is no valid condition, so callers check for an empty selection first.
QString idList(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

} // namespace

TFormGoodsList::TFormGoodsList(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormGoodsList"));
    setWindowTitle(baseCaption());
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(0));
    resize(760, 480);

    // The order matters: the tool bar and the pop-up menu add actions that createActions makes,
    // and the menu takes ListView as its parent and is attached to it, so the list has to be there
    // before the menu.
    createActions();
    createToolBar();
    createList();
    createPopupMenu();
    statusBar = listStatusBar(this);

    stackListWindow(this, toolBar, ListView, statusBar);
    // The window opened from the tree takes the keys in its list.
    setFocusProxy(ListView);
}

TFormGoodsList::~TFormGoodsList() = default;

void TFormGoodsList::createActions()
{
    ListGoods = listAction(this, "ListGoods", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    AddGoods = listAction(this, "AddGoods", QStringLiteral("Добавить"), QStringLiteral("Добавить"), 1);
    UpdGoods = listAction(this, "UpdGoods", QStringLiteral("Изменить"), QStringLiteral("Изменить"), 2);
    DelGoods = listAction(this, "DelGoods", QStringLiteral("Удалить"), QStringLiteral("Удалить"), 3);
    PrintLabel = listAction(this, "PrintLabel", QStringLiteral("Печать ценника"), QStringLiteral("Печать ценника"), 7);
    SaleIt = listAction(this, "SaleIt", QStringLiteral("Продать/Списать"), QStringLiteral("Продать/Списать"), 5);
    GetFont = listAction(this, "GetFont", QString(), QStringLiteral("Изменить шрифт"), 6);
    FindIt = listAction(this, "FindIt", QStringLiteral("Искать"), QStringLiteral("Искать"), 4);
    PrintLabelList = listAction(this, "PrintLabelList", QStringLiteral("PrintLabelList"),
                                QStringLiteral("Печать списка измененных ценников"), PriceTagMark);
    ClearLabelList = listAction(this, "ClearLabelList", QStringLiteral("ClearLabelList"),
                                QStringLiteral("Очистить список ценников для печати"), 12);
    doPrint = listAction(this, "doPrint", QStringLiteral("doPrint"), QStringLiteral("Печать списка"), 9);
    SaveToFile =
        listAction(this, "SaveToFile", QStringLiteral("Сохранить в файл"), QStringLiteral("Сохранить как файл"), 17);

    // Pairs each action with the method it runs. A new action needs a row here, or it shows up but
    // does nothing when triggered; pmUpdGoods is the exception and is connected in
    // createPopupMenu.
    const std::pair<QAction *, void (TFormGoodsList::*)()> handlers[] = {
        {ListGoods, &TFormGoodsList::ListGoodsExecute},
        {AddGoods, &TFormGoodsList::AddGoodsExecute},
        {UpdGoods, &TFormGoodsList::UpdGoodsExecute},
        {DelGoods, &TFormGoodsList::DelGoodsExecute},
        {PrintLabel, &TFormGoodsList::PrintLabelExecute},
        {SaleIt, &TFormGoodsList::SaleItExecute},
        {GetFont, &TFormGoodsList::GetFontExecute},
        {FindIt, &TFormGoodsList::FindItExecute},
        {PrintLabelList, &TFormGoodsList::PrintLabelListExecute},
        {ClearLabelList, &TFormGoodsList::ClearLabelListExecute},
        {doPrint, &TFormGoodsList::doPrintExecute},
        {SaveToFile, &TFormGoodsList::SaveToFileExecute},
    };
    connectCommands(this, handlers);
}

void TFormGoodsList::createToolBar()
{
    toolBar = listToolBar(this);
    // The order of the calls is the order on the bar, which puts the search field between the two
    // groups of actions. SaleIt is in neither group: a sale starts from the pop-up menu or by
    // choosing a row.
    for (QAction *a : {ListGoods, AddGoods, UpdGoods, DelGoods, PrintLabel, doPrint, GetFont})
        toolBar->addAction(a);
    edSearch = new QLineEdit(toolBar);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setFixedWidth(160);
    edSearch->setToolTip(QStringLiteral("Искать"));
    toolBar->addWidget(edSearch);
    for (QAction *a : {FindIt, PrintLabelList, ClearLabelList, SaveToFile})
        toolBar->addAction(a);
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { FindItExecute(); }); });
}

void TFormGoodsList::createList()
{
    ListView = new TReportList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The listing object decides on the order and hands it to listGoods as a finished clause. It
    // has to exist before the first header click or relisting, since both go through m_listing
    // without a null check.
    m_listing =
        std::make_unique<SortedListing>(ListView, [this](const QString &orderBy) { return listGoods(orderBy); });
    // The columns stand in the order of the Column enumerators, because cells are written by those
    // positions. The last number of each is the sort tag, the one-based position of the expression
    // in listingStatement: the producer is shown second but has tag 8, as its subquery comes
    // eighth, after Товар.ID in seventh place.
    ListView->setColumns({
        {QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
        {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 8},
        {QStringLiteral("№ детали"), Qt::AlignHCenter, 84, 2},
        {QStringLiteral("Альт. №"), Qt::AlignHCenter, 65, 3},
        {QStringLiteral("№ производителя"), Qt::AlignHCenter, 65, 4},
        {QStringLiteral("Цена продажи"), Qt::AlignRight, 84, 5},
        {QStringLiteral("Остаток товара"), Qt::AlignRight, 46, 6},
    });
    ListView->setStretchColumn(ColNamed);
    ListView->rememberWidthsAs(QStringLiteral("GoodsList"));
    ListView->setMultiSelect(true);
    ListView->setHotTrack(true);
    ListView->setDragSource(true);
    ListView->setTag(GoodsListTag);
    if (TDataModule1::instance())
        ListView->setStateImages(&TDataModule1::instance()->IL_List);
    QFont bold = ListView->font();
    bold.setBold(true);
    ListView->setFont(bold);

    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
    onRowChosen(ListView, this, [this] { SaleItExecute(); });
}

void TFormGoodsList::createPopupMenu()
{
    // A separate action with the same handler as UpdGoods, so that the menu can grey it for want
    // of a selected row without greying the button on the tool bar.
    pmUpdGoods = listAction(this, "pmUpdGoods", QStringLiteral("Изменить"), QStringLiteral("Изменить"), 2);
    connect(pmUpdGoods, &QAction::triggered, this, [this] { runGuarded([this] { UpdGoodsExecute(); }); });

    pmGoods = new QMenu(ListView);
    pmGoods->setObjectName(QStringLiteral("pmGoods"));
    pmGoods->addAction(ListGoods);
    pmGoods->addAction(SaleIt);
    pmGoods->addSeparator();
    pmGoods->addAction(AddGoods);
    pmGoods->addAction(pmUpdGoods);
    pmGoods->addAction(DelGoods);
    pmGoods->addSeparator();
    pmGoods->addAction(PrintLabel);
    // Qt emits aboutToShow just before the menu appears, so the state is worked out from the
    // selection at that moment.
    connect(pmGoods, &QMenu::aboutToShow, this, [this] { pmGoodsPopup(); });

    attachPopupMenu(ListView, pmGoods);
}

void TFormGoodsList::pmGoodsPopup()
{
    // Just the menu's own action is set here. AddGoods and DelGoods are shared with the tool bar
    // and keep the state that showEvent gave them.
    pmUpdGoods->setEnabled(SessionState.IsAdministrator && ListView->selectedRow() >= 0);
}

void TFormGoodsList::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // The rights are read whenever the window is shown rather than once in the constructor, so a
    // window that is hidden and shown again follows a change of IsAdministrator.
    const bool administrator = SessionState.IsAdministrator;
    for (QAction *a : {AddGoods, UpdGoods, DelGoods})
        a->setEnabled(administrator);
}

void TFormGoodsList::closeEvent(QCloseEvent *event)
{
    // The main window closes its goods list again when told; say it once.
    if (!m_closing) {
        // The flag goes up before the post, so a second close that comes in while the notification
        // is being handled finds it set and posts nothing.
        m_closing = true;
        NotificationBus::post(Notify::GoodsListWindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

void TFormGoodsList::showCategory(int categoryId)
{
    // The first category maximises the window; later ones leave the size the user has chosen
    // since. There is no frame to maximise when the window is not inside an MDI area.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (QMdiSubWindow *frame = subWindow())
            frame->showMaximized();
    }
    // Has to be set before the relisting, since listGoods builds its statement from m_category.
    m_category = categoryId;
    refreshList();
}

void TFormGoodsList::handleNotification(int code, int argument)
{
    // For GoodsDeleted and GoodsChanged the argument is an article's ID, and one row is enough to
    // deal with; the other two codes ignore it and run the whole listing. A deleted article that
    // is not in the category on show has no row here, and nothing happens.
    switch (code) {
    case Notify::GoodsListChanged:
    case Notify::GoodsMoved:
        refreshList();
        break;
    case Notify::GoodsDeleted:
        if (const int row = ListView->findRowById(argument); row >= 0)
            ListView->removeRow(row);
        break;
    case Notify::GoodsChanged:
        refreshStock(argument);
        break;
    default:
        break;
    }
}

QString TFormGoodsList::listingStatement(int categoryId)
{
    // listGoods reads the fields by number, so their order is fixed: 0 Named, 1 to 3 the part
    // numbers, 4 price, 5 remainder, 6 ID, 7 PNamed, 8 id_goods. The producer and the print-list
    // entry are subqueries, so an article without either still appears, with a null in that field.
    // The category number ends the text so that the ORDER BY clause can follow it.
    return QStringLiteral(
               "SELECT Товар.Named, Товар.N1, Товар.N2, Товар.N3, Товар.price, Товар.remainder, Товар.ID  "
               ",(SELECT Производители.Named FROM Производители WHERE Товар.id_producer = Производители.ID) "
               "as PNamed  ,(SELECT id_goods FROM [Список печати ценников] WHERE id_goods = Товар.ID) as "
               "id_goods  FROM Товар, Товар_категория_товара  WHERE Товар.ID = Товар_категория_товара.id_goods  "
               "AND Товар_категория_товара.id_category = ") +
           QString::number(categoryId);
}

void TFormGoodsList::ListViewColumnClick(int tag)
{
    m_listing->headerClicked(tag);
}

void TFormGoodsList::ListGoodsExecute()
{
    m_listing->userListing();
}

void TFormGoodsList::refreshList()
{
    m_listing->refresh();
}

bool TFormGoodsList::listGoods(const QString &orderBy)
{
    // The record set may still be open from an earlier query, and the pending events are let
    // through before the fill begins, while the list still has its old rows.
    m_rows.close();
    processPendingEvents();
    WidgetWaitCursor wait(ListView);

    // The rows go from the record set straight into the list's compact rows: texts as the database
    // holds them, the price as a sum and the stock as a number, made into text when shown.
    ListView->beginFill(true);
    try {
        m_command.setCommandText(listingStatement(m_category) + orderBy);
        m_command.open(m_rows);
        // The statement ran: the old rows go before the new ones are read, so a relisting does not
        // hold both. A failure from here on leaves the rows read before it.
        ListView->releaseOldRows();
        constexpr int Texts[] = {0, 7, 1, 2, 3}; // Named, PNamed, N1, N2, N3: the first five columns
        DbTextView texts[std::size(Texts)];
        ReportCell cells[ColumnCount];
        for (; !m_rows.eof(); m_rows.next()) {
            // Texts maps a column to its field: for i = 1, the producer column, it gives field 7,
            // PNamed. The views are kept in an array outside the loop, so they are still there
            // when appendRowCells takes the cells made from them.
            for (size_t i = 0; i < std::size(Texts); ++i) {
                texts[i] = m_rows.textView(Texts[i]);
                cells[i] = ReportCell::of(texts[i]);
            }
            cells[ColPrice] = ReportCell::money(m_rows.field(4).asMoney());
            const DbField remainder = m_rows.field(5);
            // An unknown stock gives an empty cell, which the user can tell from a stock of 0.
            cells[ColRemainder] = remainder.isNull() ? ReportCell() : ReportCell::number(remainder.asInteger());
            // Field 6 becomes the row's ID, by which notifications and commands find the article
            // again. Field 8 is null for an article that is not on the print list, which gives the
            // mark -1; otherwise the row gets PriceTagMark.
            ListView->appendRowCells(cells, ColumnCount, m_rows.field(6).asInteger(),
                                     m_rows.field(8).isNull() ? -1 : PriceTagMark);
        }
    } catch (const std::exception &) {
        // A failed listing ends here: the fill is called off, the record set is freed for the next
        // query, and m_listing learns of it from the false result instead of an exception.
        ListView->cancelFill();
        m_rows.close();
        return false;
    }
    m_rows.close();
    ListView->endFill();
    return true;
}

void TFormGoodsList::refreshStock(int goodsId)
{
    // The row is looked up after the query, so its position is current when the cell is written.
    // An article that is not in the list changes nothing, and no listing is run, so the other rows
    // and the selection are left alone.
    try {
        m_command.setCommandText(QStringLiteral("SELECT Товар.*  FROM Товар WHERE Товар.ID = ") +
                                 QString::number(goodsId));
        m_command.open(m_rows);
        if (!m_rows.eof()) {
            if (const int row = ListView->findRowById(goodsId); row >= 0)
                ListView->setCellText(row, ColRemainder, m_rows.field(QStringLiteral("remainder")).asString());
        }
    } catch (const std::exception &) {
        // The row keeps what it showed.
    }
    // Reached after success and after a swallowed failure alike, so the shared record set does not
    // stay open.
    m_rows.close();
}

// Serves both adding and changing: an ID of 0 opens the card for a new article in the current
// category, a positive one opens that article. The card is given GoodsListChanged as its
// notification code, the one on which handleNotification relists.
void TFormGoodsList::runGoodsCard(int goodsId)
{
    TFormGoods card(this);
    card.notifyCode = Notify::GoodsListChanged;
    card.goodsId = goodsId;
    card.categoryId = m_category;
    const bool change = goodsId > 0;
    card.setWindowTitle(card.baseCaption() + (change ? QStringLiteral(" - изменение товара")
                                                     : QStringLiteral(" - Добавление нового товара")));
    card.sbYes->setText(change ? QStringLiteral("Изменить") : QStringLiteral("Добавить"));
    card.showModal();
}

void TFormGoodsList::AddGoodsExecute()
{
    runGoodsCard(0);
}

void TFormGoodsList::UpdGoodsExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    runGoodsCard(ListView->rowId(row));
}

void TFormGoodsList::DelGoodsExecute()
{
    // Copies: the rows leave the list as they are deleted.
    const DraggedRows rows = ListView->selectedDragRows();
    for (const DraggedRow &row : rows) {
        // Both values go into a single arg call, which replaces the markers in one pass; with two
        // chained calls, a "%2" inside an article's name would be taken for the second marker.
        const QString question =
            QStringLiteral("Удалить деталь \"%1\"? (ID=%2)").arg(row.text, QString::number(row.id));
        // Each article is asked about on its own, with No as the default button. Any answer but Ok
        // skips this one and goes on to the next.
        if (UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::No | UserPrompt::Ok, UserPrompt::No) !=
            UserPrompt::Ok)
            continue;
        deleteArticle(row.id, row.text);
    }
}

// Ends in one of three ways. The article is deleted, or it was gone already, and both post
// GoodsDeleted so that lists drop the row; or it has movements, and then the user is told why it
// stays and nothing is posted.
void TFormGoodsList::deleteArticle(int goodsId, const QString &name)
{
    const QString g = QString::number(goodsId);
    int deleted = 0;
    {
        // The article and its category row go together: no category row is left without its article.
        DbTransaction transaction(m_command.connection());
        // The conditions are part of the DELETE itself: an article with a row in Приход or Уход
        // does not match, so the statement deletes 0 rows instead of leaving movements without
        // their article.
        m_command.setCommandText(QStringLiteral("DELETE FROM Товар WHERE ID = ") + g +
                                 QStringLiteral(" and ID not in (SELECT id_goods FROM [Приход] WHERE id_goods = ") + g +
                                 QStringLiteral(")  and ID not in (SELECT id_goods FROM [Уход] WHERE id_goods = ") + g +
                                 QStringLiteral(") ;"));
        deleted = m_command.execute();
        // Has to follow the first DELETE, as it looks for category rows whose article no longer
        // exists. It covers the whole table, not just this article, and finds nothing of this one
        // if the article stayed.
        m_command.setCommandText(
            QStringLiteral("DELETE FROM Товар_категория_товара WHERE id_goods not in (SELECT ID From Товар);"));
        m_command.execute();
        transaction.commit();
    }
    // Events are let through after the block has ended, so no handler runs inside the transaction.
    processPendingEvents();

    if (deleted == 0) {
        // Nothing went: either the article has movements and stays, or it was gone already.
        m_command.setCommandText(QStringLiteral("SELECT ID FROM Товар WHERE ID = ") + g);
        m_command.open(m_rows);
        const bool stays = !m_rows.eof();
        // Closed before the message box, since a notification handled while the box is open may
        // need the same record set for a relisting.
        m_rows.close();
        if (stays) {
            UserPrompt::information(
                QStringLiteral("Деталь \"%1\" (ID=%2) не удалена: по товару есть приход или продажи.")
                    .arg(name, QString::number(goodsId)));
            return;
        }
    }
    NotificationBus::post(Notify::GoodsDeleted, goodsId);
    processPendingEvents();
    pauseWithEvents(1500);
    processPendingEvents();
}

void TFormGoodsList::SaleItExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0)
        return;
    TFormSale *sale = TFormSale::instance();
    if (!sale)
        return;
    // The sale dialog gets the article's name and ID. The stock on show is not changed here; it
    // follows when GoodsMoved or GoodsChanged reaches handleNotification.
    sale->prepareNewSale(ListView->caption(row), ListView->rowId(row));
    const int result = sale->showModal();
    if (result == QDialog::Accepted)
        processPendingEvents();
}

void TFormGoodsList::FindItExecute()
{
    const QString text = edSearch->text();
    if (text.isEmpty() || ListView->rowCount() == 0)
        return;
    if (ListView->selectedRow() < 0) {
        ListView->selectRow(0);
        processPendingEvents();
    }
    // Read again because the events just processed may have replaced the rows. The search begins
    // below this row, so pressing Enter again goes on to the next match: with row 4 of 10
    // selected, rows 5 to 9 are tested.
    const int start = ListView->selectedRow();
    if (start < 0)
        return; // relisted meanwhile
    // NoUpdate moves the keyboard position to the start row without changing which rows are
    // selected.
    ListView->selectionModel()->setCurrentIndex(ListView->reportModel()->index(start, 0),
                                                QItemSelectionModel::NoUpdate);
    ListView->setFocus();

    // From the row after the start to the end; letter case counts; no wrap-around.
    for (int r = start + 1; r < ListView->rowCount(); ++r) {
        for (int c = 0; c < ListView->columnCount(); ++c) {
            if (!ListView->cellText(r, c).contains(text, Qt::CaseSensitive))
                continue;
            // The list allows several selected rows, so the start row is taken out of the
            // selection by hand; other rows the user had selected are not touched.
            ListView->unselectRow(start);
            ListView->selectRow(r);
            ListView->scrollToRow(r);
            return;
        }
    }
    UserPrompt::information(QStringLiteral("Подстрока ") + text + QStringLiteral(" не найдена."));
}

QString TFormGoodsList::priceTagsStatement(const QList<int> &goodsIds)
{
    // The tables are joined by equality, so an article without a producer or a category gives no
    // tag, and one in two categories gives two. The country is a subquery and may be null without
    // losing the tag. The list of IDs must not be empty.
    return QStringLiteral(
               "SELECT Товар.*, Производители.Named as Producer, [Категории товаров].NAMED as Category  "
               ",(SELECT Страны.Named FROM Страны WHERE Страны.ID = Производители.ID_COUNTRY) as Country  "
               "FROM Товар, Производители, Товар_категория_товара, [Категории товаров]  WHERE Товар.ID in (") +
           idList(goodsIds) +
           QStringLiteral(
               ")  AND Товар.id_producer = Производители.ID AND Товар_категория_товара.id_goods = Товар.[id] "
               "AND [Категории товаров].[id] = Товар_категория_товара.[id_category]");
}

QString TFormGoodsList::priceTagListStatement()
{
    // Selects the same columns as priceTagsStatement, because both statements feed the same
    // preview; the articles come from the print list instead of the selection. A column added to
    // one belongs in the other.
    return QStringLiteral(
        "SELECT Товар.*, Производители.Named as Producer, [Категории товаров].NAMED as Category  "
        ",(SELECT Страны.Named FROM Страны WHERE Страны.ID = Производители.ID_COUNTRY) as Country  "
        "FROM Товар, Производители, Товар_категория_товара, [Категории товаров], [Список печати ценников]  "
        "WHERE Товар.ID = [Список печати ценников].id_goods  AND Товар.id_producer = Производители.ID AND "
        "Товар_категория_товара.id_goods = Товар.[id] AND [Категории товаров].[id] = "
        "Товар_категория_товара.[id_category]");
}

void TFormGoodsList::showPriceTags(const QString &statement)
{
    TFormPreView *tags = TFormPreView::instance();
    if (!tags)
        return;
    // The source gets the connection string and its own statement, so m_command and m_rows are not
    // involved. It is a local object and ends with this method, while the preview window stays
    // open.
    DbTagSource source(m_command.connectionString(), statement);
    tags->LoadTags(source);
    processPendingEvents();
    tags->show();
    tags->raise();
}

void TFormGoodsList::PrintLabelExecute()
{
    const QList<int> ids = ListView->selectedIds();
    if (ids.isEmpty()) {
        UserPrompt::information(QStringLiteral("Не выбраны позиции для печати ценников."));
        return;
    }
    showPriceTags(priceTagsStatement(ids));
}

void TFormGoodsList::PrintLabelListExecute()
{
    showPriceTags(priceTagListStatement());
}

void TFormGoodsList::ClearLabelListExecute()
{
    m_command.setCommandText(QStringLiteral("DELETE FROM [Список печати ценников]"));
    m_command.execute();
    processPendingEvents();
    pauseWithEvents(1500);
    processPendingEvents();
    // Posted after the table has been emptied, so the relisting it sets off finds no print-list
    // entries and the rows lose their mark. If the DELETE throws, nothing is posted.
    NotificationBus::post(Notify::GoodsListChanged, 1);
}

void TFormGoodsList::GetFontExecute()
{
    if (const auto font = UserPrompt::chooseFont(ListView->font()))
        ListView->setFont(*font);
}

void TFormGoodsList::doPrintExecute()
{
    TFormIncomePrint *preview = TFormIncomePrint::instance();
    if (!preview)
        return;
    PrintedList doc;
    doc.title = QStringLiteral("Список цен");
    doc.subtitle = QStringLiteral("( ") + CurrentCategoryPath + QStringLiteral(" )");
    // The document points at the list itself, so no query is run for printing.
    doc.list = ListView;
    doc.ignoreNewPageErrors = true;
    // The seven columns are wider than a portrait page.
    doc.fitColumnsToPage = true;
    preview->showPrintedList(QStringLiteral("Предварительный просмотр печати списка цен на товар"), doc);
}

void TFormGoodsList::SaveToFileExecute()
{
    exportListToFile(ListView,
                     {QStringLiteral("Список цен"), QStringLiteral("( ") + CurrentCategoryPath + QStringLiteral(" )")});
}
