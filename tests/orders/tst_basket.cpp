/*
 * Drives the basket window of a running program through its actions and compares three things:
 * what the window shows, what the prompts say and what the database holds. A test fills the basket
 * table with start, opens the window with showBasket, acts, and lets queued events run with settle
 * before it looks. Two tests skip the window and call ReadSaleLines and SellBasket directly, to
 * put another seat's work between reading and selling. The program p is shared by the tests, so
 * each has to start it and cleanup stops it again.
 */
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/connection/sql_text.h"
#include "data/stock/basket_sale.h"
#include "data/stock/sale_date_rule.h"
#include "orders/basket.h"
#include "orders/basket_lines.h"
#include "orders/basket_num.h"
#include "orders_fixture.h"
#include "printing/form_income_print.h"
#include "printing/preview_panel.h"
#include "printing/printer_page.h"
#include "queued_input.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace GoodsFixture;

// QtTest runs the private slots in order of declaration, and a slot named with the suffix _data
// supplies the rows for the test of the same name. The test then runs once for each row, with init
// before it and cleanup after it, so a row begins with a newly started program and its own basket.
class TestBasket : public QObject
{
    Q_OBJECT
    GoodsProgram p;

    // A clerk's session on the fixture with its sales on the books and the basket holding lines.
    void start(const QString &engine, const QList<QPair<int, int>> &lines, const QStringList &more = {})
    {
        // The program has to be started first: p.cs, the connection string used below, is that of
        // the running fixture. The lines go in before a basket window exists, so its first listing
        // already has them.
        p.start(engine, false);
        QStringList statements = OrdersFixture::statements() + more;
        for (const auto &[goods, num] : lines)
            statements << QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (%1, %2)")
                              .arg(QString::number(goods), QString::number(num));
        TestDatabase::exec(p.cs, statements);
    }
    // Goes through the main window's command, as the clerk does. The result is null when no basket
    // window came up, which callers can check with QVERIFY.
    TFormBasket *showBasket()
    {
        p.w->main->ShowBasket->trigger();
        settle();
        return qobject_cast<TFormBasket *>(p.w->main->BasketWindow.data());
    }
    static QStringList row(const TReportList *list, int r)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->cellText(r, c);
        return cells;
    }
    // Sends a real mouse click to the middle of the header section, so that the header's own click
    // handling is tested too. The position is relative to the viewport, which is why the click
    // goes there and not to the header itself.
    static void clickHeader(TReportList *list, int section)
    {
        QHeaderView *h = list->header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // Reads the table on a command of its own, past the window. The order is by article id, so
    // Bravo (1) comes before Alpha (2) and Charlie (3), while the window lists by name with Alpha
    // first. Expected lists in the tests differ for that reason.
    QList<QPair<int, int>> basketRows() const
    {
        QList<QPair<int, int>> out;
        DbCommand command(p.cs);
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT id_goods, num FROM [Корзина] ORDER BY id_goods"));
        command.open(rows);
        for (; !rows.eof(); rows.next())
            out.append({rows.field(0).asInteger(), rows.field(1).asInteger()});
        return out;
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // A listener set by failSaleStatement writes its count through a pointer to a local
        // variable of the test. It is dropped before the program stops, so that no statement run
        // while stopping can reach it.
        DbTrace::setListener({});
        p.stop();
    }

    void oneBasketWindowWithItsLines_data() { TestDatabase::addEngineRows(); }
    void oneBasketWindowWithItsLines()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine, {{Bravo, 2}, {Alpha, 3}});
        TFormBasket *basket = showBasket();
        QVERIFY(basket);
        QCOMPARE(basket->windowTitle(), QStringLiteral("Корзина"));
        QVERIFY(basket->subWindow()->isMaximized());
        QVERIFY(!p.w->main->logoPanel()->isVisible());

        TReportList *view = basket->ListView;
        const QStringList captions{"№", "Наименование товара", "Кол-во", "Цена", "Сумма"};
        // The tags do not follow the column positions: the quantity stands third but carries 4,
        // and the price stands fourth but carries 2.
        const QList<int> tags{0, 1, 4, 2, 5};
        for (int c = 0; c < view->columnCount(); ++c) {
            QCOMPARE(view->column(c).caption, captions.at(c));
            QCOMPARE(view->column(c).tag, tags.at(c));
        }
        QVERIFY(view->multiSelect());
        QVERIFY(view->dragEnabled());
        // Ascending by name at first; the price and the sum as money.
        QCOMPARE(row(view, 0), (QStringList{"001", "Alpha filter", "3", formatMoney(Money::fromUnits(2505000)),
                                            formatMoney(Money::fromUnits(7515000))}));
        QCOMPARE(row(view, 1), (QStringList{"002", "Bravo filter", "2", formatMoney(Money::fromWhole(300)),
                                            formatMoney(Money::fromWhole(600))}));
        QCOMPARE(rowIds(view), (QList<int>{Alpha, Bravo}));
        // Money units here are ten-thousandths: 2505000 is 250.50. Three Alpha at 250.50 make
        // 751.50, two Bravo at 300 make 600, and the total is 1351.50, or 13515000 units.
        QCOMPARE(basket->LTotal->text(), formatMoney(Money::fromUnits(13515000)));

        // The sale dialog puts one more article in: the basket lists again.
        TestDatabase::exec(p.cs, {"INSERT INTO [Корзина] (id_goods, num) VALUES (3, 1)"});
        // The row was written straight to the database, which the window knows nothing of. The
        // posted notification is what makes it list again, and settle lets that happen before the
        // rows are compared.
        NotificationBus::post(Notify::BasketAdded, Charlie);
        settle();
        QCOMPARE(rowIds(view), (QList<int>{Alpha, Bravo, Charlie}));

        // The command again: the same window, forward.
        QCOMPARE(showBasket(), basket);
        // Comparing the pointer shows that the command gave the same window back; the count shows
        // that no second child window was opened beside it.
        QCOMPARE(p.w->main->childWindows().size(), 1);

        // Closed, it is forgotten; the next command makes a new one.
        QPointer<TFormBasket> watched = basket;
        basket->closeChild();
        settle();
        // Qt holds back deleteLater deletions when events are merely processed from within a
        // running function, so they are sent here explicitly. Without this the watched pointer
        // could still be set although the window is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        QVERIFY(!p.w->main->BasketWindow);
        QVERIFY(showBasket());
        QVERIFY(prompt.errors().isEmpty());
    }

    // Two clicks on "Цена": ascending, then descending; a refresh keeps the order on show.
    void ordersByColumnAndKeepsTheOrderOnRefresh_data() { TestDatabase::addEngineRows(); }
    void ordersByColumnAndKeepsTheOrderOnRefresh()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 1}, {Alpha, 1}, {Charlie, 1}});
        TFormBasket *basket = showBasket();
        TReportList *view = basket->ListView;
        // The fixture's prices make the order by price differ from the order by name: Charlie is
        // the cheapest, then Alpha at 250.50, then Bravo at 300. A click that sorted nothing would
        // leave Alpha first and fail.
        clickHeader(view, BasketLines::ColPrice);
        QCOMPARE(rowIds(view), (QList<int>{Charlie, Alpha, Bravo}));
        clickHeader(view, BasketLines::ColPrice);
        QCOMPARE(rowIds(view), (QList<int>{Bravo, Alpha, Charlie}));
        // Posted with the descending order on show: a refresh that fell back to the order by name
        // would put Alpha first.
        NotificationBus::post(Notify::BasketUpdated, 0);
        settle();
        QCOMPARE(rowIds(view), (QList<int>{Bravo, Alpha, Charlie}));
        // "№" orders nothing.
        clickHeader(view, BasketLines::ColNumber);
        QCOMPARE(rowIds(view), (QList<int>{Bravo, Alpha, Charlie}));
    }

    // The quantity dialog starts at the line's quantity, no more than the stock, and says what 0 does.
    void quantityDialogStartsAtTheLine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("inStock");
        QTest::addColumn<int>("chosen");
        for (const QString &e : TestDatabase::engines()) {
            auto name = [&](const char *n) { return qPrintable(e + QStringLiteral(": ") + QLatin1String(n)); };
            QTest::newRow(name("two of seven, changed to five")) << e << int(Alpha) << 2 << 2 << 7 << true << 5;
            // The expected start is the smaller of the line's quantity and the stock: 5 against 3
            // gives 3, 2 against 7 gives 2, and 1 against 0 gives 0. The maximum is the stock
            // itself.
            QTest::newRow(name("five of three: starts at three")) << e << int(Bravo) << 5 << 3 << 3 << true << 3;
            QTest::newRow(name("set to 0: out of the basket")) << e << int(Alpha) << 2 << 2 << 7 << true << 0;
            QTest::newRow(name("none in stock: 0 only, and it says so"))
                << e << int(Delta) << 1 << 0 << 0 << false << 0;
        }
    }
    void quantityDialogStartsAtTheLine()
    {
        QFETCH(QString, engine);
        QFETCH(int, goods);
        QFETCH(int, line);
        QFETCH(int, start);
        QFETCH(int, maximum);
        QFETCH(bool, inStock);
        QFETCH(int, chosen);
        // The fetched column named start hides the method of that name, hence this->.
        this->start(engine, {{goods, line}});
        TFormBasket *basket = showBasket();
        // Emitting rowDoubleClicked below selects nothing, as a real double click would, so the
        // row is selected beforehand.
        basket->ListView->selectRow(0);
        ScriptedPrompt prompt;
        QString caption, name, stock, note;
        // Zero is a valid start, minimum and maximum, as in the row for Delta. With -1 a dialog
        // that did not open cannot pass for one showing zeros.
        int shownStart = -1, shownMaximum = -1, shownMinimum = -1;
        // The values are copied out and compared after the dialog has closed. QCOMPARE leaves the
        // function it stands in, so inside this callback it could not end the test.
        prompt.answerDialog([&](QDialog *d) {
            auto *dialog = static_cast<TFormBasketNum *>(d);
            caption = dialog->windowTitle();
            name = dialog->edNamed->text();
            stock = dialog->lbStock->text();
            note = dialog->lbZeroNote->text();
            shownStart = dialog->seQuantity->value();
            shownMinimum = dialog->seQuantity->minimum();
            shownMaximum = dialog->seQuantity->maximum();
            dialog->seQuantity->setValue(chosen);
            dialog->btOk->click();
            return dialog->result();
        });
        emit basket->ListView->rowDoubleClicked(0);
        settle();
        QCOMPARE(caption, QStringLiteral("Корзина - изменение кол-ва товара"));
        QCOMPARE(
            name,
            TestDatabase::scalar(p.cs, QStringLiteral("SELECT Named FROM Товар WHERE ID = %1").arg(goods)).toString());
        QCOMPARE(shownStart, start);
        QCOMPARE(shownMinimum, 0);
        QCOMPARE(shownMaximum, maximum);
        QCOMPARE(stock, QStringLiteral(" Всего (%1)").arg(maximum));
        QVERIFY(note.contains(QStringLiteral("0 — убрать товар из корзины")));
        QCOMPARE(note.contains(QStringLiteral("нет в наличии")), !inStock);
        // Choosing 0 removes the line from the table; it does not stay there with a quantity of 0.
        // The view must follow, with one row or none.
        const QList<QPair<int, int>> left =
            chosen > 0 ? QList<QPair<int, int>>{{goods, chosen}} : QList<QPair<int, int>>{};
        QCOMPARE(basketRows(), left);
        QCOMPARE(basket->ListView->rowCount(), chosen > 0 ? 1 : 0);
    }

    void removesTheSelectedLines_data() { TestDatabase::addEngineRows(); }
    void removesTheSelectedLines()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 1}, {Alpha, 1}, {Charlie, 1}});
        TFormBasket *basket = showBasket();
        basket->ListView->selectRow(basket->ListView->findRowById(Alpha));
        // The second argument false keeps Alpha selected and adds Charlie. Otherwise one line
        // would be removed instead of two.
        basket->ListView->selectRow(basket->ListView->findRowById(Charlie), false);
        ScriptedPrompt prompt;
        trigger(basket, "DelBasket");
        settle();
        QVERIFY(prompt.shown.isEmpty()); // no question
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{{Bravo, 1}}));
        QCOMPARE(rowIds(basket->ListView), QList<int>{Bravo});
        QCOMPARE(basket->LTotal->text(), formatMoney(Money::fromWhole(300)));
    }

    // Three lines, one short of stock: two are sold and leave the basket, the third stays; a second
    // press sells nothing twice.
    void sellsWhatIsInStockOnceAndKeepsTheRest_data() { TestDatabase::addEngineRows(); }
    void sellsWhatIsInStockOnceAndKeepsTheRest()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 2}, {Alpha, 3}, {Charlie, 2}});
        // The goods list is opened before the sale, so that its stock column has to be refreshed
        // by the sale and is not simply read afterwards.
        TFormGoodsList *goods = p.openCategory(Filters);
        TFormBasket *basket = showBasket();
        ScriptedPrompt prompt;
        trigger(basket, "SaleByList");
        settle();
        QCOMPARE(
            messageTexts(prompt),
            QStringList{"Продано строк: 2 из 3. Проданные строки убраны из корзины.\r\nНе продано, нет в наличии в "
                        "заданном количестве: «Charlie plug ABC». Эти строки остались в корзине."});
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Информация"));
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{{Charlie, 2}}));
        QCOMPARE(rowIds(basket->ListView), QList<int>{Charlie});
        // Bravo had 3 and sold 2, leaving 1; Alpha had 7 and sold 3, leaving 4.
        QCOMPARE(p.count("SELECT remainder FROM Товар WHERE ID = 1"), 1);
        QCOMPARE(p.count("SELECT remainder FROM Товар WHERE ID = 2"), 4);
        // Counting by today's date leaves out the outgo row the fixture put on the books for
        // February 2024, so the two rows are this sale's.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Уход] WHERE [date] = " + SqlDate(Clock::today())), 2);
        OrdersFixture::goodsListShowsTheStock(p, goods);
        // Kept as text for the comparisons after the next presses. Building it also checks that
        // remainder is in less out and that out matches the sum of the outgo rows.
        const QString sold = OrdersFixture::stock(p);

        prompt.clear();
        trigger(basket, "SaleByList");
        settle();
        QCOMPARE(messageTexts(prompt), QStringList{"Ничего не продано.\r\nНе продано, нет в наличии в заданном "
                                                   "количестве: «Charlie plug ABC». Эти строки остались в корзине."});
        QCOMPARE(OrdersFixture::stock(p), sold);
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{{Charlie, 2}}));

        // An empty basket says so.
        TestDatabase::exec(p.cs, {"DELETE FROM [Корзина]"});
        prompt.clear();
        trigger(basket, "SaleByList");
        QCOMPARE(messageTexts(prompt), QStringList{"Корзина пуста: продавать нечего."});
        QCOMPARE(OrdersFixture::stock(p), sold);
    }

    // Two workstations press "Продать" on one basket: each read its lines before the other sold them.
    // The one that comes second sells nothing and says why; every line is sold once.
    void aBasketSoldOnTwoSeatsIsSoldOnce_data() { TestDatabase::addEngineRows(); }
    void aBasketSoldOnTwoSeatsIsSoldOnce()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 2}, {Alpha, 3}});
        DbCommand command(p.cs);
        DbRecordSet rows;
        // Read before the other seat sells, so these lines are out of date by the time they reach
        // SellBasket. Reading them after the process had run would give an empty basket and test
        // nothing.
        const SaleLines read = ReadSaleLines(command, rows, BasketLinesStatement());
        QCOMPARE(read.size(), 2);

        // SessionState is global to a program, so a second seat with its own session and
        // connection is run as a separate process on the same database.
        QProcess other;
        // The other program writes its reason for failing to the error channel. Forwarding that
        // channel shows the reason in the test's output and keeps it out of the standard output
        // compared below.
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QStringLiteral(OTHER_SEAT_BASKET), {p.cs});
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.readAllStandardOutput(), QByteArray("sold 2\n"));

        const SaleOfLines second = SellBasket(command, rows, read, Clock::today());
        QCOMPARE(int(second.result), int(SaleOfLines::Result::Failed));
        QVERIFY2(second.error.contains(QStringLiteral("на другом рабочем месте")), qPrintable(second.error));
        QVERIFY(second.sold.isEmpty());
        // The same figures as after one sale: 3 less 2 and 7 less 3. A second sale of these lines
        // would have lowered them again or added outgo rows.
        QCOMPARE(p.count("SELECT remainder FROM Товар WHERE ID = 1"), 1);
        QCOMPARE(p.count("SELECT remainder FROM Товар WHERE ID = 2"), 4);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Уход] WHERE [date] = " + SqlDate(Clock::today())), 2);
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{}));
    }

    // A line whose quantity another workstation changed after it was read is not sold as read.
    void aLineChangedMeanwhileFailsTheSale_data() { TestDatabase::addEngineRows(); }
    void aLineChangedMeanwhileFailsTheSale()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 2}, {Alpha, 3}});
        DbCommand command(p.cs);
        DbRecordSet rows;
        const SaleLines read = ReadSaleLines(command, rows, BasketLinesStatement());
        // Article 2 is Alpha: its line was read with 3 and now holds 1.
        TestDatabase::exec(p.cs, {"UPDATE [Корзина] SET num = 1 WHERE id_goods = 2"});
        const QString before = OrdersFixture::stock(p);
        const SaleOfLines sale = SellBasket(command, rows, read, Clock::today());
        QCOMPARE(int(sale.result), int(SaleOfLines::Result::Failed));
        // Bravo's line was not changed, yet it is not sold either: a line that differs from what
        // was read fails the whole sale. A line short of stock is different, as it is left out and
        // the others are sold.
        QCOMPARE(OrdersFixture::stock(p), before);
        // The other seat's quantity of 1 stays; the failed sale does not put back the 3 it had
        // read.
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{{Bravo, 2}, {Alpha, 1}}));
    }

    // Whichever statement of the sale fails: the error is shown, nothing is sold or taken out of the
    // basket, and the open goods list shows the stock as it was.
    void failureAtAnyStatementOfTheSale_data() { TestDatabase::addEngineRows(); }
    void failureAtAnyStatementOfTheSale()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 2}, {Alpha, 3}, {Charlie, 2}});
        TFormGoodsList *goods = p.openCategory(Filters);
        TFormBasket *basket = showBasket();
        const QString before = OrdersFixture::stock(p);
        const auto lines = basketRows();
        int failAt = 0, seen = 0;
        // Pass n lets n - 1 statements of the sale through and fails the n-th. The sale has nine:
        // three for each of the two lines sold, two for the short line and one for the removal.
        // The tenth pass therefore finds nothing to fail, sells and ends the loop with failAt at
        // 10. This works because each failed pass leaves stock and basket as they were, so the
        // next one starts from the same state.
        for (;;) {
            ++failAt;
            ScriptedPrompt prompt;
            // Set anew on each pass, which also puts seen back to 0; a count carried over would
            // fail the wrong statement.
            OrdersFixture::failSaleStatement(failAt, &seen);
            trigger(basket, "SaleByList");
            settle();
            DbTrace::setListener({});
            if (seen < failAt)
                break; // no statement was left to fail: this one sold
            const QByteArray at = "failure at statement " + QByteArray::number(failAt);
            // A transaction left open would take in the statements of the next pass, and its
            // changes would look as if they were in the database.
            QVERIFY2(!SessionState.CurrentConnection->inTransaction(), at.constData());
            QCOMPARE(prompt.errors().size(), 1);
            QVERIFY2(prompt.errors().first().startsWith(
                         QStringLiteral("Корзина не продана, ничего не списано.\r\nСбой, устроенный тестом")),
                     at.constData());
            QCOMPARE(OrdersFixture::stock(p), before);
            QCOMPARE(basketRows(), lines);
            QCOMPARE(rowIds(basket->ListView).size(), 3);
            OrdersFixture::goodsListShowsTheStock(p, goods);
        }
        // Each line's stock taken, outgo and remainder, the short line's refused take and name, the removal.
        QCOMPARE(failAt, 10);
        // The last pass ran without a failure, so the basket now holds what a normal sale leaves:
        // the line of Charlie that was short of stock.
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{{Charlie, 2}}));
    }

    // A press on "Удалить" while the sale runs waits for its end: no second write inside its transaction.
    void userInputWaitsForTheEndOfTheSale_data() { TestDatabase::addEngineRows(); }
    void userInputWaitsForTheEndOfTheSale()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 2}, {Alpha, 3}});
        TFormBasket *basket = showBasket();
        basket->ListView->selectRow(0);
        // The click has to arrive as mouse input, so the button the tool bar made for the action
        // is needed. Triggering the action directly would run it at once and bypass the waiting
        // under test.
        auto *remove = qobject_cast<QToolButton *>(basket->toolBar->widgetForAction(basket->DelBasket));
        QVERIFY(remove);
        QVERIFY(QTest::qWaitForWindowExposed(p.w->main.get()));
        QList<bool> removedInTransaction;
        // Notes for each run of the removal whether a transaction was open at that moment.
        connect(basket->DelBasket, &QAction::triggered, this,
                [&] { removedInTransaction << SessionState.CurrentConnection->inTransaction(); });
        bool clicked = false;
        // The window's own handler is copied before it is replaced and is called at the end of the
        // new one, so the program still reacts to notifications as usual.
        auto own = p.w->main->onNotification;
        p.w->main->onNotification = [&, own](int code, int argument) {
            // The first GoodsChanged is the moment for the click. The flag keeps it to one click,
            // however many such notifications follow.
            if (code == Notify::GoodsChanged && !clicked) {
                clicked = true;
                QueuedInput::click(remove);
            }
            if (own)
                own(code, argument);
        };
        ScriptedPrompt prompt;
        trigger(basket, "SaleByList");
        settle();
        // The list must hold exactly one entry: empty would mean the click was lost, true that the
        // removal ran inside the sale's transaction.
        QCOMPARE(removedInTransaction, QList<bool>{false});
        // Both lines were sold, so the removal that was waiting took none of them away from the
        // sale.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Уход] WHERE [date] = " + SqlDate(Clock::today())), 2);
    }

    // With the clock set back a clerk sells nothing through the basket either.
    void clerkCannotSellWithTheClockSetBack_data() { TestDatabase::addEngineRows(); }
    void clerkCannotSellWithTheClockSetBack()
    {
        QFETCH(QString, engine);
        start(engine, {{Bravo, 2}});
        const QDate tomorrow = Clock::today().addDays(1);
        // The counters are changed together with the outgo row, 7 less 1 leaving 6, because
        // OrdersFixture::stock checks that they agree.
        TestDatabase::exec(p.cs, {"INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (2, 1, 250.50, " +
                                      SqlDate(tomorrow) + ")",
                                  "UPDATE Товар SET [out] = 1, remainder = 6 WHERE ID = 2"});
        // The sale dated tomorrow was written past the program, so it is told to work out the last
        // sale date again. The comparison below makes sure it did before the basket is tried.
        NotificationBus::post(Notify::RecalcLastSaleDate, 0);
        settle();
        QCOMPARE(SessionState.LastSaleDate, tomorrow);
        TFormBasket *basket = showBasket();
        const QString before = OrdersFixture::stock(p);
        ScriptedPrompt prompt;
        trigger(basket, "SaleByList");
        settle();
        QCOMPARE(prompt.errors(), QStringList{SaleDateRefusal(Clock::today(), tomorrow, Clock::today())});
        QVERIFY(prompt.errors().first().startsWith(QStringLiteral("Дата последней продажи больше текущей даты:")));
        QCOMPARE(OrdersFixture::stock(p), before);
        QCOMPARE(basketRows(), (QList<QPair<int, int>>{{Bravo, 2}}));
    }

    // "Товарный чек" with the date line, the lines, the total and the cashier's line; the export
    // under "Корзина".
    void printsAndExportsTheBasket()
    {
        start(QStringLiteral("sqlite"), {{Bravo, 2}, {Alpha, 3}});
        TFormBasket *basket = showBasket();
        ScriptedPrompt prompt;
        QList<TPreViewPanel::TextOut> drawn;
        QString caption;
        const QString pdf = testEnvironment().path(QStringLiteral("basket.pdf"));
        // Runs while the preview is open, that is inside the trigger of PrintBasket below, so
        // caption and drawn are filled by the time that call returns.
        prompt.answerDialog([&](QDialog *d) {
            auto *preview = static_cast<TFormIncomePrint *>(d);
            caption = preview->windowTitle();
            TPreViewPanel *panel = preview->PreviewPanel;
            panel->FitToPage(std::nullopt);
            // grab paints the panel at once, and the recorder collects the texts as they are
            // drawn. It is taken off before the PDF is written, so that the same texts are not
            // recorded twice.
            panel->setRecorder(&drawn);
            panel->grab();
            panel->setRecorder(nullptr);
            panel->SaveToPdf(pdf);
            return int(QDialog::Rejected);
        });
        trigger(basket, "PrintBasket");
        QCOMPARE(caption, QStringLiteral("Предварительный просмотр печати корзины"));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QStringList texts;
        for (const auto &t : drawn)
            texts << t.text;
        const QString today = appLocale().toString(Clock::today(), QLocale::ShortFormat) + QStringLiteral(" г.");
        QCOMPARE(texts.mid(0, 7),
                 (QStringList{today, "Товарный чек", "№", "Наименование товара", "Кол-во", "Цена", "Сумма"}));
        QCOMPARE(texts.mid(7, 5), (QStringList{"001", "Alpha filter", "3", formatMoney(Money::fromUnits(2505000)),
                                               formatMoney(Money::fromUnits(7515000))}));
        // The texts come in drawing order: date and title at 0 and 1, five captions from 2, then
        // five cells a line. The second line starts at 12, so its name is at 13, and the total
        // follows at 17.
        QCOMPARE(texts.at(13), QStringLiteral("Bravo filter"));
        QCOMPARE(texts.mid(17),
                 (QStringList{"Итого: " + formatMoney(Money::fromUnits(13515000)), "Кассир _____________________"}));
        QCOMPARE(drawn.at(1).y, 20);
        QCOMPARE(drawn.at(7).y, 60);
        // The first line stands at 60 and lines are 15 apart, so two lines end at 90; the
        // cashier's line is 40 below that, at 130.
        QCOMPARE(drawn.last().y, 60 + 2 * 15 + 40);

        const QString file = testEnvironment().path(QStringLiteral("basket.csv"));
        prompt.answerFile(file);
        trigger(basket, "SaveToFile");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The byte order mark is removed, or the first line would not equal the title. Either kind
        // of line ending is accepted.
        const QStringList lines =
            QString::fromUtf8(f.readAll()).remove(QChar(0xfeff)).split(QRegularExpression("\r?\n"));
        QCOMPARE(lines.at(0), QStringLiteral("Корзина"));
        QCOMPARE(lines.at(1), QStringLiteral("№,Наименование товара,Кол-во,Цена,Сумма"));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("001,Alpha filter,3,")));
    }
};

// Supplies main with an application object and runs the class above. The moc include after it is
// needed because a class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestBasket)
#include "tst_basket.moc"
