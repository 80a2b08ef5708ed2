/*
 * Runs the article card: a modal dialog that inserts or updates an article, books a delivery of it
 * and puts its price tag on the print list or takes it off. The constructor builds the controls
 * and fills the two drop-down lists; showModal then loads the article named by goodsId, so the
 * caller sets the public fields between the two. goodsId decides whether a save inserts or
 * updates, and a successful insert or the switch button changes it while the card is open. All SQL
 * goes through one command and one record set, so a result is closed before the next is opened.
 * Changes are announced to other windows through NotificationBus.
 */
#include "goods_card.h"

#include "controls/data_module.h"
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
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"
#include "data/stock/price_input.h"
#include "data/stock/stock_ops.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A price as plain number text: the locale's decimal separator, no currency sign, no trailing zeros.
QString plainNumber(const Money &amount)
{
    // "12.50" becomes "12.5" and "100.00" becomes "100", after which the point is replaced by the
    // locale's sign. Zeros are cut only when there is a point; otherwise "100" would shrink to
    // "1".
    QString text = amount.toSqlText();
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', appLocale().decimalPoint());
}

QToolButton *smallButton(QWidget *parent, const char *name, const QString &hint, int image)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    if (TDataModule1::instance())
        b->setIcon(TDataModule1::instance()->IL_List.icon(image));
    return b;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox *dropDownList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumContentsLength(24);
    return c;
}

// A label with its field below it.
void addLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *field, int span = 1)
{
    // The label takes the field's parent, so labels of the delivery fields belong to the group box
    // and not to the dialog. Each call uses two grid rows, row and row + 1, which is why callers
    // count in steps of two.
    auto *l = new QLabel(label, field->parentWidget());
    l->setWordWrap(true);
    l->setBuddy(field);
    grid->addWidget(l, row, column, 1, span, Qt::AlignBottom);
    grid->addWidget(field, row + 1, column, 1, span);
}

} // namespace

// The command takes the session's connection string here, so the login must have set it before a
// card is created. The controls come before loadLists, which fills two of them.
TFormGoods::TFormGoods(QWidget *parent) : QDialog(parent), m_command(SessionState.ConnectionString)
{
    setObjectName(QStringLiteral("FormGoods"));
    setWindowTitle(baseCaption());
    createControls();
    loadLists();
}

TFormGoods::~TFormGoods() = default;

void TFormGoods::createControls()
{
    edNamed = edit(this, "edNamed");
    cbProducer = dropDownList(this, "cbProducer");
    edN1 = edit(this, "edN1");
    edN2 = edit(this, "edN2");
    edN3 = edit(this, "edN3");
    edPrice = edit(this, "edPrice");

    auto *article = new QGridLayout;
    article->setColumnMinimumWidth(0, 190);
    article->setColumnMinimumWidth(1, 190);
    addLabelled(article, 0, 0, QStringLiteral("Наименование товара"), edNamed, 2);
    addLabelled(article, 2, 0, QStringLiteral("Производитель"), cbProducer, 2);
    addLabelled(article, 4, 0, QStringLiteral("Оригинальный номер детали"), edN1);
    addLabelled(article, 4, 1, QStringLiteral("Альтернативный номер детали"), edN2);
    addLabelled(article, 6, 0, QStringLiteral("Номер производителя    (номер детали по FEBI)"), edN3);
    addLabelled(article, 6, 1, QStringLiteral("Цена продажи"), edPrice);

    gbIncome = new QGroupBox(QStringLiteral("Оформить Приход"), this);
    gbIncome->setObjectName(QStringLiteral("gbIncome"));
    gbIncome->setAutoFillBackground(true);
    QPalette cream = gbIncome->palette();
    cream.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    gbIncome->setPalette(cream);
    edQuantity = edit(gbIncome, "edQuantity");
    edIncomePrice = edit(gbIncome, "edIncomePrice");
    dtIncomeDate = new QDateEdit(gbIncome);
    dtIncomeDate->setObjectName(QStringLiteral("dtIncomeDate"));
    dtIncomeDate->setCalendarPopup(true);
    dtIncomeDate->setDisplayFormat(appLocale().dateFormat(QLocale::ShortFormat));
    cbMakers = dropDownList(gbIncome, "cbMakers");
    sbIncome = new QPushButton(QStringLiteral("Оприходовать"), gbIncome);
    sbIncome->setObjectName(QStringLiteral("sbIncome"));
    // In a QDialog an auto-default button reacts to Enter from an input field. It is switched off
    // for all three push buttons, so Enter in a field neither saves, books nor closes.
    sbIncome->setAutoDefault(false);
    sbIncome->setEnabled(false);
    if (TDataModule1::instance())
        sbIncome->setIcon(TDataModule1::instance()->IL_List.icon(11));
    auto *income = new QGridLayout(gbIncome);
    addLabelled(income, 0, 0, QStringLiteral("Количество"), edQuantity);
    addLabelled(income, 0, 1, QStringLiteral("Цена (прихода)"), edIncomePrice);
    addLabelled(income, 0, 2, QStringLiteral("Дата"), dtIncomeDate);
    addLabelled(income, 2, 0, QStringLiteral("Поставщик"), cbMakers, 2);
    // The supplier's label is in row 2 and its list in row 3 over columns 0 and 1, so the button
    // lands beside the list.
    income->addWidget(sbIncome, 3, 2);

    sbYes = new QPushButton(QStringLiteral("Добавить"), this);
    sbYes->setObjectName(QStringLiteral("sbYes"));
    sbYes->setAutoDefault(false);
    if (TDataModule1::instance())
        sbYes->setIcon(TDataModule1::instance()->IL_List.icon(23));
    sbSwitch = smallButton(this, "sbSwitch", QStringLiteral("Переключить"), 18);
    sbPrice2List = smallButton(this, "sbPrice2List", QStringLiteral("Поместить ценник в список для печати"), 13);
    sbPrice2ListDel = smallButton(this, "sbPrice2ListDel", QStringLiteral("Удалить из списка печати ценников"), 12);
    sbPrice2List->setEnabled(false);
    sbPrice2ListDel->setEnabled(false);
    sbCancel = new QPushButton(QStringLiteral("Закрыть окно"), this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    sbCancel->setAutoDefault(false);
    if (TDataModule1::instance())
        sbCancel->setIcon(TDataModule1::instance()->IL_List.icon(22));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sbSwitch);
    buttons->addWidget(sbPrice2List);
    buttons->addWidget(sbPrice2ListDel);
    buttons->addStretch(1);
    buttons->addWidget(sbYes);
    buttons->addWidget(sbCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(article);
    layout->addSpacing(6);
    layout->addWidget(gbIncome);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // A fixed dialog: the size its fields need, not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The buttons that do work go through runGuarded, so an error thrown by a handler is dealt
    // with there and does not escape into Qt's event loop.
    connect(sbYes, &QPushButton::clicked, this, [this] { runGuarded([this] { sbYesClick(); }); });
    connect(sbSwitch, &QToolButton::clicked, this, [this] { runGuarded([this] { sbSwitchClick(); }); });
    connect(sbIncome, &QPushButton::clicked, this, [this] { runGuarded([this] { sbIncomeClick(); }); });
    connect(sbPrice2List, &QToolButton::clicked, this, [this] { runGuarded([this] { sbPrice2ListClick(); }); });
    connect(sbPrice2ListDel, &QToolButton::clicked, this, [this] { runGuarded([this] { sbPrice2ListDelClick(); }); });
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires on setText, so a price filled in by readArticle updates the button as
    // typing does.
    connect(edQuantity, &QLineEdit::textChanged, this, [this] { updateIncomeButton(); });
    connect(edIncomePrice, &QLineEdit::textChanged, this, [this] { updateIncomeButton(); });
}

// Puts the name in the item text and the row's ID in the item data, where selectedId and selectId
// look for it. The statement must therefore return an ID column as well as nameColumn.
void TFormGoods::fillList(QComboBox *combo, const QString &statement, const QString &nameColumn)
{
    combo->clear();
    m_command.setCommandText(statement);
    m_command.open(m_rows);
    for (; !m_rows.eof(); m_rows.next())
        combo->addItem(m_rows.field(nameColumn).asString(), m_rows.field(QStringLiteral("ID")).asInteger());
    m_rows.close();
    // QComboBox selects the first item added to an empty list. Clearing that makes the user
    // choose, and lets producerGiven tell "not chosen" from the first producer.
    combo->setCurrentIndex(-1);
}

void TFormGoods::loadLists()
{
    fillList(cbProducer, QStringLiteral("SELECT * FROM [Производители] ORDER BY NAMED;"), QStringLiteral("Named"));
    fillList(cbMakers, QStringLiteral("SELECT ID, NAMED FROM [Поставщики] ORDER BY NAMED;"), QStringLiteral("NAMED"));
}

int TFormGoods::selectedId(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    return index < 0 ? -1 : combo->itemData(index).toInt();
}

void TFormGoods::selectId(QComboBox *combo, int id)
{
    // findData gives -1 for an unknown id, and setting index -1 clears the selection, so an
    // earlier choice does not stay behind.
    combo->setCurrentIndex(combo->findData(id));
}

// The fields are loaded before the size is taken, and the size before the position, because
// centring uses the final rectangle.
int TFormGoods::showModal()
{
    FormShow();
    adjustSize();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    return UserPrompt::runDialog(this);
}

// Both price tag buttons start disabled, since a new article has no ID to put on the list.
// readArticle enables one of them for an existing article.
void TFormGoods::FormShow()
{
    dtIncomeDate->setDate(Clock::today());
    sbPrice2List->setEnabled(false);
    sbPrice2ListDel->setEnabled(false);
    if (goodsId > 0)
        readArticle();
}

// Runs three queries in turn: whether the article is on the price tag list, its own row, and its
// latest delivery. An article that is not found leaves the text fields as they were.
void TFormGoods::readArticle()
{
    const QString g = QString::number(goodsId);
    sbPrice2List->setEnabled(true);
    sbPrice2ListDel->setEnabled(false);
    m_command.setCommandText(PriceTagFindSql(goodsId));
    m_command.open(m_rows);
    // One row is enough to show that the tag is already on the list, so the buttons swap: adding
    // goes off and removing goes on.
    if (!m_rows.eof()) {
        sbPrice2List->setEnabled(false);
        sbPrice2ListDel->setEnabled(true);
    }
    m_rows.close();

    m_command.setCommandText(QStringLiteral("SELECT * FROM Товар WHERE ID = ") + g + u';');
    m_command.open(m_rows);
    if (!m_rows.eof()) {
        edNamed->setText(m_rows.field(QStringLiteral("Named")).asString());
        edN1->setText(m_rows.field(QStringLiteral("N1")).asString());
        edN2->setText(m_rows.field(QStringLiteral("N2")).asString());
        edN3->setText(m_rows.field(QStringLiteral("N3")).asString());
        edPrice->setText(plainNumber(m_rows.field(QStringLiteral("Price")).asMoney()));
        // An article without a producer leaves the list unselected, and producerGiven then asks
        // for one at the next save.
        const int producer = m_rows.field(QStringLiteral("id_producer")).asInteger();
        if (producer > 0)
            selectId(cbProducer, producer);
    }
    m_rows.close();
    // The sale price is only a first proposal for the delivery price. When the article has been
    // delivered before, the query below replaces it with the last price paid and also selects that
    // supplier.
    edIncomePrice->setText(edPrice->text());

    // The latest delivery; of two on one day, the one booked last.
    m_command.setCommandText(QStringLiteral("SELECT * FROM [Приход] WHERE id_goods = ") + g +
                             QStringLiteral(" ORDER BY [date] DESC, [id] DESC;"));
    m_command.open(m_rows);
    if (!m_rows.eof()) {
        edIncomePrice->setText(formatMoney(m_rows.field(QStringLiteral("price")).asMoney()));
        selectId(cbMakers, m_rows.field(QStringLiteral("id_maker")).asInteger());
    }
    m_rows.close();
}

// A name of blanks only counts as missing. The focus goes to the field so that the user can type
// at once; producerGiven works the same way.
bool TFormGoods::nameGiven()
{
    if (!edNamed->text().trimmed().isEmpty())
        return true;
    UserPrompt::information(QStringLiteral("Наименование товара не задано!"));
    edNamed->setFocus();
    return false;
}

bool TFormGoods::producerGiven()
{
    if (selectedId(cbProducer) >= 0)
        return true;
    UserPrompt::information(QStringLiteral("Производитель не задан!"));
    cbProducer->setFocus();
    return false;
}

// goodsId is read at each press. After a successful Insert it holds the new ID, so a second press
// updates that article and does not add another.
void TFormGoods::sbYesClick()
{
    if (goodsId > 0)
        Update();
    else
        Insert();
    // Posted after the save because Insert may change notifyCode, and this message has to carry
    // the new code.
    NotificationBus::post(notifyCode, categoryId);
    pauseWithEvents(1500);
    processPendingEvents();
}

// Checks the fields, writes the article and its category link in one transaction, then moves the
// card to change mode.
void TFormGoods::Insert()
{
    if (!nameGiven() || !producerGiven())
        return;
    // The price is checked before the transaction begins, so a refused price leaves nothing to
    // undo.
    const QString price = checkedPrice(edPrice->text(), QStringLiteral("Цена продажи")).toSqlText();
    int newId = 0;
    {
        // The article and its category row go in together: no article is left without a category.
        DbTransaction transaction(m_command.connection());
        m_command.setCommandText(
            QStringLiteral("INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price) VALUES (?, ") +
            QString::number(selectedId(cbProducer)) + QStringLiteral(", ?, ?, ?, ") + price + QStringLiteral(");"));
        // Parameters are bound by position: name, N1, N2, N3 must follow the order of the question
        // marks. The producer and the price stand in the text itself as numbers.
        for (const QLineEdit *e : {edNamed, edN1, edN2, edN3})
            m_command.addParameter(e->text());
        m_command.execute();
        // The key the database gave this row. Reading back "the article without a category row"
        // takes someone else's article when an orphan exists or another workstation saves at once.
        newId = int(m_command.lastInsertId());
        if (newId <= 0) {
            // A driver that cannot tell the key: the one article without a category row.
            m_command.setCommandText(
                QStringLiteral("SELECT ID FROM Товар WHERE ID not in (SELECT id_goods FROM Товар_категория_товара);"));
            m_command.open(m_rows);
            newId = m_rows.eof() ? 0 : m_rows.field(QStringLiteral("ID")).asInteger();
            m_rows.close();
        }
        if (newId > 0) {
            m_command.setCommandText(
                QStringLiteral("INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (") +
                QString::number(newId) + u',' + QString::number(categoryId) + QStringLiteral(");"));
            m_command.execute();
        }
        transaction.commit();
    }
    // The card changes mode only after the commit. If anything above throws, goodsId stays 0 and
    // the next press tries the insert again.
    if (newId > 0) {
        goodsId = newId;
        toChangeMode();
        // The list now has a row it did not have, so later saves and deliveries from this card
        // announce a changed list, whatever code the caller set.
        notifyCode = Notify::GoodsListChanged;
    }
    m_rows.close();
    processPendingEvents();
}

// Writes the card's fields to the row goodsId names. The four texts are bound in the same order as
// in Insert. The category link is not touched, so the article stays where it is filed.
void TFormGoods::Update()
{
    if (!nameGiven() || !producerGiven())
        return;
    const QString price = checkedPrice(edPrice->text(), QStringLiteral("Цена продажи")).toSqlText();
    m_command.setCommandText(QStringLiteral("UPDATE Товар SET Named = ?, id_producer = ") +
                             QString::number(selectedId(cbProducer)) +
                             QStringLiteral(", N1 = ?, N2 = ?, N3 = ?, Price = ") + price +
                             QStringLiteral(" WHERE ID = ") + QString::number(goodsId) + u';');
    for (const QLineEdit *e : {edNamed, edN1, edN2, edN3})
        m_command.addParameter(e->text());
    m_command.execute();
}

void TFormGoods::toChangeMode()
{
    setWindowTitle(baseCaption() + QStringLiteral(" - изменение товара"));
    sbYes->setText(QStringLiteral("Изменить"));
}

// Toggles between changing and adding. With article 42 open, the first press remembers 42 and sets
// goodsId to 0; the second brings 42 back. If the copy was saved in between, goodsId already holds
// the copy's ID, and that is what the next press remembers. A card opened for a new article has
// nothing to return to, so the button does nothing.
void TFormGoods::sbSwitchClick()
{
    if (goodsId > 0) {
        // The fields stay as they are: the next save adds a copy to this category.
        rememberedGoodsId = goodsId;
        goodsId = 0;
        setWindowTitle(baseCaption() + QStringLiteral(" - добавление товара"));
        sbYes->setText(QStringLiteral("Добавить"));
        notifyCode = Notify::GoodsListChanged;
        sbPrice2List->setEnabled(false);
    } else if (rememberedGoodsId > 0) {
        goodsId = rememberedGoodsId;
        toChangeMode();
        sbPrice2List->setEnabled(true);
    }
}

// Needs a quantity that is neither empty nor zero, and a price with a digit other than 0.
void TFormGoods::updateIncomeButton()
{
    const QString quantity = edQuantity->text();
    const QString price = edIncomePrice->text();
    // Any digit other than 0 will do, however many digits follow: an amount too large is refused
    // with its reason on the press, not by a button that stays grey.
    const QString digits = DigitsOnly(price);
    // Compares the zeros with all digits. "0,00" has 3 zeros in 3 digits, so the button stays off;
    // "10,50" has 2 in 4, so it goes on. An empty price gives 0 in 0 and stays off too.
    sbIncome->setEnabled(!quantity.isEmpty() && CleanInteger(quantity) != QLatin1String("0") &&
                         digits.count(u'0') < digits.size());
}

// Books a delivery: inserts the income row, then raises the article's counters by the same
// quantity. It needs a stored article, because both statements refer to goodsId.
void TFormGoods::sbIncomeClick()
{
    if (goodsId <= 0)
        return; // a new article is saved first
    const QString g = QString::number(goodsId);
    // With no supplier selected this is "-1", and that value is written to id_maker.
    const QString supplier = QString::number(selectedId(cbMakers));
    const int quantity = CleanInteger(edQuantity->text()).toInt();
    const QString q = QString::number(quantity);
    const QString price = checkedPrice(edIncomePrice->text(), QStringLiteral("Цена (прихода)")).toSqlText();
    {
        // The delivery and the counters it raises go in together or not at all.
        DbTransaction transaction(m_command.connection());
        m_command.setCommandText(
            QStringLiteral("INSERT INTO Приход ([id_goods], [quantity], [price], [date], [id_maker])  VALUES ( ") + g +
            u',' + q + u',' + price + u',' + SqlDate(dtIncomeDate->date()) + u',' + supplier + QStringLiteral(");"));
        m_command.execute();
        // The amounts are added inside the database and not computed from values read earlier, so
        // bookings from other workstations are kept. With [in] at 20 and [remainder] at 8, a
        // delivery of 5 gives 25 and 13.
        m_command.setCommandText(QStringLiteral("UPDATE Товар SET  [in] = [in] + ") + q +
                                 QStringLiteral(" ,[remainder] = [remainder] + ") + q + QStringLiteral(" WHERE ID =") +
                                 g + DeliveryGuardSql(quantity) + u';');
        // The guard is part of the WHERE clause, so a refused delivery shows as zero changed rows
        // and not as a database error. Throwing leaves the block before commit(), and the user
        // gets the reason from DeliveryRefusal.
        if (m_command.execute() == 0)
            throw TarvinError(DeliveryRefusal(m_command, m_rows, goodsId, quantity)); // the income row goes too
        transaction.commit();
    }
    // Reached only after the commit, so windows that read again on the messages below find both
    // the income row and the new counters.
    pauseWithEvents(1500);
    NotificationBus::post(notifyCode, categoryId);
    // The code the card was given reaches the goods lists only; the income lists list on this.
    NotificationBus::post(Notify::IncomeAdded, 0);
    pauseWithEvents(1500);
    processPendingEvents();
}

// Has three outcomes. NotRun changes nothing. AlreadyThere still swaps the buttons, because the
// tag is on the list, perhaps put there since the card was opened, but it sends no message.
// Otherwise the tag has just been added and the goods lists are told.
void TFormGoods::sbPrice2ListClick()
{
    const PriceTagPut put = PutOnPriceTagList(m_command, m_rows, goodsId);
    if (put == PriceTagPut::NotRun)
        return;
    sbPrice2List->setEnabled(false);
    sbPrice2ListDel->setEnabled(true);
    if (put == PriceTagPut::AlreadyThere) {
        UserPrompt::information(QStringLiteral("Уже в списке!"));
        return;
    }
    pauseWithEvents(1500);
    processPendingEvents();
    NotificationBus::post(Notify::GoodsListChanged, 1);
}

void TFormGoods::sbPrice2ListDelClick()
{
    // An empty statement means there is nothing to remove, and the buttons keep their state.
    const QString sql = PriceTagRemoveSql(goodsId);
    if (sql.isEmpty())
        return;
    try {
        m_command.setCommandText(sql);
        m_command.execute();
    } catch (const std::exception &) {
        // When the removal fails, the tag is treated as still on the list: removing stays
        // available for another try. The error ends here, and no message is posted.
        sbPrice2List->setEnabled(false);
        sbPrice2ListDel->setEnabled(true);
        return;
    }
    // The buttons swap only after execute() has returned, so they follow what the database
    // accepted.
    sbPrice2List->setEnabled(true);
    sbPrice2ListDel->setEnabled(false);
    pauseWithEvents(1500);
    processPendingEvents();
    NotificationBus::post(Notify::GoodsListChanged, 1);
}
