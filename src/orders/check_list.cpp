/*
 * Shows the receipts on the left and the goods of the chosen one on the right, and lets the user
 * edit, print, export and sell them. A choice among the names goes through showReceipt to
 * refreshLines, then through the sorted listing back into fillLines, which runs linesStatement for
 * m_receiptId; 0 there means that no receipt is on show. m_paidShown decides which names are
 * listed and which commands are open, and m_fillingNames silences the names list while code
 * changes its selection. Edits of the lines and sales go to the database first and are then
 * announced on the notification bus, and handleNotification reads the affected list again.
 */
#include "check_list.h"

#include "basket_lines.h"
#include "controls/data_module.h"
#include "controls/list_box_ado.h"
#include "controls/list_window_parts.h"
#include "controls/popup_menu.h"
#include "controls/report_list.h"
#include "controls/sorted_listing.h"
#include "controls/wait_cursor.h"
#include "core/clock.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "data/connection/db_connection.h"
#include "data/stock/receipt_lines.h"
#include "data/stock/sell_lines.h"
#include "data/stock/stock_ops.h"
#include "printing/form_income_print.h"
#include "printing/list_export.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString NoReceipt = QStringLiteral("Чек не выбран!");

QString quoted(const QString &name)
{
    return QStringLiteral("«") + name + QStringLiteral("»");
}

// The lines as a set, to tell whether a receipt changed while it was being sold.
QList<QPair<int, int>> pieces(const SaleLines &lines)
{
    QList<QPair<int, int>> out;
    for (const SaleLine &line : lines)
        out.append({line.goodsId, line.quantity});
    // Sorting makes the order of the rows irrelevant: (5, 2), (3, 1) equals (3, 1), (5, 2). A pair
    // that occurs twice stays twice, so a doubled line still counts as a difference.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TCheckListForm::TCheckListForm(QWidget *parent) : ChildWindow(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("CheckListForm"));
    setWindowTitle(QStringLiteral("Список Товарных чеков | Список товаров по выбранному чеку"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->IL_List.icon(15));
    // Has to come before the splitter's sizes, which are worked out from width(): with names 170
    // pixels wide the lines get 730.
    resize(900, 480);

    // The actions must exist before the two panels are made, since both put them on their tool
    // bars and menus.
    createActions();
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(createNamesPanel());
    splitter->addWidget(createLinesPanel());
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    // The names as wide as twenty letters; the lines take the rest.
    const int namesWidth = qMax(splitter->widget(0)->minimumWidth(), fontMetrics().averageCharWidth() * 24);
    splitter->setSizes({namesWidth, width() - namesWidth});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Ends the path of a drop: DragDropOnList passes the rows to this receiver, which brings them
    // back to AddGoodsToReceipt. Until it is set, hasReceiver has nothing to report from here and
    // drops are turned away.
    LinesDropReceiver.OnDropItems = [this](int id, const DraggedRows &rows) { AddGoodsToReceipt(id, rows); };
    updateActions();
}

TCheckListForm::~TCheckListForm() = default;

void TCheckListForm::createActions()
{
    // The lines' commands take their pictures from the second tool bar's images.
    const ImageList *secondBar = TDataModule1::instance() ? &TDataModule1::instance()->IL_ListEx : nullptr;
    aList = listAction(this, "aList", QStringLiteral("Получить список"), QStringLiteral("Получить список"), 0);
    aListAdd = listAction(this, "aListAdd", QStringLiteral("Добавить наименование списка"),
                          QStringLiteral("Добавить наименование списка"), 1);
    aListUpd = listAction(this, "aListUpd", QStringLiteral("Изменить наименование списка"),
                          QStringLiteral("Изменить наименование списка"), 2);
    aListDel = listAction(this, "aListDel", QStringLiteral("Удалить наименование списка"),
                          QStringLiteral("Удалить наименование списка"), 3);
    updNumOfGoods = listAction(this, "updNumOfGoods", QStringLiteral("Изменить кол-во"),
                               QStringLiteral("Изменить кол-во"), 2, secondBar);
    delGoodsFromCheck = listAction(this, "delGoodsFromCheck", QStringLiteral("Удалить товар из товарного чека"),
                                   QStringLiteral("Удалить товар из товарного чека"), 3, secondBar);
    PrintCheck = listAction(this, "PrintCheck", QStringLiteral("Печать товарного чека"),
                            QStringLiteral("Печать товарного чека"), 7, secondBar);
    SaveAsFile = listAction(this, "SaveAsFile", QStringLiteral("Сохранить в файл"), QStringLiteral("Сохранить в файл"),
                            17, secondBar);
    SaleByList = listAction(this, "SaleByList", QStringLiteral("SaleByList"), QStringLiteral("Списать/Продать по чеку"),
                            5, secondBar);

    // Pairs each action with its method. An action added above does nothing until it has a row
    // here, and it also needs a place in updateActions if it changes a receipt.
    const std::pair<QAction *, void (TCheckListForm::*)()> handlers[] = {
        {aList, &TCheckListForm::aListExecute},
        {aListAdd, &TCheckListForm::aListAddExecute},
        {aListUpd, &TCheckListForm::aListUpdExecute},
        {aListDel, &TCheckListForm::aListDelExecute},
        {updNumOfGoods, &TCheckListForm::updNumOfGoodsExecute},
        {delGoodsFromCheck, &TCheckListForm::delGoodsFromCheckExecute},
        {PrintCheck, &TCheckListForm::PrintCheckExecute},
        {SaveAsFile, &TCheckListForm::SaveAsFileExecute},
        {SaleByList, &TCheckListForm::SaleByListExecute},
    };
    connectCommands(this, handlers);
}

// Builds the left side: commands, the paid/unpaid box and the names list. It reads no names yet;
// that waits for the first showEvent.
QWidget *TCheckListForm::createNamesPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelNames"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // A row of commands, as over the lines: the lines keep the width they need.
    namesToolBar = listToolBar(panel, "namesToolBar");
    for (QAction *a : {aList, aListAdd, aListUpd, aListDel})
        namesToolBar->addAction(a);
    layout->addWidget(namesToolBar);
    cbPayed = new QCheckBox(QStringLiteral("Неоплаченные"), panel);
    cbPayed->setObjectName(QStringLiteral("cbPayed"));
    cbPayed->setToolTip(QStringLiteral("Показать оплаченные ИЛИ неоплаченные товарные чеки"));
    cbPayed->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(cbPayed);
    // clicked comes from the user alone, not from setChecked, so code may set the box without
    // reading the names again.
    connect(cbPayed, &QCheckBox::clicked, this, [this] { runGuarded([this] { cbPayedClick(); }); });

    lbReceipts = new TListBoxAdo(panel);
    lbReceipts->setObjectName(QStringLiteral("lbReceipts"));
    lbReceipts->TableName = QStringLiteral("[Товарный чек]");
    lbReceipts->FieldName = QStringLiteral("NAMED");
    lbReceipts->FieldNameID = QStringLiteral("ID");
    lbReceipts->AutoIncrement = true;
    // Matches the box, which starts unticked and labelled as unpaid. cbPayedClick replaces the
    // statement whenever the box changes.
    lbReceipts->Statement = namesStatement(false);
    lbReceipts->setConnectionString(SessionState.ConnectionString);
    // The lines go with their receipt, in one transaction.
    lbReceipts->DeleteRow = [this](int id) { DeleteReceipt(m_command, id); };
    // A long name ends in "…" and shows whole in its tip, rather than scrolling the narrow list sideways.
    lbReceipts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbReceipts->setTextElideMode(Qt::ElideRight);
    layout->addWidget(lbReceipts, 1);
    // The signal also fires when code moves the selection or removes an item. Code that does so
    // sets m_fillingNames and then shows or clears the lines itself, so they are not read twice.
    connect(lbReceipts, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_fillingNames)
            runGuarded([this] { lbReceiptsClick(); });
    });

    pmNames = new QMenu(lbReceipts);
    pmNames->setObjectName(QStringLiteral("pmNames"));
    pmNames->addAction(aList);
    pmNames->addAction(aListAdd);
    pmNames->addAction(aListUpd);
    pmNames->addSeparator();
    pmNames->addAction(aListDel);
    // While the menu is open, renaming and deleting also need a chosen name. The actions are the
    // same objects as on the tool bar, so this greys them there too until the menu closes.
    connect(pmNames, &QMenu::aboutToShow, this, [this] {
        const bool open = !m_paidShown;
        aListAdd->setEnabled(open);
        aListUpd->setEnabled(open && lbReceipts->ItemIndex() >= 0);
        aListDel->setEnabled(open && lbReceipts->ItemIndex() >= 0);
    });
    // Brings back the tool bar's looser rule, which leaves the commands enabled with no name
    // chosen. That is why aListUpdExecute and aListDelExecute check the index themselves.
    connect(pmNames, &QMenu::aboutToHide, this, [this] { updateActions(); });
    attachPopupMenu(lbReceipts, pmNames);
    const QFontMetrics metrics = lbReceipts->fontMetrics();
    panel->setMinimumWidth(qMax(panel->minimumSizeHint().width(), metrics.averageCharWidth() * 16));
    return panel;
}

// Builds the right side: commands, the total and the lines list, with its sorting, its drag and
// drop and its menu. The list stays empty until a receipt is shown.
QWidget *TCheckListForm::createLinesPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelLines"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar = listToolBar(panel);
    for (QAction *a : {updNumOfGoods, delGoodsFromCheck, PrintCheck, SaveAsFile, SaleByList})
        toolBar->addAction(a);
    toolBar->addSeparator();
    lbTotal = new QLabel(QStringLiteral("      Итого на сумму: "), toolBar);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    LTotal = new QLabel(formatMoney(Money()), toolBar);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    QFont bold = LTotal->font();
    bold.setBold(true);
    LTotal->setFont(bold);
    toolBar->addWidget(lbTotal);
    toolBar->addWidget(LTotal);
    layout->addWidget(toolBar);

    ListView = new TReportList(panel);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The listing keeps the sort order and calls back with the ORDER BY text; fillLines reads the
    // rows and answers whether that worked.
    m_listing =
        std::make_unique<SortedListing>(ListView, [this](const QString &orderBy) { return fillLines(orderBy); });
    BasketLines::setUpList(ListView);
    ListView->rememberWidthsAs(QStringLiteral("CheckList"));
    ListView->setDragSource(true);
    // The receipt on show is kept apart from the list's Tag: only the goods list carries 1960.
    ListView->setDropTarget(true);
    // Asked while the rows are still being dragged. The drop itself is checked again in
    // DragDropOnList, which also tells the user why it refuses.
    ListView->setDropAcceptor([this](const ReportListDragData &data) { return DragOverList(data); });
    connect(ListView, &TReportList::rowsDropped, this,
            [this](const ReportListDragData &data) { runGuarded([this, data] { DragDropOnList(data); }); });
    connect(ListView, &TReportList::columnClicked, this,
            [this](int tag) { runGuarded([this, tag] { ListViewColumnClick(tag); }); });
    // A double click and Enter call the method directly and so bypass the action. Without the
    // isEnabled test they would open the quantity question on a paid receipt.
    auto changeQuantity = [this] {
        if (updNumOfGoods->isEnabled())
            runGuarded([this] { updNumOfGoodsExecute(); });
    };
    connect(ListView, &TReportList::rowDoubleClicked, this, changeQuantity);
    connect(ListView, &TReportList::rowEntered, this, changeQuantity);
    layout->addWidget(ListView, 1);

    pmLines = new QMenu(ListView);
    pmLines->setObjectName(QStringLiteral("pmLines"));
    pmLines->addAction(updNumOfGoods);
    pmLines->addSeparator();
    pmLines->addAction(delGoodsFromCheck);
    // Both commands need a selected row while the menu is open; on the tool bar they need only an
    // unpaid view, which updateActions restores when the menu closes.
    connect(pmLines, &QMenu::aboutToShow, this, [this] {
        const bool enabled = !m_paidShown && ListView->selectedRow() >= 0;
        updNumOfGoods->setEnabled(enabled);
        delGoodsFromCheck->setEnabled(enabled);
    });
    connect(pmLines, &QMenu::aboutToHide, this, [this] { updateActions(); });
    attachPopupMenu(ListView, pmLines);
    return panel;
}

void TCheckListForm::updateActions()
{
    // A paid receipt is listed, printed and exported, never changed or sold again.
    const bool open = !m_paidShown;
    for (QAction *a : {updNumOfGoods, delGoodsFromCheck, SaleByList, aListAdd, aListDel, aListUpd})
        a->setEnabled(open);
}

// Unpaid receipts come in order of name. Paid ones come with the latest payment first, and by name
// within one payment date.
QString TCheckListForm::namesStatement(bool paid)
{
    const QString id = QStringLiteral("ID");
    const QString name = QStringLiteral("NAMED");
    const QString table = QStringLiteral("[Товарный чек]");
    if (paid)
        return QStringLiteral("SELECT ") + id + u',' + name + QStringLiteral(" FROM ") + table +
               QStringLiteral(" WHERE [date_payed] is not NULL ") + QStringLiteral(" ORDER BY [date_payed] DESC,") +
               name;
    return QStringLiteral("SELECT ") + id + u',' + name + QStringLiteral(" FROM ") + table +
           QStringLiteral(" WHERE [date_payed] is NULL ") + QStringLiteral(" ORDER BY ") + name;
}

// Joins the receipt's lines with their articles. The price is the article's present one, so the
// total follows later price changes. The column order matters: the tags in BasketLines::setUpList
// are positions here, 1 for Named, 2 for price, 4 for num and 5 for total. The text ends after the
// ID so that callers can append an ORDER BY.
QString TCheckListForm::linesStatement(int receiptId)
{
    return QStringLiteral("SELECT Товар.Named, Товар.price, Товар.ID  ,Чек_товар.num  ,(Товар.price * Чек_товар.num) "
                          "as total FROM Товар, Чек_товар  WHERE Товар.ID = Чек_товар.id_goods  AND "
                          "Чек_товар.id_check = ") +
           QString::number(receiptId);
}

// Reads the names when the window is first shown. Showing it again, for example after it was
// hidden, keeps the chosen receipt and doesn't query again.
void TCheckListForm::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    runGuarded([this] { aListExecute(); });
}

void TCheckListForm::closeEvent(QCloseEvent *event)
{
    // A second close event must not announce the closing again.
    if (!m_closing) {
        m_closing = true;
        NotificationBus::post(Notify::ReceiptsWindowClosed, 1);
    }
    ChildWindow::closeEvent(event);
}

// Brings the window in line with changes announced on the bus, including those of its own
// commands, which leave the relisting of changed lines to this method.
void TCheckListForm::handleNotification(int code, int argument)
{
    switch (code) {
    case Notify::ReceiptDeleted: {
        // Its lines went with it; another window's list may still show its name.
        for (int i = 0; i < lbReceipts->count(); ++i) {
            if (lbReceipts->IDOfIndex(i) == argument) {
                // Taking out the chosen item makes the list select a neighbour. Unsilenced, that
                // would show the neighbour's lines.
                QScopedValueRollback<bool> filling(m_fillingNames, true);
                const bool wasChosen = lbReceipts->ItemIndex() == i;
                // takeItem hands the item over to the caller, so it has to be deleted here.
                delete lbReceipts->takeItem(i);
                if (wasChosen)
                    lbReceipts->setItemIndex(-1);
                break;
            }
        }
        // Clears the lines when their receipt is gone, and also when no name is chosen, so that no
        // goods stand without a receipt. Deleting some other receipt leaves them alone.
        if (m_receiptId == argument || lbReceipts->ItemIndex() < 0) {
            m_receiptId = 0;
            clearLines();
        }
        processPendingEvents();
        break;
    }
    case Notify::ReceiptGoodsAdded:
    case Notify::ReceiptLinesChanged:
        // The argument isn't looked at: the receipt on show is read again whichever receipt or
        // article the message names.
        refreshLines();
        break;
    case Notify::ReceiptPaid:
        // A receipt just paid drops out of the unpaid names. If it was the one on show, readNames
        // doesn't find it and falls back to the first name; otherwise the receipt on show stays
        // chosen.
        readNames(m_receiptId);
        break;
    default:
        break;
    }
}

void TCheckListForm::aListExecute()
{
    readNames(0);
}

// Reads the names again and shows the receipt with the ID keep, or the first one when keep is 0 or
// no longer listed. With no names at all the lines stay empty and m_receiptId becomes 0.
void TCheckListForm::readNames(int keep)
{
    {
        QScopedValueRollback<bool> filling(m_fillingNames, true);
        lbReceipts->setConnectionString(SessionState.ConnectionString);
        // Switching the list off and on makes it run its present Statement, which cbPayedClick may
        // have just replaced.
        lbReceipts->setActive(false);
        lbReceipts->setActive(true);
        for (int i = 0; i < lbReceipts->count(); ++i)
            lbReceipts->item(i)->setToolTip(lbReceipts->item(i)->text());
    }
    // Emptied before the new receipt is read, because fillLines keeps the old rows when its
    // statement fails, and they would then stand under another name.
    clearLines();
    int index = -1;
    // With IDs 3, 7 and 9, keep 7 gives index 1. Keep 12 is not found and keep 0 skips the loop,
    // so both end at index 0.
    for (int i = 0; keep > 0 && i < lbReceipts->count(); ++i)
        if (lbReceipts->IDOfIndex(i) == keep)
            index = i;
    if (index < 0 && lbReceipts->count() > 0)
        index = 0;
    if (index < 0) {
        m_receiptId = 0;
        return;
    }
    {
        // Selected in silence and then shown by the explicit call below. The lines are thus read
        // once, even if this item was already selected and no signal would come.
        QScopedValueRollback<bool> filling(m_fillingNames, true);
        lbReceipts->setItemIndex(index);
    }
    showReceipt(lbReceipts->IDOfIndex(index));
}

void TCheckListForm::lbReceiptsClick()
{
    // Losing the selection leaves the lines and m_receiptId as they are; code that really takes a
    // receipt away clears both itself.
    if (lbReceipts->ItemIndex() >= 0)
        showReceipt(lbReceipts->SelectedID());
}

// The ID has to be stored first, since fillLines takes it from m_receiptId and not from an
// argument.
void TCheckListForm::showReceipt(int receiptId)
{
    m_receiptId = receiptId;
    refreshLines();
}

void TCheckListForm::clearLines()
{
    ListView->clear();
    m_total = MoneyTotal();
    LTotal->setText(formatMoney(m_total));
}

const ListOrdering &TCheckListForm::ordering() const
{
    return m_listing->ordering();
}

QString TCheckListForm::shownOrder() const
{
    return m_listing->ordering().orderByClause();
}

// Reads the lines again in the order the user last chose. Without a receipt it clears them and
// runs no statement.
void TCheckListForm::refreshLines()
{
    if (m_receiptId <= 0)
        clearLines();
    else
        m_listing->refresh();
}

// Called by the sorted listing with the ORDER BY to use. A failure is answered with false and not
// thrown, so a caller of refreshLines doesn't learn of it.
bool TCheckListForm::fillLines(const QString &orderBy)
{
    m_rows.close();
    processPendingEvents();
    WidgetWaitCursor wait(ListView);
    try {
        // m_total is assigned only after fill has returned, so a failure leaves the total matching
        // the rows that stay on show.
        m_total = BasketLines::fill(ListView, m_command, m_rows, linesStatement(m_receiptId) + orderBy);
    } catch (const std::exception &) {
        // The list keeps the rows it showed.
        return false;
    }
    LTotal->setText(formatMoney(m_total));
    return true;
}

void TCheckListForm::ListViewColumnClick(int tag)
{
    // With no receipt on show a header click is ignored, and the sort order stays as it was.
    if (m_receiptId > 0)
        m_listing->headerClicked(tag);
}

void TCheckListForm::cbPayedClick()
{
    // The flag comes first: the statement, the label and updateActions all follow from it, and the
    // names are read last, with the new statement in place.
    m_paidShown = cbPayed->isChecked();
    lbReceipts->Statement = namesStatement(m_paidShown);
    cbPayed->setText(m_paidShown ? QStringLiteral("Оплаченные") : QStringLiteral("Неоплаченные"));
    updateActions();
    aListExecute();
}

// Gives the name as listed, or the ID as text when the receipt is not in the list, so a message
// about receipt 17 still says which one it means.
QString TCheckListForm::receiptName(int receiptId) const
{
    for (int i = 0; i < lbReceipts->count(); ++i)
        if (lbReceipts->IDOfIndex(i) == receiptId)
            return lbReceipts->item(i)->text();
    return QString::number(receiptId);
}

void TCheckListForm::aListAddExecute()
{
    const std::optional<QString> name = UserPrompt::inputText(QStringLiteral("Заведение нового списка заказов"),
                                                              QStringLiteral("Введите наименование нового списка"));
    // A cancelled question and a name of nothing but spaces both end here. The trimming is for
    // this test alone; the name is stored as typed.
    if (!name || name->trimmed().isEmpty())
        return;
    const int id = lbReceipts->AddRecord(*name, 0);
    if (id > 0) {
        // The new receipt goes on show, ready for its goods.
        for (int i = lbReceipts->count() - 1; i >= 0; --i) {
            if (lbReceipts->IDOfIndex(i) == id) {
                // The selection is moved in silence because showReceipt follows in any case, even
                // when the new ID isn't found in the list.
                QScopedValueRollback<bool> filling(m_fillingNames, true);
                lbReceipts->setItemIndex(i);
                break;
            }
        }
        showReceipt(id);
    }
    NotificationBus::post(Notify::ReceiptNamesChanged, lbReceipts->MaxID());
}

void TCheckListForm::aListUpdExecute()
{
    const int index = lbReceipts->ItemIndex();
    if (index < 0) {
        UserPrompt::information(NoReceipt);
        return;
    }
    const std::optional<QString> name =
        UserPrompt::inputText(QStringLiteral("Изменить наименование - ") + lbReceipts->item(index)->text(),
                              QStringLiteral("Введите наименование нового списка"));
    // Cancelled or blank: the old name stays.
    if (!name || name->trimmed().isEmpty())
        return;
    lbReceipts->RenameRecord(*name, index);
    NotificationBus::post(Notify::ReceiptNamesChanged, 0);
}

void TCheckListForm::aListDelExecute()
{
    const int index = lbReceipts->ItemIndex();
    if (index < 0) {
        UserPrompt::information(NoReceipt);
        return;
    }
    // The ID must be read before the deletion, since afterwards the index may point to another
    // receipt, and the message below needs the ID.
    const int id = lbReceipts->IDOfIndex(index);
    {
        // The list picks another item when the selected one goes; none is chosen after a deletion.
        QScopedValueRollback<bool> filling(m_fillingNames, true);
        // Nothing was deleted: the receipt stays chosen, its lines stay on show and no message
        // goes out.
        if (!lbReceipts->DeleteRecord(index))
            return;
        lbReceipts->setItemIndex(-1);
    }
    m_receiptId = 0;
    clearLines();
    NotificationBus::post(Notify::ReceiptDeleted, id);
}

// Asks the database instead of m_paidShown, because the receipt may have been paid or deleted
// elsewhere since the names were read. When it answers false the user has already been told why,
// so callers just return.
bool TCheckListForm::receiptOnShowIsOpen()
{
    if (m_receiptId <= 0) {
        UserPrompt::information(NoReceipt);
        return false;
    }
    switch (ReadReceiptState(m_command, m_rows, m_receiptId)) {
    case ReceiptState::Unpaid:
        return true;
    case ReceiptState::Paid:
        UserPrompt::information(QStringLiteral("Чек ") + quoted(receiptName(m_receiptId)) +
                                QStringLiteral(" уже оплачен: его нельзя изменить."));
        return false;
    case ReceiptState::Missing:
        UserPrompt::information(QStringLiteral("Чек ") + quoted(receiptName(m_receiptId)) +
                                QStringLiteral(" удалён. Обновите список чеков."));
        return false;
    }
    return false;
}

void TCheckListForm::updNumOfGoodsExecute()
{
    const int row = ListView->selectedRow();
    if (row < 0 || !receiptOnShowIsOpen())
        return;
    // Taken before the question is asked: the list may be read again while it is open, and the
    // update must still go to the receipt and article the user picked.
    const int receipt = m_receiptId;
    const int goodsId = ListView->rowId(row);
    const QString name = ListView->cellText(row, BasketLines::ColNamed);
    const int available = AvailableQuantity(m_command, m_rows, goodsId);
    const std::optional<QString> answer = UserPrompt::inputText(
        name, QStringLiteral("Введите новое количество (max=") + QString::number(available) + QLatin1Char(')'));
    if (!answer || answer->isEmpty())
        return;
    // Text that gives no number, or one too large for an int, becomes 0 here and is refused by the
    // next test.
    const int quantity = CleanInteger(*answer).toInt();
    // The stock is read a second time, as it may have changed since the maximum was shown. With 5
    // in stock, 1 to 5 are accepted; 6 and 0 are refused. Unlike in the basket's dialog, 0 doesn't
    // remove the line: that is left to delGoodsFromCheckExecute.
    if (quantity < 1 || quantity > AvailableQuantity(m_command, m_rows, goodsId)) {
        UserPrompt::information(QStringLiteral("Заданного количества товара нет в наличаи"));
        return;
    }
    m_command.setCommandText(QStringLiteral("UPDATE [Чек_товар] SET num = ") + QString::number(quantity) +
                             QStringLiteral(" WHERE id_check=") + QString::number(receipt) +
                             QStringLiteral(" AND id_goods=") + QString::number(goodsId));
    m_command.execute();
    processPendingEvents();
    pauseWithEvents(500);
    // The method doesn't change the list itself; the new quantity and total appear when
    // handleNotification gets this code.
    NotificationBus::send(Notify::ReceiptLinesChanged, goodsId);
}

void TCheckListForm::delGoodsFromCheckExecute()
{
    // Copies: the rows may be listed again while the questions are open.
    QList<QPair<int, QString>> lines;
    for (int row : ListView->selectedRows())
        lines.append({ListView->rowId(row), ListView->cellText(row, BasketLines::ColNamed)});
    if (lines.isEmpty() || !receiptOnShowIsOpen())
        return;
    // Fixed before the questions start, so all deletions go to this receipt even if another one
    // comes on show meanwhile.
    const QString r = QString::number(m_receiptId);
    for (const auto &[goodsId, name] : lines) {
        const QString g = QString::number(goodsId);
        const QString question = QStringLiteral("Удалить из чека \"") + name + QStringLiteral("\"?") +
                                 QStringLiteral(" (id_check=") + r + QStringLiteral(", id_goods=") + g +
                                 QLatin1Char(')');
        // Each line is asked about and deleted on its own, with No as the default. Refusing one
        // goes on to the next, and lines already deleted stay deleted.
        if (UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::Ok | UserPrompt::No, UserPrompt::No) !=
            UserPrompt::Ok)
            continue;
        m_command.setCommandText(QStringLiteral("DELETE FROM [Чек_товар]  WHERE id_check=") + r +
                                 QStringLiteral(" AND id_goods=") + g);
        m_command.execute();
        processPendingEvents();
    }
    pauseWithEvents(500);
    // One message after the last question, so the lines are read again once and not after each
    // deletion.
    NotificationBus::send(Notify::ReceiptLinesChanged, 0);
}

// A silent test made of values already in memory: it runs during the drag, when neither a query
// nor a message would be in place.
bool TCheckListForm::DragOverList(const ReportListDragData &data) const
{
    return data.sourceTag == GoodsListTag && !data.rows.isEmpty() && LinesDropReceiver.hasReceiver() && !m_paidShown &&
           m_receiptId > 0;
}

void TCheckListForm::DragDropOnList(const ReportListDragData &data)
{
    // Rows of any other list are no goods to add.
    if (data.sourceTag != GoodsListTag || data.rows.isEmpty() || !LinesDropReceiver.hasReceiver())
        return;
    // The refusals from here on concern real goods that were dropped, so the user is told why
    // nothing was added.
    if (m_receiptId <= 0) {
        UserPrompt::information(QStringLiteral("Товар не добавлен: сначала выберите чек в списке слева."));
        return;
    }
    if (m_paidShown) {
        UserPrompt::information(QStringLiteral("Товар не добавлен: чек ") + quoted(receiptName(m_receiptId)) +
                                QStringLiteral(" оплачен, его нельзя изменить."));
        return;
    }
    DraggedRows rows;
    for (const ReportListDragData::Row &row : data.rows)
        rows.append(DraggedRow{row.caption, row.id});
    // Only the view was checked so far; AddGoodsToReceipt asks the database whether the receipt is
    // still unpaid.
    LinesDropReceiver.OnDropItems(m_receiptId, rows);
}

void TCheckListForm::AddGoodsToReceipt(int receiptId, const DraggedRows &rows)
{
    // The rows are meant for the receipt they were dropped on. If another one is on show by now,
    // nothing is added. The database is asked last, when the cheaper tests have passed.
    if (rows.isEmpty() || receiptId != m_receiptId || !receiptOnShowIsOpen())
        return;
    {
        // One drop, one write: the goods dropped together go on the receipt together or not at all.
        DbTransaction transaction(m_command.connection());
        // Each dropped row counts as one piece of its article; a larger quantity is set afterwards
        // with updNumOfGoods.
        for (const DraggedRow &row : rows)
            AddToReceipt(m_command, m_rows, receiptId, row.id, 1);
        // An exception from AddToReceipt skips this line and everything below it, so no message
        // goes out for goods that weren't added. The message follows the commit so that listeners
        // read the finished receipt.
        transaction.commit();
    }
    processPendingEvents();
    pauseWithEvents(500);
    NotificationBus::send(Notify::ReceiptGoodsAdded, receiptId);
}

// Prints the rows and the total as they stand in the window, without reading the database again.
void TCheckListForm::PrintCheckExecute()
{
    TFormIncomePrint *preview = TFormIncomePrint::instance();
    if (!preview)
        return;
    PrintedList doc;
    doc.layout = PrintedList::Layout::Receipts;
    doc.total = LTotal->text();
    // With no name chosen the index is -1, for which item gives null, and the receipt name is left
    // empty.
    if (QListWidgetItem *selected = lbReceipts->item(lbReceipts->ItemIndex()))
        doc.receiptName = selected->text();
    doc.list = ListView;
    doc.ignoreNewPageErrors = true;
    // Long article names must not run into the quantities: each column takes the room it needs.
    doc.fitColumnsToPage = true;
    preview->showPrintedList(QStringLiteral("Предварительный просмотр печати товарного чека"), doc);
}

void TCheckListForm::SaveAsFileExecute()
{
    exportListToFile(ListView, {QStringLiteral("Товарный чек")});
}

// Sells the receipt on show as a whole and marks it paid. The lines are read fresh, SellLines
// takes them all or none, and the callback below adds the steps that belong to a receipt. The
// names are read again only after a completed sale.
void TCheckListForm::SaleByListExecute()
{
    // Other windows' handlers run inside the sale; nothing may start a second one meanwhile.
    if (m_selling)
        return;
    // Resets the flag on every way out, exceptions included; otherwise one failed sale would block
    // all later ones.
    QScopedValueRollback<bool> selling(m_selling, true);
    if (m_receiptId <= 0) {
        UserPrompt::information(NoReceipt);
        return;
    }
    // Number and name are held in locals because events are processed during the sale and may
    // bring another receipt on show.
    const int receipt = m_receiptId;
    const QString name = receiptName(receipt);
    // What the database holds, in the order on show; not the texts of the cells.
    const SaleLines lines = ReadSaleLines(m_command, m_rows, linesStatement(receipt) + shownOrder());
    // The callback first makes sure that the receipt still holds the lines read above, then marks
    // it paid. It refuses by throwing, and the text it throws is meant for the user.
    const SaleOfLines sale =
        SellLines(m_command, m_rows, lines, LinesSale::AllOrNothing, Clock::today(),
                  [&](DbCommand &command, DbRecordSet &rows, const SaleLines &) {
                      // A line another workstation added or changed meanwhile would be paid without being sold.
                      if (pieces(ReadSaleLines(command, rows, linesStatement(receipt))) != pieces(lines))
                          throw TarvinError(QStringLiteral("Чек изменили во время продажи на другом рабочем месте. "
                                                           "Проверьте его и продайте ещё раз."));
                      // The test for an unpaid receipt sits in the UPDATE itself, so testing and
                      // marking are one step. If two workstations sell receipt 12, the first
                      // changes 1 row and the second 0, and the second then throws.
                      command.setCommandText(QStringLiteral("UPDATE [Товарный чек]  SET date_payed = ") +
                                             SqlHashDate(Clock::today()) + QStringLiteral(" WHERE [id] = ") +
                                             QString::number(receipt) + QStringLiteral(" AND [date_payed] is NULL"));
                      // Paid elsewhere meanwhile: selling it again would write its goods off twice.
                      if (command.execute() != 1)
                          throw TarvinError(QStringLiteral("Чек уже оплачен или удалён на другом рабочем месте."));
                  });
    reportSale(sale, name);
    // A refused or failed sale left the receipt unpaid, so the lists have nothing new to show.
    if (sale.result != SaleOfLines::Result::Sold)
        return;
    processPendingEvents();
    NotificationBus::send(Notify::ReceiptPaid, receipt);
}

// Tells the user why a receipt was not sold: by the names of the goods that are short, or by the
// text of the error. A completed sale needs no words here, since the receipt leaves the unpaid
// list.
void TCheckListForm::reportSale(const SaleOfLines &sale, const QString &name)
{
    const QString notSold = QStringLiteral("Чек ") + quoted(name) + QStringLiteral(" не продан, ничего не списано.");
    switch (sale.result) {
    case SaleOfLines::Result::DateRefused:
    case SaleOfLines::Result::Sold:
        return;
    case SaleOfLines::Result::NotSold:
        UserPrompt::information(notSold + crlf + QStringLiteral("Нет в наличии в заданном количестве: ") +
                                LineNames(sale.refused) + QLatin1Char('.'));
        return;
    case SaleOfLines::Result::Failed:
        UserPrompt::error(notSold + crlf + sale.error);
        return;
    }
}
