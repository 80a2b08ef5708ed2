/*
 * Lets the user record a delivery of an article or change a recorded one, and moves the article's
 * counters by the same amount. The constructor builds the controls and fills both lists;
 * LoadIncome then decides the mode through m_incomeId, where 0 means adding and a positive ID
 * means changing. A click on either button goes through inputChecked, readValues and one
 * transaction in insertIncome or updateIncome, and only after the commit is a notification posted.
 * m_command and m_rows are shared by all the statements, so the record set is closed before the
 * next statement runs. Refusals inside a transaction are thrown, which leaves before the commit.
 */
#include "income_dialog.h"

#include "controls/combo_box_ado.h"
#include "controls/data_module.h"
#include "controls/list_box_ado.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "data/connection/db_connection.h"
#include "data/connection/sql_text.h"
#include "data/stock/price_input.h"
#include "data/stock/stock_ops.h"
#include "whole_number.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

namespace {

const QString PriceField = QStringLiteral("Цена (прихода)");
const QString crlf = QStringLiteral("\r\n");

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A negative image number gives a button without an icon. The icon is also left out when there is
// no data module instance, so the dialog can be built without one.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int image)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in a field must not book a delivery by itself.
    b->setAutoDefault(false);
    if (TDataModule1::instance() && image >= 0)
        b->setIcon(TDataModule1::instance()->IL_List.icon(image));
    return b;
}

// A label with its field below it.
void addLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *field, int span = 1)
{
    // The label takes the field's parent, so the field must already sit in the group box that owns
    // the grid. Each call uses two grid rows, row for the label and row + 1 for the field, which
    // is why the callers count 0, 2, 4.
    auto *l = new QLabel(label, field->parentWidget());
    l->setBuddy(field);
    grid->addWidget(l, row, column, 1, span, Qt::AlignBottom);
    grid->addWidget(field, row + 1, column, 1, span);
}

} // namespace

TFormIncome::TFormIncome(QWidget *parent) : QDialog(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormIncome"));
    setWindowTitle(baseCaption());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The controls come first: loadLists works through the lbGoods and cbMakers pointers, which
    // are null until createControls has run.
    createControls();
    loadLists();
}

TFormIncome::~TFormIncome() = default;

void TFormIncome::createControls()
{
    const QFontMetrics metrics(font());

    edGoodsSearch = edit(this, "edGoodsSearch");
    edGoodsSearch->setPlaceholderText(QStringLiteral("Поиск товара по названию"));
    edGoodsSearch->setClearButtonEnabled(true);
    edGoodsSearch->setToolTip(QStringLiteral("Введите часть названия; Enter — следующий найденный товар"));
    lbGoodsNotFound = new QLabel(QStringLiteral("не найден"), this);
    lbGoodsNotFound->setObjectName(QStringLiteral("lbGoodsNotFound"));
    lbGoodsNotFound->setEnabled(false);
    lbGoodsNotFound->setVisible(false);
    lbGoods = new TListBoxAdo(this);
    lbGoods->setObjectName(QStringLiteral("lbGoods"));
    lbGoods->TableName = QStringLiteral("[Товар]");
    lbGoods->Statement = QStringLiteral("SELECT ID, NAMED FROM [Товар] ORDER BY NAMED;");
    lbGoods->setMinimumSize(metrics.averageCharWidth() * 58, metrics.height() * 22);

    gbIncome = new QGroupBox(QStringLiteral("Оформить Приход"), this);
    gbIncome->setObjectName(QStringLiteral("gbIncome"));
    edQuantity = edit(gbIncome, "edQuantity");
    edPr = edit(gbIncome, "edPr");
    dtIncomeDate = new QDateEdit(Clock::today(), gbIncome);
    dtIncomeDate->setObjectName(QStringLiteral("dtIncomeDate"));
    dtIncomeDate->setCalendarPopup(true);
    dtIncomeDate->setDisplayFormat(appLocale().dateFormat(QLocale::ShortFormat));
    edOrd = edit(gbIncome, "edOrd");
    cbMakers = new TComboBoxAdo(gbIncome);
    cbMakers->setObjectName(QStringLiteral("cbMakers"));
    cbMakers->TableName = QStringLiteral("[Поставщики]");
    cbMakers->Statement = QStringLiteral("SELECT ID, NAMED FROM [Поставщики] ORDER BY NAMED;");
    cbMakers->setMinimumContentsLength(24);
    for (QLineEdit *e : {edQuantity, edPr, edOrd})
        e->setMinimumWidth(metrics.averageCharWidth() * 14);

    auto *fields = new QGridLayout(gbIncome);
    addLabelled(fields, 0, 0, QStringLiteral("Количество"), edQuantity);
    addLabelled(fields, 0, 1, PriceField, edPr);
    addLabelled(fields, 2, 0, QStringLiteral("Дата"), dtIncomeDate);
    addLabelled(fields, 2, 1, QStringLiteral("Порядковый номер"), edOrd);
    addLabelled(fields, 4, 0, QStringLiteral("Поставщик"), cbMakers, 2);
    // The three labelled pairs fill rows 0 to 5. The empty row 6 takes the spare height, so the
    // fields stay together at the top of the box.
    fields->setRowStretch(6, 1);

    sbAdd = button(this, "sbAdd", QStringLiteral("Добавить"), 1);
    sbUpd = button(this, "sbUpd", QStringLiteral("Изменить"), 2);
    sbClose = button(this, "sbClose", QStringLiteral("Закрыть окно"), 22);

    auto *search = new QHBoxLayout;
    search->addWidget(edGoodsSearch, 1);
    search->addWidget(lbGoodsNotFound);
    auto *goods = new QVBoxLayout;
    goods->addLayout(search);
    goods->addWidget(lbGoods, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(gbIncome, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(sbAdd);
    row->addWidget(sbUpd);
    row->addStretch(1);
    row->addWidget(sbClose);
    buttons->addLayout(row);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(goods, 1);
    layout->addLayout(buttons, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Both handlers can throw, for instance on a bad order number or a refused stock change, so
    // they are run through runGuarded instead of being connected directly.
    connect(sbAdd, &QPushButton::clicked, this, [this] { runGuarded([this] { sbAddClick(); }); });
    connect(sbUpd, &QPushButton::clicked, this, [this] { runGuarded([this] { sbUpdClick(); }); });
    connect(sbClose, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires for setText, so filling the fields in LoadIncome runs the check as
    // typing does. The search field below uses textEdited, which only the user's typing raises.
    connect(edQuantity, &QLineEdit::textChanged, this, [this] { enableModeButton(); });
    connect(edPr, &QLineEdit::textChanged, this, [this] { enableModeButton(); });
    connect(edGoodsSearch, &QLineEdit::textEdited, this, [this](const QString &text) { findGoods(text); });
    connect(edGoodsSearch, &QLineEdit::returnPressed, this, [this] { findGoods(edGoodsSearch->text(), true); });
}

void TFormIncome::loadLists()
{
    // The casts give the two different widget types one element type, without which the braced
    // list would not compile. The connection string is set before the table is made active.
    for (BoundTable *list : {static_cast<BoundTable *>(lbGoods), static_cast<BoundTable *>(cbMakers)}) {
        list->setConnectionString(SessionState.ConnectionString);
        list->setActive(true);
    }
}

int TFormIncome::showModal()
{
    // The size is settled before the move because the position is worked out from it. In a free
    // area of 1920 by 1040 at the origin, a window of 800 by 500 goes to 959 - 399 = 560 and 519 -
    // 249 = 270.
    if (QScreen *s = screen()) {
        adjustSize();
        move(s->availableGeometry().center() - rect().center());
    }
    return UserPrompt::runDialog(this);
}

void TFormIncome::LoadIncome(int id)
{
    // Set before any field is filled: the setText calls below reach enableModeButton, which picks
    // the button by this ID. It is kept even when no row is found, and the fields then stay as
    // they were, with the goods list still open for a choice.
    m_incomeId = id;
    m_command.setCommandText(QStringLiteral("SELECT * FROM [Приход] WHERE ID=") + QString::number(id) +
                             QLatin1Char(';'));
    m_command.open(m_rows);
    if (m_rows.eof()) {
        m_rows.close();
        return;
    }
    m_loadedGoodsId = m_rows.field(QStringLiteral("id_goods")).asInteger();
    m_loadedQuantity = m_rows.field(QStringLiteral("quantity")).asInteger();
    edQuantity->setText(QString::number(m_loadedQuantity));
    // In the money format the price reader takes back: the data layer's "12.50" would read as 1250.
    m_loadedPrice = m_rows.field(QStringLiteral("price")).asMoney();
    // The shown text is remembered together with the exact amount. readValues compares the field
    // with it to tell an untouched price from a typed one.
    m_shownPrice = formatMoney(m_loadedPrice);
    edPr->setText(m_shownPrice);
    dtIncomeDate->setDate(m_rows.field(QStringLiteral("date")).asDate());
    m_loadedSupplierId = m_rows.field(QStringLiteral("id_maker")).asInteger();
    edOrd->setText(m_rows.field(QStringLiteral("ord")).asString());
    m_rows.close();

    // Done after the record set is closed, from the members just filled. An article that is not in
    // the list gives a negative index, and then there is nothing to scroll to.
    const int goodsIndex = lbGoods->IndexOfID(m_loadedGoodsId);
    lbGoods->setItemIndex(goodsIndex);
    if (goodsIndex >= 0)
        lbGoods->scrollToItem(lbGoods->item(goodsIndex), QAbstractItemView::PositionAtCenter);
    cbMakers->setCurrentIndex(cbMakers->IndexOfID(m_loadedSupplierId));
    // The article of a recorded income stays the one it was booked on.
    lbGoods->setEnabled(false);
    edGoodsSearch->setEnabled(false);
}

// Typing searches from the top, so the match follows the text as it grows. Enter passes findNext
// and starts one below the selection. With 5 articles and index 3 selected the order is 4, 0, 1,
// 2, 3: the selected one is tried last, so a single match is found again and not reported as
// missing.
void TFormIncome::findGoods(const QString &text, bool findNext)
{
    const QString wanted = text.trimmed();
    lbGoodsNotFound->setVisible(false);
    // Blank text hides the note and leaves the selection alone.
    if (wanted.isEmpty())
        return;
    const int n = lbGoods->count();
    const int selected = lbGoods->ItemIndex();
    const int start = findNext && selected >= 0 ? selected + 1 : 0;
    // With an empty list the loop body is not entered, so the remainder by n is never taken with n
    // at 0, and the search ends in the "не найден" note. A start of n, after the last article,
    // wraps to 0.
    for (int i = 0; i < n; ++i) {
        const int at = (start + i) % n;
        if (!lbGoods->item(at)->text().contains(wanted, Qt::CaseInsensitive))
            continue;
        lbGoods->setItemIndex(at);
        lbGoods->scrollToItem(lbGoods->item(at), QAbstractItemView::PositionAtCenter);
        return;
    }
    lbGoodsNotFound->setVisible(true);
}

// Returns the first problem only, with the quantity checked before the price. It runs on each
// change of either field, so it neither throws nor shows anything. Passing it is not the final
// word on the price: readValues still sends a typed one through checkedPrice, which may refuse it.
QString TFormIncome::inputProblem() const
{
    // Blanks around a number are no mistake worth a refusal.
    const QString quantity = edQuantity->text().trimmed();
    if (quantity.isEmpty() || CleanInteger(quantity) == QLatin1String("0"))
        return QStringLiteral("Количество — целое число, не равное нулю (отрицательное — возврат).");
    if (DigitsOnlyNumber(edPr->text()) == 0)
        return PriceField + QStringLiteral(" — сумма больше нуля, например 12,50.");
    return {};
}

bool TFormIncome::inputChecked()
{
    const QString problem = inputProblem();
    if (problem.isEmpty())
        return true;
    UserPrompt::information(QStringLiteral("Некорректо заданы параметры") + crlf + problem);
    return false;
}

void TFormIncome::enableModeButton()
{
    // Only the button of the current mode follows the input; the other keeps the state it was
    // given by the caller or by sbAddClick.
    QPushButton *modeButton = m_incomeId > 0 ? sbUpd : sbAdd;
    modeButton->setEnabled(inputProblem().isEmpty());
}

TFormIncome::Values TFormIncome::readValues() const
{
    Values v;
    v.quantity = CleanInteger(edQuantity->text().trimmed()).toInt();
    // A recorded 12.345 is shown to two decimals; if the field is left as it is, 12.345 itself is
    // written back and not the rounded text. For a new income m_shownPrice is empty, so the text
    // typed is always the one parsed.
    const bool untouched = !m_shownPrice.isEmpty() && edPr->text() == m_shownPrice;
    v.price = (untouched ? m_loadedPrice : checkedPrice(edPr->text(), PriceField)).toSqlText();
    v.date = SqlDate(dtIncomeDate->date());
    const QString ordText = edOrd->text().trimmed();
    const std::optional<int> ord = wholeNumber(ordText);
    // Only text that is present but not a whole number is refused. A blank field passes, and a
    // missing number is stored as 0.
    if (!ordText.isEmpty() && !ord)
        throw TarvinError(QStringLiteral("Порядковый номер — целое число или пусто. Приход не записан."));
    v.ord = ord.value_or(0);
    v.supplier = cbMakers->SelectedID();
    return v;
}

void TFormIncome::sbAddClick()
{
    if (!inputChecked())
        return;
    // From now on this dialog adds: "Изменить" would change an income other than the one shown.
    setWindowTitle(baseCaption() + QStringLiteral(" - Добавление "));
    lbGoods->setEnabled(true);
    edGoodsSearch->setEnabled(true);
    sbUpd->setEnabled(false);
    // From here enableModeButton drives sbAdd and sbUpdClick does nothing. The switch is made
    // before the article is checked, so a user sent back to choose one finds the list unlocked.
    // m_shownPrice is kept, so a price left untouched is copied exactly into the new income.
    m_incomeId = 0;
    const int goodsId = lbGoods->SelectedID();
    if (goodsId <= 0) {
        UserPrompt::information(QStringLiteral("Выберите товар в списке"));
        lbGoods->setFocus();
        return;
    }
    // Everything below is reached only when the insert was committed, since a refusal is thrown.
    // Listeners that read the table again on IncomeAdded therefore find the new row. The dialog
    // stays open for a further delivery.
    insertIncome(goodsId, readValues());
    processPendingEvents();
    NotificationBus::post(Notify::IncomeAdded, 0);
    processPendingEvents();
    pauseWithEvents(1500);
    processPendingEvents();
}

void TFormIncome::insertIncome(int goodsId, const Values &v)
{
    const QString g = QString::number(goodsId);
    const QString q = QString::number(v.quantity);
    const bool supplier = v.supplier >= 0;
    // The income and the counters it moves go in together or not at all.
    DbTransaction transaction(m_command.connection());
    // The supplier column and its value are added on the same condition, so the two lists keep
    // equal lengths. Without a supplier the column is not named at all.
    m_command.setCommandText(QStringLiteral("INSERT INTO [Приход] (id_goods, quantity, [price], [date]") +
                             (supplier ? QStringLiteral(", id_maker") : QString()) + QStringLiteral(", [ord]) ") +
                             QStringLiteral("VALUES(") + g + u',' + q + u',' + v.price + u',' + v.date +
                             (supplier ? u',' + QString::number(v.supplier) : QString()) + u',' +
                             QString::number(v.ord) + QStringLiteral(");"));
    m_command.execute();
    // The brackets keep a return readable to the engine, as in [in] + (-3). The guard text is
    // appended to the WHERE, so a quantity it does not admit matches no row.
    m_command.setCommandText(QStringLiteral("UPDATE [Товар] SET [in] = [in] + (") + q +
                             QStringLiteral(") WHERE [id]=") + g + DeliveryGuardSql(v.quantity) + u';');
    // No row changed means the delivery was refused. The throw skips the commit, so the income
    // inserted above does not stay.
    if (m_command.execute() == 0)
        throw TarvinError(DeliveryRefusal(m_command, m_rows, goodsId, v.quantity));
    // A statement of its own, after in has moved, so that it sees the new value. With in 10 and
    // out 4, a delivery of 5 makes in 15 and remainder 11.
    m_command.setCommandText(QStringLiteral("UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=") + g + u';');
    m_command.execute();
    transaction.commit();
}

void TFormIncome::sbUpdClick()
{
    if (m_incomeId <= 0)
        return;
    if (!inputChecked())
        return;
    updateIncome(readValues());
    processPendingEvents();
    NotificationBus::post(Notify::IncomeUpdated, m_incomeId);
    processPendingEvents();
    pauseWithEvents(1500);
    processPendingEvents();
    // Unlike adding, a successful change closes the dialog. A refusal throws before this point, so
    // the window stays with the user's input.
    accept();
}

void TFormIncome::updateIncome(const Values &v)
{
    // Ends with the semicolon, so it has to be the last piece of each of the three statements that
    // use it.
    const QString where = QStringLiteral(" WHERE [id]=") + QString::number(m_incomeId) + u';';
    DbTransaction transaction(m_command.connection());
    // The row is locked first, so the quantity read next is the one last committed: a change made
    // meanwhile on another workstation is corrected from, not overwritten.
    m_command.setCommandText(QStringLiteral("UPDATE [Приход] SET quantity = quantity") + where);
    if (m_command.execute() == 0)
        throw TarvinError(QStringLiteral("Приход не изменён: его удалили на другом рабочем месте."));
    m_command.setCommandText(QStringLiteral("SELECT id_goods, quantity FROM [Приход]") + where);
    m_command.open(m_rows);
    const int goodsId = m_rows.field(0).asInteger();
    const int oldQuantity = m_rows.field(1).asInteger();
    // Closed before m_command runs again, and because IncomeChangeRefusal is handed the same
    // record set.
    m_rows.close();

    // The article is not written: the income stays on the article its counters were raised on.
    m_command.setCommandText(QStringLiteral("UPDATE [Приход] SET  quantity = ") + QString::number(v.quantity) +
                             QStringLiteral(",price = ") + v.price + QStringLiteral(",ord = ") +
                             QString::number(v.ord) + QStringLiteral(",[date] = ") + v.date +
                             QStringLiteral(",id_maker=") + QString::number(v.supplier) + where);
    m_command.execute();
    // The counters move by the difference: 10 corrected to 7 adds -3 to in. It is taken in 64 bits
    // because two valid quantities can lie further apart than an int holds, as -2000000000 and
    // 2000000000 do. With no difference the counters are left alone, while the other fields have
    // still been written.
    const qint64 change = qint64(v.quantity) - oldQuantity;
    if (change != 0) {
        const QString g = QString::number(goodsId);
        const bool fits = change >= std::numeric_limits<int>::min() && change <= std::numeric_limits<int>::max();
        if (fits) {
            m_command.setCommandText(QStringLiteral("UPDATE [Товар] SET [in] = [in] + (") + QString::number(change) +
                                     QStringLiteral(") WHERE [id]=") + g + DeliveryGuardSql(int(change)) + u';');
        }
        // The order of the test matters. When the difference does not fit, no counter statement
        // was set and m_command still holds the update of the income, so it must not be executed
        // here.
        if (!fits || m_command.execute() == 0)
            throw TarvinError(IncomeChangeRefusal(m_command, m_rows, goodsId, oldQuantity, v.quantity));
        m_command.setCommandText(QStringLiteral("UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=") + g +
                                 u';');
        m_command.execute();
    }
    transaction.commit();
    // Updated only after the commit, so a refused change leaves the loaded values as they were.
    m_loadedGoodsId = goodsId;
    m_loadedQuantity = v.quantity;
}
