// The income dialog on its own: what it books and changes, what it refuses, and that the counters
// of the article always follow its incomes.
#include "controls/combo_box_ado.h"
#include "controls/data_module.h"
#include "controls/list_box_ado.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"
#include "goods_fixture.h"
#include "movements/income_dialog.h"
#include "scripted_prompt.h"
#include "test_database.h"
#include "test_env.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace GoodsFixture;

namespace {

// Stands in for the main window: keeps every notification posted to it, in order.
class NotificationRecorder : public QObject
{
public:
    // Pairs of notification code and argument in the order of delivery. The tests compare the
    // whole list, so a notification too many fails them just as a missing one does.
    QList<QPair<int, int>> received;

protected:
    bool event(QEvent *e) override
    {
        // The type is checked before the cast below, since an event carries no other sign of its
        // class. Returning true marks the notification as handled; timers, deferred deletes and
        // the like must still reach QObject::event().
        if (e->type() == BroadcastEvent::EventType) {
            const auto *b = static_cast<BroadcastEvent *>(e);
            received.append({b->code, b->argument});
            return true;
        }
        return QObject::event(e);
    }
};

// The fixture's incomes: both of Bravo filter, which has in 10 (their sum), out 7, remainder 3.
constexpr int FirstIncome = 1;  // 5 at 200,00 on 10.01.2024 from Автодеталь
// Several tests write these two IDs as literals in their SQL (WHERE ID = 1, WHERE ID = 2), so
// renumbering the fixture means changing those queries too.
constexpr int SecondIncome = 2; // 5 at 210,00 on 15.02.2024 from Запчасть-М

} // namespace

// Drives the real dialog against a real database. A test calls open(), creates a ScriptedPrompt to
// collect the messages, builds the dialog with dialogFor(), fills it and presses a button. It then
// checks the result by reading the tables itself, not by asking the dialog. open() has to come
// before dialogFor(), because LoadIncome() shows rows that open() has put there. Tests with an
// engine column repeat the same checks on every engine listed.
class TestIncomeDialog : public QObject
{
    Q_OBJECT
    NotificationRecorder m_main;
    // Connection string of the database of the running test row. open() sets it and the query
    // helpers read through it, so they mean something only after open().
    QString m_cs;

    // Creates the database, fills it with the fixture, and only then makes it the session's. The
    // expected numbers in the tests count from this state: Bravo with in 10, out 7, remainder 3.
    void open(const QString &engine)
    {
        m_cs = TestDatabase::create(engine);
        TestDatabase::exec(m_cs, GoodsFixture::statements());
        // String and connection are set together so that both lead to the same database; cleanup()
        // drops both again.
        SessionState.ConnectionString = m_cs;
        SessionState.CurrentConnection = sessionConnection(m_cs);
    }
    QVariant value(const QString &query) const { return TestDatabase::scalar(m_cs, query); }
    // QVariant::toInt() turns NULL into 0. A test that has to tell the two apart takes value() and
    // asks isNull(), as supplierAndOrderNumber() does for the supplier.
    int number(const QString &query) const { return value(query).toInt(); }
    // The column is put into the text because SQL takes no parameter for a name. The brackets are
    // needed: in is a reserved word.
    int counter(const char *column, int goods) const
    {
        return number(QStringLiteral("SELECT [%1] FROM [Товар] WHERE ID = %2").arg(QLatin1String(column)).arg(goods));
    }
    // Adds up the rows afresh, independently of the stored counter. For an article without incomes
    // SUM gives NULL, which number() turns into 0, the right sum.
    int incomeSum(int goods) const
    {
        return number(QStringLiteral("SELECT SUM(quantity) FROM [Приход] WHERE id_goods = %1").arg(goods));
    }
    // What the article's counters must be after any income: in the sum of its incomes, remainder in - out.
    void verifyCountersFollowTheIncomes(int goods) const
    {
        // A failing QCOMPARE returns from this helper only. The failure is recorded, but the
        // calling test goes on with its next line.
        QCOMPARE(counter("in", goods), incomeSum(goods));
        // For example, after a delivery of 5 for Bravo: in 15, out 7, so remainder must be 8.
        QCOMPARE(counter("remainder", goods), counter("in", goods) - counter("out", goods));
    }
    // The whole of [Приход] and the counters, to see that nothing changed.
    QStringList snapshot() const
    {
        QStringList rows;
        DbCommand c(m_cs);
        DbRecordSet r;
        // The fixed order by ID lets two snapshots be compared line by line. Money and date are
        // written in forms that do not follow the display locale, so a difference means that the
        // data changed.
        c.setCommandText(QStringLiteral("SELECT ID, id_goods, quantity, price, [date], id_maker, ord FROM [Приход] "
                                        "ORDER BY ID"));
        c.open(r);
        for (; !r.eof(); r.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                        .arg(r.field(0).asString(), r.field(1).asString(), r.field(2).asString(),
                             r.field(3).asMoney().toSqlText(), r.field(4).asDate().toString(Qt::ISODate),
                             r.field(5).asString(), r.field(6).asString());
        // The same command and record set serve the second query. The word goods at the start of
        // these lines shows in a failed comparison which table differs.
        c.setCommandText(QStringLiteral("SELECT ID, [in], [out], remainder FROM [Товар] ORDER BY ID"));
        c.open(r);
        for (; !r.eof(); r.next())
            rows << QStringLiteral("goods %1: %2 %3 %4")
                        .arg(r.field(0).asString(), r.field(1).asString(), r.field(2).asString(),
                             r.field(3).asString());
        return rows;
    }
    // The dialog as the income list prepares it: for a new income (0) or a change.
    static std::unique_ptr<TFormIncome> dialogFor(int incomeId)
    {
        // The caller owns the dialog, and it goes with the test's scope even when a check returns
        // early.
        auto d = std::make_unique<TFormIncome>();
        d->LoadIncome(incomeId);
        // The buttons are set after LoadIncome(), since a change of the fields re-evaluates the
        // mode's own button. "Добавить" is therefore enabled at first even with empty fields,
        // until the first edit runs the input check.
        d->sbAdd->setEnabled(true);
        d->sbUpd->setEnabled(incomeId > 0);
        return d;
    }
    static void fill(TFormIncome *d, int goods, const QString &quantity, const QString &price)
    {
        // 0 leaves the selection alone: a change has its article fixed, and addNeedsAnArticle()
        // wants none chosen.
        if (goods > 0)
            d->lbGoods->setItemIndex(d->lbGoods->IndexOfID(goods));
        // setText() with a new text emits textChanged just as typing does, so the input check runs
        // and the mode's button follows.
        d->edQuantity->setText(quantity);
        d->edPr->setText(price);
    }
    // Runs the event loop by hand, because a test function has none running. It matters most where
    // received must stay empty: a notification still in the queue would otherwise go unseen. The
    // repeated rounds also reach events that were posted while handling the earlier ones.
    static void flush()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        // From here on the recorder takes the main window's place for all tests. It is a plain
        // pointer to a member, so cleanupTestCase() clears it before this object goes.
        MainWindowHandle = &m_main;
    }
    // QtTest calls this before every data row, so a row of an engine that is not available is
    // skipped before its test function starts, and no notification of the row before is counted.
    void init()
    {
        SKIP_ROWS_OF_UNAVAILABLE_ENGINES();
        m_main.received.clear();
    }
    // Runs after a failed test too, so whatever a test left changed is put back here and not only
    // at the end of its own body.
    void cleanup()
    {
        // The listeners hold a reference to a local list of their test. One left in place would
        // write to a list that no longer exists.
        DbTrace::setListener({});
        // thePriceSurvivesAChange() switches the locale, while the other tests type prices such as
        // "12,50" and need the comma as the decimal sign.
        setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia));
        SessionState.CurrentConnection.reset();
        SessionState.ConnectionString.clear();
    }
    void cleanupTestCase() { MainWindowHandle = nullptr; }

    void createdEmptyWithBothLists_data() { TestDatabase::addEngineRows(); }
    void createdEmptyWithBothLists()
    {
        QFETCH(QString, engine);
        open(engine);
        const auto d = dialogFor(0);
        QCOMPARE(d->gbIncome->title(), QStringLiteral("Оформить Приход"));
        QCOMPARE(d->lbGoods->count(), 5);
        QCOMPARE(d->lbGoods->item(0)->text(), QStringLiteral("Alpha filter"));
        // No article is preselected, so that one must be chosen deliberately; addNeedsAnArticle()
        // shows what happens otherwise.
        QCOMPARE(d->lbGoods->ItemIndex(), -1);
        QCOMPARE(d->cbMakers->count(), 2);
        QCOMPARE(d->cbMakers->currentIndex(), -1);
        for (QLineEdit *e : {d->edQuantity, d->edPr, d->edOrd})
            QVERIFY(e->text().isEmpty());
        // The expected date comes from Clock, not from QDate::currentDate(), so the test and the
        // dialog are measured by one clock.
        QCOMPARE(d->dtIncomeDate->date(), Clock::today());
        QVERIFY(d->lbGoods->isEnabled());
    }

    // A recorded income shows its values, the price in the money format, its article fixed.
    void loadShowsTheIncome_data() { TestDatabase::addEngineRows(); }
    void loadShowsTheIncome()
    {
        QFETCH(QString, engine);
        open(engine);
        // Gives the order number a value of its own, so that an empty or default field cannot pass
        // for a loaded one.
        TestDatabase::exec(m_cs, {"UPDATE [Приход] SET ord = 41 WHERE ID = 2"});
        // The second income is used because its price, date and supplier differ from the first
        // one's. Showing the wrong row would be noticed.
        const auto d = dialogFor(SecondIncome);
        QCOMPARE(d->edQuantity->text(), QStringLiteral("5"));
        // Compared with formatMoney() and not with a literal, so the check follows the money
        // format of the locale.
        QCOMPARE(d->edPr->text(), formatMoney(Money::fromWhole(210)));
        QCOMPARE(d->dtIncomeDate->date(), QDate(2024, 2, 15));
        QCOMPARE(d->edOrd->text(), QStringLiteral("41"));
        // QCOMPARE wants both sides of the same type, hence the int() around the fixture's
        // constants.
        QCOMPARE(d->cbMakers->SelectedID(), int(ZapchastM));
        QCOMPARE(d->lbGoods->SelectedID(), int(Bravo));
        // List and search field are both locked, because a change never moves an income to another
        // article.
        QVERIFY(!d->lbGoods->isEnabled());
        QVERIFY(!d->edGoodsSearch->isEnabled());
        QCOMPARE(d->loadedQuantity(), 5);
        QCOMPARE(d->loadedGoodsId(), int(Bravo));
    }

    // Whatever is booked or changed, in stays the sum of the incomes and remainder in - out.
    void addAndChangeKeepTheCounters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("income"); // 0: a new one of Bravo filter
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("remainder");
        for (const QString &e : TestDatabase::engines()) {
            const QDate day(2024, 3, 1);
            // 10 + 5 = 15 in, and 15 - 7 = 8 remain.
            QTest::newRow(qPrintable(e + " a delivery of 5")) << e << 0 << "5" << day << 15 << 8;
            // A return is an income with a negative quantity: 10 - 3 = 7 in, 7 - 7 = 0 remain.
            // This is the largest return the stock allows; belowTheStockOnHandIsRefused() tries
            // one more.
            QTest::newRow(qPrintable(e + " a return of 3")) << e << 0 << "-3" << day << 7 << 0;
            // Only the difference counts: 8 - 5 = 3, so in goes from 10 to 13 and the remainder
            // from 3 to 6. Of the other edge, 5 down to 2 takes away exactly the 3 on hand.
            QTest::newRow(qPrintable(e + " a change from 5 to 8")) << e << FirstIncome << "8" << day << 13 << 6;
            QTest::newRow(qPrintable(e + " a change down to the stock on hand"))
                << e << FirstIncome << "2" << day << 7 << 0;
            // The quantity stays 5, so the difference is 0 and the counters keep 10 and 3 although
            // the row is written.
            QTest::newRow(qPrintable(e + " a change of the date alone"))
                << e << FirstIncome << "5" << QDate(2024, 1, 20) << 10 << 3;
        }
    }
    void addAndChangeKeepTheCounters()
    {
        QFETCH(QString, engine);
        QFETCH(int, income);
        QFETCH(QString, quantity);
        QFETCH(QDate, date);
        QFETCH(int, in);
        QFETCH(int, remainder);
        open(engine);
        ScriptedPrompt prompt;
        const auto d = dialogFor(income);
        fill(d.get(), income > 0 ? 0 : Bravo, quantity, QStringLiteral("12,50"));
        d->dtIncomeDate->setDate(date);
        QPushButton *press = income > 0 ? d->sbUpd : d->sbAdd;
        // click() does nothing on a disabled button. Without this check a wrongly disabled one
        // would show up only as wrong counters further down.
        QVERIFY(press->isEnabled());
        press->click();
        flush();
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(counter("in", Bravo), in);
        QCOMPARE(counter("remainder", Bravo), remainder);
        verifyCountersFollowTheIncomes(Bravo);
        // An add does not hand its ID to the test, so the new row is taken to be the one with the
        // highest ID.
        const int changed = income > 0 ? income : number("SELECT MAX(ID) FROM [Приход]");
        QCOMPARE(value(QStringLiteral("SELECT [date] FROM [Приход] WHERE ID = %1").arg(changed)).toDate(), date);
        // Money counts in ten-thousandths: 12,50 is 12.5 * 10000 = 125000 units.
        QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT price FROM [Приход] WHERE ID = %1").arg(changed))),
                 Money::fromUnits(125000));
        // Posted once the write is committed; a change closes the dialog, an add leaves it open.
        const QList<QPair<int, int>> expected{income > 0 ? qMakePair(1335, income) : qMakePair(1334, 0)};
        // Exactly one notification: 1335 with the ID of the changed income, or 1334 with 0 for a
        // new one.
        QCOMPARE(m_main.received, expected);
        QCOMPARE(d->result(), income > 0 ? int(QDialog::Accepted) : 0);
    }

    // The supplier and the order number as they are written.
    void supplierAndOrderNumber_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("income");
        QTest::addColumn<int>("supplier"); // -1: none chosen
        QTest::addColumn<QString>("ord");
        // An invalid QVariant stands for NULL in the table, which an int column could not express.
        QTest::addColumn<QVariant>("storedMaker");
        QTest::addColumn<int>("storedOrd");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " new, from a supplier"))
                << e << 0 << int(ZapchastM) << "17" << QVariant(int(ZapchastM)) << 17;
            // Without a supplier a new income stores NULL, whereas the change in the next row
            // stores -1. Code that reads id_maker meets both.
            QTest::newRow(qPrintable(e + " new, no supplier, no number")) << e << 0 << -1 << "" << QVariant() << 0;
            // The blanks round the 3 must not matter: " 3 " is stored as 3.
            QTest::newRow(qPrintable(e + " changed, no supplier"))
                << e << FirstIncome << -1 << " 3 " << QVariant(-1) << 3;
        }
    }
    void supplierAndOrderNumber()
    {
        QFETCH(QString, engine);
        QFETCH(int, income);
        QFETCH(int, supplier);
        QFETCH(QString, ord);
        QFETCH(QVariant, storedMaker);
        QFETCH(int, storedOrd);
        open(engine);
        ScriptedPrompt prompt;
        const auto d = dialogFor(income);
        // The price is given with the currency sign, which has to be accepted as part of a typed
        // amount.
        fill(d.get(), income > 0 ? 0 : Alpha, QStringLiteral("4"), QStringLiteral("99,90 ₽"));
        // In a change the loaded supplier is already selected, so with -1 this line has to take
        // the choice away for the row to test anything.
        d->cbMakers->setCurrentIndex(d->cbMakers->IndexOfID(supplier));
        d->edOrd->setText(ord);
        (income > 0 ? d->sbUpd : d->sbAdd)->click();
        QCOMPARE(prompt.texts(), QStringList());
        const int changed = income > 0 ? income : number("SELECT MAX(ID) FROM [Приход]");
        const QVariant maker = value(QStringLiteral("SELECT id_maker FROM [Приход] WHERE ID = %1").arg(changed));
        // NULL is compared first, because toInt() would make 0 of it and hide the difference.
        QCOMPARE(maker.isNull(), storedMaker.isNull());
        if (!storedMaker.isNull())
            QCOMPARE(maker.toInt(), storedMaker.toInt());
        QCOMPARE(number(QStringLiteral("SELECT ord FROM [Приход] WHERE ID = %1").arg(changed)), storedOrd);
    }

    // Input that is no quantity, price or order number is refused with what to type; nothing is written.
    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("income");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("ord");
        QTest::addColumn<QString>("message"); // its beginning
        // Compared letter by letter with what the dialog shows, the line break included, so it has
        // to change together with the dialog's text.
        const QString check = QStringLiteral("Некорректо заданы параметры\r\n");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " empty quantity")) << e << 0 << ""
                                                             << "12,50"
                                                             << "" << check + "Количество";
            QTest::newRow(qPrintable(e + " quantity 0")) << e << 0 << "0"
                                                         << "12,50"
                                                         << "" << check + "Количество";
            QTest::newRow(qPrintable(e + " letters for the quantity")) << e << FirstIncome << "пять"
                                                                       << "12,50"
                                                                       << "" << check + "Количество";
            // A quantity is a whole number; "1,5" is refused, not cut down to 1.
            QTest::newRow(qPrintable(e + " a fraction")) << e << 0 << "1,5"
                                                         << "12,50"
                                                         << "" << check + "Количество";
            QTest::newRow(qPrintable(e + " letters for the price")) << e << 0 << "5"
                                                                    << "дёшево"
                                                                    << "" << check + "Цена";
            // A price of zero is refused with the same message as a price that is no number.
            QTest::newRow(qPrintable(e + " price 0,00")) << e << FirstIncome << "5"
                                                         << "0,00"
                                                         << "" << check + "Цена";
            // The point is not taken for a decimal sign here. The empty message means that only
            // the name of the price field is looked for in the text, not an exact beginning.
            QTest::newRow(qPrintable(e + " a point for the comma")) << e << 0 << "5"
                                                                    << "12.50"
                                                                    << ""
                                                                    << "";
            // Too many decimals are refused rather than rounded, and the message repeats what was
            // typed.
            QTest::newRow(qPrintable(e + " three decimals")) << e << 0 << "5"
                                                             << "12,345"
                                                             << ""
                                                             << "Цена (прихода) задана неверно: \"12,345\". После "
                                                                "запятой — не больше двух цифр (копейки)";
            // The message is the one about decimals, not the one for a zero price: 0,001 is judged
            // by how it is written.
            QTest::newRow(qPrintable(e + " a tenth of a kopeck in a change"))
                << e << FirstIncome << "5"
                << "0,001"
                << ""
                << "Цена (прихода) задана неверно: \"0,001\". После запятой — не больше двух цифр (копейки)";
            QTest::newRow(qPrintable(e + " letters for the order number")) << e << FirstIncome << "5"
                                                                           << "12,50"
                                                                           << "б/н"
                                                                           << "Порядковый номер";
        }
    }
    void badInputIsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, income);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, ord);
        QFETCH(QString, message);
        open(engine);
        // Taken before the dialog exists, so that anything written by loading it would be noticed
        // as well.
        const QStringList before = snapshot();
        ScriptedPrompt prompt;
        const auto d = dialogFor(income);
        fill(d.get(), income > 0 ? 0 : Bravo, quantity, price);
        d->edOrd->setText(ord);
        // The handlers are called directly. For input such as quantity 0 the input check has
        // disabled the mode's button, and click() on it would never reach the refusal tested here.
        runGuarded([&] { income > 0 ? d->sbUpdClick() : d->sbAddClick(); });
        flush();
        // One message only: the first refusal ends the command, and no second one follows it.
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY2(prompt.shown[0].text.startsWith(message), qPrintable(prompt.shown[0].text));
        // startsWith() is true for any text when message is empty, so for that row this line does
        // the actual checking.
        QVERIFY(prompt.shown[0].text.contains(message.isEmpty() ? QStringLiteral("Цена (прихода)") : message));
        QCOMPARE(snapshot(), before);
        QVERIFY(m_main.received.isEmpty());
        // Nothing typed is lost.
        QCOMPARE(d->edQuantity->text(), quantity);
        QCOMPARE(d->edPr->text(), price);
    }

    void addNeedsAnArticle_data() { TestDatabase::addEngineRows(); }
    void addNeedsAnArticle()
    {
        QFETCH(QString, engine);
        open(engine);
        const QStringList before = snapshot();
        ScriptedPrompt prompt;
        const auto d = dialogFor(0);
        // Quantity and price are valid, so the missing article is the only reason left for a
        // refusal.
        fill(d.get(), 0, QStringLiteral("5"), QStringLiteral("12,50"));
        d->sbAdd->click();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Выберите товар в списке")});
        QCOMPARE(snapshot(), before);
    }

    // in - out never goes below zero: a change or a return beyond the stock on hand is refused
    // with how far it may go, and nothing of it is written.
    void belowTheStockOnHandIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("income");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        for (const QString &e : TestDatabase::engines()) {
            // Bravo has 3 on hand. Going from 5 to 1 takes away 4, which would leave -1; the
            // lowest quantity possible is 5 - 3 = 2, the number the message names.
            // addAndChangeKeepTheCounters() shows that 2 itself is accepted.
            QTest::newRow(qPrintable(e + " a change from 5 to 1 with 3 on hand"))
                << e << FirstIncome << "1"
                << "Приход не изменён: на складе 3 шт., и уменьшение прихода на 4 шт. сделало бы остаток меньше "
                   "нуля. Количество этого прихода можно уменьшить не ниже 2 шт.";
            // One more than the return of 3 that is accepted, so the two tests hold the limit from
            // both sides.
            QTest::newRow(qPrintable(e + " a return of 4 with 3 on hand"))
                << e << 0 << "-4"
                << "Приход не оформлен: на складе 3 шт., возврат 4 шт. сделал бы остаток меньше нуля.";
        }
    }
    void belowTheStockOnHandIsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, income);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        open(engine);
        const QStringList before = snapshot();
        ScriptedPrompt prompt;
        const auto d = dialogFor(income);
        fill(d.get(), income > 0 ? 0 : Bravo, quantity, QStringLiteral("200"));
        (income > 0 ? d->sbUpd : d->sbAdd)->click();
        flush();
        // The whole text is compared, because its numbers are worked out from the stock and the
        // loaded quantity.
        QCOMPARE(prompt.errors(), QStringList{message});
        QCOMPARE(snapshot(), before);
        QVERIFY(m_main.received.isEmpty());
        QCOMPARE(d->result(), 0); // the dialog stays open
    }

    // A failure after the income row was written takes that row back with it.
    void aFailureAtTheCountersLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("income");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " a delivery")) << e << 0;
            QTest::newRow(qPrintable(e + " a change")) << e << FirstIncome;
        }
    }
    void aFailureAtTheCountersLeavesNoTrace()
    {
        QFETCH(QString, engine);
        QFETCH(int, income);
        open(engine);
        const QStringList before = snapshot();
        ScriptedPrompt prompt;
        const auto d = dialogFor(income);
        fill(d.get(), income > 0 ? 0 : Bravo, QStringLiteral("7"), QStringLiteral("12,50"));
        QStringList ran;
        // An exception thrown from the listener comes out of the dialog's own database call, just
        // like a lost connection, so a failure can be placed at one chosen statement.
        DbTrace::setListener([&ran](const QString &sql) {
            ran << sql;
            // Picks out the update of the counters by its beginning, so the statements before it,
            // among them the one for the income row, go through. Rewording that update in the
            // dialog means changing this text too.
            if (sql.startsWith(QStringLiteral("UPDATE [Товар] SET [in]")))
                throw DbError(QStringLiteral("Сбой связи с базой данных."), QStringLiteral("connection lost"), sql);
        });
        (income > 0 ? d->sbUpd : d->sbAdd)->click();
        // Removed before the test goes on, or the second press below would fail in the same way.
        DbTrace::setListener({});
        flush();
        // Makes sure that the failure came late enough. If nothing on [Приход] had run before it,
        // an unchanged snapshot would say nothing about taking the row back.
        QVERIFY2(ran.size() >= 2 && ran.first().contains(QStringLiteral("[Приход]")), qPrintable(ran.join(u'\n')));
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(prompt.errors().at(0).startsWith(QStringLiteral("Сбой связи с базой данных.")));
        QCOMPARE(snapshot(), before);
        QVERIFY(m_main.received.isEmpty());
        // The connection is usable again: the next press books.
        d->sbAdd->setEnabled(true);
        // The fields still hold the 7 typed before the failure, so the press repeats the same
        // command.
        if (income > 0)
            d->sbUpd->click();
        else
            d->sbAdd->click();
        verifyCountersFollowTheIncomes(Bravo);
        // A delivery gives 10 + 7 = 17, a change 10 + (7 - 5) = 12. Had the failed attempt left a
        // trace, the sum would be higher.
        QCOMPARE(counter("in", Bravo), income > 0 ? 12 : 17);
    }

    // The price is shown as the locale writes money and read back the same: a change that does not
    // touch it keeps it.
    void thePriceSurvivesAChange_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QLocale>("locale");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " Russian")) << e << QLocale(QLocale::Russian, QLocale::Russia);
            QTest::newRow(qPrintable(e + " English")) << e << QLocale(QLocale::English, QLocale::UnitedStates);
            QTest::newRow(qPrintable(e + " German")) << e << QLocale(QLocale::German, QLocale::Germany);
        }
    }
    void thePriceSurvivesAChange()
    {
        QFETCH(QString, engine);
        QFETCH(QLocale, locale);
        open(engine);
        // Set before the dialogs are built, so that the price is both shown and read back in this
        // locale.
        setAppLocaleOverride(locale);
        // 1234.50 is large enough for a thousands separator. English and German use point and
        // comma the opposite way round, so a mix-up of the two would change the amount.
        TestDatabase::exec(m_cs, {"UPDATE [Приход] SET price = 12.50 WHERE ID = 1",
                                  "UPDATE [Приход] SET price = 1234.50 WHERE ID = 2"});
        ScriptedPrompt prompt;
        for (int income : {FirstIncome, SecondIncome}) {
            const auto d = dialogFor(income);
            d->edOrd->setText(QStringLiteral("9")); // a change of something else
            d->sbUpd->click();
        }
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(Money::fromVariant(value("SELECT price FROM [Приход] WHERE ID = 1")), Money::fromUnits(125000));
        QCOMPARE(Money::fromVariant(value("SELECT price FROM [Приход] WHERE ID = 2")), Money::fromUnits(12345000));
        verifyCountersFollowTheIncomes(Bravo);
    }

    // A price of finer than kopecks, stored before such prices were refused, is shown rounded; a
    // change of something else keeps it as stored, and a price typed anew is read as typed.
    void aFinerStoredPriceSurvivesAChangeOfTheOrderNumber_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed"); // empty: the price field left as shown
        QTest::addColumn<qint64>("stored");
        for (const QString &e : TestDatabase::engines()) {
            // 12.345 is stored as 123450 units and shown as 12,35. Left alone it must stay 123450;
            // typed anew, the same 12,35 must be stored as 123500.
            QTest::newRow(qPrintable(e + " left as shown")) << e << QString() << qint64(123450);
            QTest::newRow(qPrintable(e + " typed anew")) << e << QStringLiteral("12,35") << qint64(123500);
        }
    }
    void aFinerStoredPriceSurvivesAChangeOfTheOrderNumber()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        open(engine);
        TestDatabase::exec(m_cs, {"UPDATE [Приход] SET price = 12.345 WHERE ID = 1"});
        ScriptedPrompt prompt;
        const auto d = dialogFor(FirstIncome);
        // The field shows the rounded amount, so saving simply what it shows would turn 12.345
        // into 12.35.
        QCOMPARE(d->edPr->text(), formatMoney(Money::fromUnits(123500)));
        if (!typed.isEmpty())
            d->edPr->setText(typed);
        d->edOrd->setText(QStringLiteral("9"));
        d->sbUpd->click();
        QCOMPARE(prompt.texts(), QStringList());
        // Proves that the change was written at all; without it an untouched price would prove
        // nothing.
        QCOMPARE(number("SELECT ord FROM [Приход] WHERE ID = 1"), 9);
        QCOMPARE(Money::fromVariant(value("SELECT price FROM [Приход] WHERE ID = 1")), Money::fromUnits(stored));
    }

    // A change corrects the counters of the income's own article and never moves the income.
    void aChangeKeepsTheArticle_data() { TestDatabase::addEngineRows(); }
    void aChangeKeepsTheArticle()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        const auto d = dialogFor(FirstIncome);
        // The list is disabled for the user, but code can still move its selection. The dialog
        // must go by the article of the loaded income and not by what the list shows.
        d->lbGoods->setItemIndex(d->lbGoods->IndexOfID(Alpha));
        d->edQuantity->setText(QStringLiteral("6"));
        QStringList ran;
        DbTrace::setListener([&ran](const QString &sql) { ran << sql; });
        d->sbUpd->click();
        // Ends the trace before the test's own queries, so that ran holds only what the press
        // executed.
        DbTrace::setListener({});
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(number("SELECT id_goods FROM [Приход] WHERE ID = 1"), int(Bravo));
        // 5 becomes 6, so Bravo goes from 10 to 11, while Alpha, the article selected in the list,
        // keeps its 7.
        QCOMPARE(counter("in", Bravo), 11);
        QCOMPARE(counter("in", Alpha), 7);
        // The table alone would not show an update that writes the same article back, so the
        // statements themselves are searched.
        for (const QString &sql : ran)
            QVERIFY2(!sql.contains(QStringLiteral("id_goods=")), qPrintable(sql));
    }

    // "Добавить" in a dialog opened for a change books a copy; the dialog adds from then on.
    void addInAChangeDialogBooksACopy_data() { TestDatabase::addEngineRows(); }
    void addInAChangeDialogBooksACopy()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        const auto d = dialogFor(FirstIncome);
        d->sbAdd->click();
        QCOMPARE(prompt.texts(), QStringList());
        // Two rows with these values: the income that was opened and its copy.
        QCOMPARE(number("SELECT COUNT(*) FROM [Приход] WHERE id_goods = 1 AND quantity = 5 AND id_maker = 1"), 2);
        verifyCountersFollowTheIncomes(Bravo);
        // The blank at the end belongs to the title.
        QCOMPARE(d->windowTitle(), QStringLiteral("Оформление прихода товара - Добавление "));
        QVERIFY(d->lbGoods->isEnabled());
        QVERIFY(!d->sbUpd->isEnabled());
        // Typing runs the input check again. It must now work on "Добавить" only and not bring the
        // change button back.
        d->edQuantity->setText(QStringLiteral("3"));
        QVERIFY(!d->sbUpd->isEnabled());
        QVERIFY(d->sbAdd->isEnabled());
        // Another article may be chosen now; the recorded income stays as it was.
        d->lbGoods->setItemIndex(d->lbGoods->IndexOfID(Delta));
        d->sbAdd->click();
        // Delta had nothing in before, so the 3 come from this press alone.
        QCOMPARE(counter("in", Delta), 3);
        QCOMPARE(number("SELECT quantity FROM [Приход] WHERE ID = 1"), 5);
        // Both presses report an add, and no 1335 appears, although the dialog was opened for a
        // change.
        QCOMPARE(m_main.received, (QList<QPair<int, int>>{{1334, 0}, {1334, 0}}));
    }

    // Two workstations change one income: each corrects from what the other committed.
    void twoChangesOfOneIncomeDoNotDrift_data() { TestDatabase::addEngineRows(); }
    void twoChangesOfOneIncomeDoNotDrift()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        // Both dialogs are loaded before either writes, so each holds the quantity 5.
        const auto first = dialogFor(FirstIncome);
        const auto second = dialogFor(FirstIncome);
        second->edQuantity->setText(QStringLiteral("8"));
        second->sbUpd->click();
        first->edQuantity->setText(QStringLiteral("6"));
        // The table holds 8 by now, so the correction must be 6 - 8 = -2, from 13 to 11. Reckoned
        // from the 5 loaded here it would be +1, giving 14 while the incomes add up to 6 + 5 = 11.
        first->sbUpd->click();
        QCOMPARE(prompt.texts(), QStringList());
        QCOMPARE(number("SELECT quantity FROM [Приход] WHERE ID = 1"), 6);
        QCOMPARE(counter("in", Bravo), 11);
        verifyCountersFollowTheIncomes(Bravo);
    }

    // The buttons follow the input check as the user types; only the mode's own button.
    void theModeButtonFollowsTheInput_data()
    {
        QTest::addColumn<int>("income");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("enabled");
        for (int income : {0, FirstIncome}) {
            const QByteArray mode = income > 0 ? "change: " : "add: ";
            QTest::newRow(mode + "5 at 12,50") << income << "5"
                                               << "12,50" << true;
            // A negative quantity counts as valid input; whether the stock allows the return is
            // decided only when the button is pressed.
            QTest::newRow(mode + "a return") << income << "-2"
                                             << "12,50" << true;
            QTest::newRow(mode + "no quantity") << income << ""
                                                << "12,50" << false;
            QTest::newRow(mode + "quantity 0") << income << "0"
                                               << "12,50" << false;
            // The amount is judged without its currency sign, so this is a price of zero.
            QTest::newRow(mode + "price 0,00 ₽") << income << "5"
                                                   << "0,00 ₽" << false;
            QTest::newRow(mode + "no price") << income << "5"
                                             << "" << false;
        }
    }
    void theModeButtonFollowsTheInput()
    {
        QFETCH(int, income);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(bool, enabled);
        // One engine is enough, as only the reaction of the buttons to the fields is tested.
        open(QStringLiteral("sqlite"));
        const auto d = dialogFor(income);
        d->edQuantity->setText(quantity);
        d->edPr->setText(price);
        // Only the end state is checked. On the way, with one field of a new income still empty,
        // the button may be disabled.
        QCOMPARE((income > 0 ? d->sbUpd : d->sbAdd)->isEnabled(), enabled);
        // The other button keeps what the income list set.
        QCOMPARE((income > 0 ? d->sbAdd : d->sbUpd)->isEnabled(), income > 0);
    }

    // An article is found by part of its name as the user types; Enter finds the next one.
    void goodsAreFoundByTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("presses"); // Enter after typing
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("notFound");
        // Upper and lower case do not matter: "FILTER" finds "Alpha filter".
        QTest::newRow("part of a name") << "FILTER" << 0 << int(Alpha) << false;
        QTest::newRow("the next one") << "filter" << 1 << int(Bravo) << false;
        // Two presses go from Alpha to Bravo and back to Alpha, so the search starts over after
        // the last match.
        QTest::newRow("round to the top") << "filter" << 2 << int(Alpha) << false;
        QTest::newRow("inside a name") << "plug" << 0 << int(Charlie) << false;
        // The selection made before typing stays on Delta, and the label says that nothing was
        // found.
        QTest::newRow("nothing keeps the choice") << "zzz" << 0 << int(Delta) << true;
    }
    void goodsAreFoundByTyping()
    {
        QFETCH(QString, typed);
        QFETCH(int, presses);
        QFETCH(int, selected);
        QFETCH(bool, notFound);
        open(QStringLiteral("sqlite"));
        const auto d = dialogFor(0);
        // isVisible() is true only for a widget whose window is shown, so without this the label
        // could never count as visible.
        d->show();
        // Starts from an article that none of the searches looks for, so a selection of Alpha,
        // Bravo or Charlie can only come from the search.
        d->lbGoods->setItemIndex(d->lbGoods->IndexOfID(Delta));
        d->edGoodsSearch->setFocus();
        // Sends the letters one by one, and the search follows each of them. Further letters of
        // "filter" must not move on from Alpha while it still matches; only Enter does that.
        QTest::keyClicks(d->edGoodsSearch, typed);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(d->edGoodsSearch, Qt::Key_Return);
        QCOMPARE(d->lbGoods->SelectedID(), selected);
        QCOMPARE(d->lbGoodsNotFound->isVisible(), notFound);
    }
};

// Supplies main() with the application object that widgets need. The .moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestIncomeDialog)
#include "tst_income_dialog.moc"
