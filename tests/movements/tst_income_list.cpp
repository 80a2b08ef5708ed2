// The income list in the running program: its period and supplier filter, its order, its refresh
// from the dialogs that book deliveries, the delivery note and the export.
#include "catalogue/goods_card.h"
#include "controls/combo_box_ado.h"
#include "controls/list_box_ado.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/connection/sql_text.h"
#include "data/stock/price_input.h"
#include "goods_fixture.h"
#include "movements/income_dialog.h"
#include "movements/income_list.h"
#include "printing/form_income_print.h"
#include "printing/preview_panel.h"
#include "printing/printer_page.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace GoodsFixture;

namespace {

// Deliveries besides the fixture's two of Bravo filter (1: 10.01.2024 from Автодеталь, 2: 15.02.2024
// from Запчасть-М): one without a supplier, one with the "none" of a changed income, one in March.
const QStringList MoreIncomes{
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (2, 2, 250.50, '2024-02-15')",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) VALUES (3, 3, 99.90, '2024-01-31', -1)",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) VALUES (4, 1, 500.00, '2024-03-01', 1)",
};
// IDs the database hands out when MoreIncomes is inserted after the fixture's deliveries 1 and 2,
// so these numbers must follow the order of the statements above. Another delivery put in front of
// them would shift all three.
enum : int { NoSupplier = 3, NoneSupplier = 4, March = 5 };

// Default period of open(). Both days carry a delivery themselves, 1 on the first and 2 and 3 on
// the last, so a listing that lost either end of the period would lose rows.
const QDate January10(2024, 1, 10);
const QDate February15(2024, 2, 15);

// Takes ten-thousandths of a ruble: 10000000 units are 1000,00, which is 5 pieces at 200,00.
// Expected texts go through the same formatMoney as the program, so they follow its locale.
QString money(qint64 units)
{
    // qint64 units of a ten-thousandth end near 922 trillion rubles, which is why the tests of
    // huge line totals spell their texts out and do not come through here.
    return formatMoney(Money::fromUnits(units));
}

} // namespace

// Each test starts the program on a fresh fixture database, works the list through its actions,
// header and mouse, and compares income IDs, cell texts and the total. The program is held as a
// member so that cleanup() can stop it even after a failed comparison has left the test early.
class TestIncomeList : public QObject
{
    Q_OBJECT
    GoodsProgram p;

    // Starts the program with the five deliveries, opens the list by the main window's action and
    // lists the given period. Returns null when the active child window is no income list, so
    // callers check the result before using it.
    TFormIncomeList *open(const QString &engine, const QDate &start = January10, const QDate &end = February15)
    {
        p.start(engine, true);
        // The deliveries go in before the window opens, so its listings find them without any
        // notification.
        TestDatabase::exec(p.cs, MoreIncomes);
        trigger(p.w->main.get(), "IncomeList");
        settle();
        // activeSubWindow() is null when no child window is active; both that and a window of
        // another class end in the null return.
        QMdiSubWindow *sub = p.w->main->mdiArea()->activeSubWindow();
        auto *list = sub ? qobject_cast<TFormIncomeList *>(sub->widget()) : nullptr;
        if (list) {
            list->DateStart->setDate(start);
            list->DateEnd->setDate(end);
            // Lists directly instead of triggering "ListIncome". That action turns the order round
            // when it runs again, while after this call the rows are still ascending, as the row
            // "opened" of onlyTheUsersListingReverses shows.
            list->relist();
        }
        return list;
    }
    // Clicks the middle of a header section with real mouse events, so the header's own click
    // handling decides what happens. The section must be scrolled into view, because the position
    // is counted in the viewport.
    static void clickHeader(TReportList *list, int section)
    {
        // QHeaderView is a scroll area and receives its mouse events on the viewport, so the click
        // is sent there and not to the header itself.
        QHeaderView *h = list->header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // The texts of one row from left to right, as shown, with prices and dates already formatted.
    static QStringList rowCells(const TReportList *list, int row)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->cellText(row, c);
        return cells;
    }
    // Selects by supplier ID, because the index of a supplier depends on how the names sort. An ID
    // of 0 is used for "[все]". The callers trigger "ListIncome" afterwards to list with the new
    // filter.
    void chooseSupplier(TFormIncomeList *list, int supplier)
    {
        list->cbMakers->setCurrentIndex(list->cbMakers->IndexOfID(supplier));
    }
    // Another child window takes the frame's focus, then the list gets it back.
    void activateElsewhereAndBack(TFormIncomeList *list)
    {
        // The second window is an income list too and stays open until the program is stopped, so
        // the step "a a" leaves two of them behind.
        auto *other = new TFormIncomeList;
        p.w->main->addChildWindow(other);
        // Lets the new window really become active first. Without this the switch back could find
        // the list still active and cause no activation at all.
        settle();
        p.w->main->mdiArea()->setActiveSubWindow(list->subWindow());
        settle();
    }

private slots:
    // QtTest runs this before each data row, so a skip here leaves out the single row and the rows
    // of the other engines still run.
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    // Runs after failed rows as well: a failing QCOMPARE returns from the test function, and the
    // next row must not meet a program that is still running.
    void cleanup() { p.stop(); }

    // Opens the window without open(), because that helper moves the period and lists again, which
    // would hide the state a user first sees.
    void opensMaximisedOnTodayWithItsColumns()
    {
        p.start(QStringLiteral("sqlite"), true);
        trigger(p.w->main.get(), "IncomeList");
        settle();
        auto *list = qobject_cast<TFormIncomeList *>(p.w->main->mdiArea()->activeSubWindow()->widget());
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Приход товара"));
        QVERIFY(list->subWindow()->isMaximized());
        QCOMPARE(list->DateStart->date(), Clock::today());
        QCOMPARE(list->DateEnd->date(), Clock::today());
        // Caption and tag are joined into one text, so a single comparison covers both. The tag is
        // not the column's index: "Товар" is column 1 with tag 5, "Дата" is column 6 with tag 4.
        QStringList columns;
        for (int c = 0; c < list->ListView->columnCount(); ++c) {
            const TReportList::Column column = list->ListView->column(c);
            columns << QStringLiteral("%1 %2").arg(column.caption).arg(column.tag);
        }
        QCOMPARE(columns, (QStringList{"Поз. 0", "Товар 5", "Кол-во 2", "Цена 3", "Итого 6", "Поставщик 7", "Дата 4"}));
        // "[все]" and the fixture's two suppliers.
        QCOMPARE(list->cbMakers->count(), 3);
        QCOMPARE(list->cbMakers->currentText(), QStringLiteral("[все]"));
        QCOMPARE(list->cbMakers->itemText(1), QStringLiteral("Автодеталь"));
        // The fixture's deliveries date from 2024 and the period is today alone, so the list is
        // empty, its total is a formatted zero and there is no row to change.
        QCOMPARE(list->ListView->rowCount(), 0);
        QCOMPARE(list->edTotal->text(), money(0));
        QVERIFY(!list->edTotal->isEnabled());
        QVERIFY(!list->UpdIncome->isEnabled());
        // A second command opens a second window.
        trigger(p.w->main.get(), "IncomeList");
        settle();
        QCOMPARE(p.w->main->childWindows().size(), 2);
    }

    // Both days of the period are in it; the rows show their values, the total is their sum.
    void listsThePeriodWithBothEnds_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<int>>("incomes");
        QTest::addColumn<QString>("total");
        for (const QString &e : TestDatabase::engines()) {
            // 5 at 200,00, 5 at 210,00, 2 at 250,50 and 3 at 99,90 make 1000 + 1050 + 501 + 299,70
            // = 2850,70. The rows come in the order of their IDs and not of their dates: 4 of
            // 31.01 stands after 2 and 3 of 15.02.
            QTest::newRow(qPrintable(e + " from the first to the last day"))
                << e << January10 << February15 << QList<int>{1, 2, NoSupplier, NoneSupplier} << money(28507000);
            // One day off at either end drops 1, 2 and 3 and leaves 31.01 with 3 at 99,90 =
            // 299,70.
            QTest::newRow(qPrintable(e + " between them"))
                << e << January10.addDays(1) << February15.addDays(-1) << QList<int>{NoneSupplier} << money(2997000);
            // Start and end on the same day still list that day: 1050,00 + 501,00 = 1551,00.
            QTest::newRow(qPrintable(e + " one day"))
                << e << February15 << February15 << QList<int>{2, NoSupplier} << money(15510000);
            QTest::newRow(qPrintable(e + " no delivery"))
                << e << QDate(2023, 1, 1) << QDate(2023, 12, 31) << QList<int>{} << money(0);
        }
    }
    void listsThePeriodWithBothEnds()
    {
        QFETCH(QString, engine);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QList<int>, incomes);
        QFETCH(QString, total);
        TFormIncomeList *list = open(engine, start, end);
        QVERIFY(list);
        QCOMPARE(rowIds(list->ListView), incomes);
        QCOMPARE(list->edTotal->text(), total);
        // value(0) gives 0 for the row that expects no delivery, where at(0) would be out of
        // range. Just the row with the full period starts with income 1.
        if (incomes.value(0) == 1) {
            QCOMPARE(rowCells(list->ListView, 0), (QStringList{"001", "Bravo filter", "5", money(2000000),
                                                               money(10000000), "Автодеталь", "10.01.2024"}));
            // The first cell is the position in the list padded to three digits, so the fourth row
            // shows 004.
            QCOMPARE(rowCells(list->ListView, 3).mid(0, 2), (QStringList{"004", "Charlie plug ABC"}));
        }
    }

    // A line total beyond what an amount of money holds is shown in full, in the row and in the
    // sum, whatever the engine makes of the product.
    void hugeLineTotalsAreShownWhole_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("price"); // as the statement writes it
        QTest::addColumn<QString>("line");  // the line total shown, its digits grouped by blanks
        QTest::addColumn<QString>("sum");   // with a line of 1 at 0,50 beside it
        for (const QString &e : TestDatabase::engines()) {
            // 2 147 483 000 times 1 000 000 000 is about 2,1 * 10^18 rubles, some two thousand
            // times more than a qint64 of ten-thousandths can hold.
            QTest::newRow(qPrintable(e + " two billion at a billion")) << e << 2147483000 << "1000000000"
                                                                       << "2 147 483 000 000 000 000,00"
                                                                       << "2 147 483 000 000 000 000,50";
            // 2147483647 * 10^11 less 2147483647 * 0,01 = 21 474 836,47 gives the line total
            // below. The last kopecks would be lost in a double, which keeps about 16 of these 23
            // digits.
            QTest::newRow(qPrintable(e + " the largest quantity at the largest price"))
                << e << 2147483647 << "99999999999.99"
                << "214 748 364 699 978 525 163,53"
                << "214 748 364 699 978 525 164,03";
            // A negative quantity is a return. The sum moves towards zero when 0,50 is added, so
            // its digits change throughout: ...000,00 becomes ...999,50.
            QTest::newRow(qPrintable(e + " a return of two billion at a billion")) << e << -2147483000 << "1000000000"
                                                                                   << "-2 147 483 000 000 000 000,00"
                                                                                   << "-2 147 482 999 999 999 999,50";
        }
    }
    void hugeLineTotalsAreShownWhole()
    {
        QFETCH(QString, engine);
        QFETCH(int, quantity);
        QFETCH(QString, price);
        QFETCH(QString, line);
        QFETCH(QString, sum);
        const QDate day(2024, 4, 1);
        p.start(engine, true);
        // MoreIncomes is left out, and the period is set to the day of these two deliveries, so
        // the total holds nothing but them.
        TestDatabase::exec(
            p.cs,
            {QStringLiteral("INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (1, %1, %2, '2024-04-01')")
                 .arg(quantity)
                 .arg(price),
             QStringLiteral(
                 "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (2, 1, 0.50, '2024-04-01')")});
        trigger(p.w->main.get(), "IncomeList");
        settle();
        auto *list = qobject_cast<TFormIncomeList *>(p.w->main->mdiArea()->activeSubWindow()->widget());
        QVERIFY(list);
        list->DateStart->setDate(day);
        list->DateEnd->setDate(day);
        list->relist();
        // Turns the readable digits of the table into the shown format: no-break spaces between
        // the groups and before the ruble sign. The parameter is taken by value because replace()
        // changes the string in place.
        const auto rubles = [](QString digits) { return digits.replace(u' ', QChar(0x00A0)) + QChar(0x00A0) + u'₽'; };
        QCOMPARE(list->ListView->rowCount(), 2);
        // Finds the huge line by its quantity, so the test does not depend on which of the two
        // rows comes first. The next check fails if neither row has it.
        const int row = list->ListView->cellText(0, 2) == QString::number(quantity) ? 0 : 1;
        QCOMPARE(list->ListView->cellText(row, 2), QString::number(quantity));
        QCOMPARE(list->ListView->cellText(row, 4), rubles(line));
        QCOMPARE(list->edTotal->text(), rubles(sum));
    }

    // One supplier lists only its deliveries; "[все]" lists those without a supplier too, blank.
    void theSupplierFilter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("supplier");
        QTest::addColumn<QList<int>>("incomes");
        QTest::addColumn<QStringList>("suppliers");
        for (const QString &e : TestDatabase::engines()) {
            // Delivery 3 has no supplier (NULL) and delivery 4 has -1; both must stay in the
            // unfiltered list and show an empty cell, not vanish for want of a matching supplier.
            QTest::newRow(qPrintable(e + " all")) << e << 0 << QList<int>{1, 2, NoSupplier, NoneSupplier}
                                                  << QStringList{"Автодеталь", "Запчасть-М", "", ""};
            QTest::newRow(qPrintable(e + " one")) << e << int(ZapchastM) << QList<int>{2} << QStringList{"Запчасть-М"};
        }
    }
    void theSupplierFilter()
    {
        QFETCH(QString, engine);
        QFETCH(int, supplier);
        QFETCH(QList<int>, incomes);
        QFETCH(QStringList, suppliers);
        TFormIncomeList *list = open(engine);
        QVERIFY(list);
        chooseSupplier(list, supplier);
        // open() has already listed once, so this listing is the one that turns the order round;
        // the expected lists, written ascending, are reversed below.
        trigger(list, "ListIncome");
        // The user's second listing is descending.
        std::reverse(incomes.begin(), incomes.end());
        // Names are reversed together with the IDs, since the two lists are compared row by row.
        std::reverse(suppliers.begin(), suppliers.end());
        QCOMPARE(rowIds(list->ListView), incomes);
        QStringList shown;
        for (int r = 0; r < list->ListView->rowCount(); ++r)
            shown << list->ListView->cellText(r, TFormIncomeList::ColSupplier);
        QCOMPARE(shown, suppliers);
    }

    // The supplier chosen stays chosen, by its ID, through the refills of every activation.
    void theChosenSupplierSurvivesAnActivation_data() { TestDatabase::addEngineRows(); }
    void theChosenSupplierSurvivesAnActivation()
    {
        QFETCH(QString, engine);
        TFormIncomeList *list = open(engine);
        QVERIFY(list);
        // The choice is listed once by the user's action, which also makes the order descending.
        // Both the filter and that order have to come through the activation below.
        chooseSupplier(list, ZapchastM);
        trigger(list, "ListIncome");
        // A supplier added elsewhere sorts before it: the index moves, the choice does not. The
        // activation lists again, with the same filter and order, and finds a delivery booked meanwhile.
        TestDatabase::exec(p.cs, {"INSERT INTO [Поставщики] (NAMED) VALUES ('Авто-Альянс')",
                                  "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) "
                                  "VALUES (4, 1, 480.00, '2024-02-01', 2)"});
        activateElsewhereAndBack(list);
        // "[все]" and three suppliers, so the box was really refilled and the next check does not
        // pass on an untouched one.
        QCOMPARE(list->cbMakers->count(), 4);
        QCOMPARE(list->cbMakers->SelectedID(), int(ZapchastM));
        // The new delivery is the sixth, after five inserted before it, and stands first because
        // the order is still descending. Dated 01.02.2024 with supplier 2, it fits both the period
        // and the filter.
        QCOMPARE(rowIds(list->ListView), (QList<int>{6, 2}));
        // A supplier that is gone leaves the filter on every supplier.
        TestDatabase::exec(p.cs, {"DELETE FROM [Поставщики] WHERE ID = 2"});
        // Refills the supplier box alone, now without the chosen ID. Index 0 is "[все]".
        trigger(list, "RefreshMakers");
        QCOMPARE(list->cbMakers->currentIndex(), 0);
    }

    // Only the user's own listing turns the order round; a refresh keeps what is on show.
    void onlyTheUsersListingReverses_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>(
            "steps"); // l: "Получить список", h<section>: a header, n: a notification, a: activation
        QTest::addColumn<QList<int>>("incomes");
        for (const QString &e : TestDatabase::engines()) {
            const QList<int> up{1, 2, NoSupplier, NoneSupplier};
            const QList<int> down{NoneSupplier, NoSupplier, 2, 1};
            // Without a step the rows are as open() left them, which is the base the other rows
            // are measured against.
            QTest::newRow(qPrintable(e + " opened")) << e << "" << up;
            QTest::newRow(qPrintable(e + " get the list")) << e << "l" << down;
            // The second listing turns the order back, so the action toggles and does not simply
            // set "descending".
            QTest::newRow(qPrintable(e + " get the list twice")) << e << "l l" << up;
            QTest::newRow(qPrintable(e + " notifications keep it")) << e << "l n n" << down;
            QTest::newRow(qPrintable(e + " activations keep it")) << e << "l a a" << down;
            // The prices are 99,90 for delivery 4, 200,00 for 1, 210,00 for 2 and 250,50 for 3.
            // The first click on a new column sorts ascending, the second one descending.
            QTest::newRow(qPrintable(e + " by price")) << e << "h3" << QList<int>{NoneSupplier, 1, 2, NoSupplier};
            QTest::newRow(qPrintable(e + " by price, then down"))
                << e << "h3 h3" << QList<int>{NoSupplier, 2, 1, NoneSupplier};
            QTest::newRow(qPrintable(e + " by price, a notification keeps it"))
                << e << "h3 n" << QList<int>{NoneSupplier, 1, 2, NoSupplier};
            QTest::newRow(qPrintable(e + " the position header does nothing")) << e << "h0" << up;
        }
    }
    void onlyTheUsersListingReverses()
    {
        QFETCH(QString, engine);
        QFETCH(QString, steps);
        QFETCH(QList<int>, incomes);
        TFormIncomeList *list = open(engine);
        QVERIFY(list);
        // Header clicks need a window that is laid out and on screen; before that the sections may
        // not have their final places.
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // An empty step text gives no step at all thanks to SkipEmptyParts, where a plain split
        // would give one empty step.
        for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("l"))
                trigger(list, "ListIncome");
            else if (step.startsWith(u'h'))
                clickHeader(list->ListView, step.mid(1).toInt());
            else if (step == QLatin1String("n"))
                NotificationBus::post(Notify::IncomeUpdated, 1);
            else if (step == QLatin1String("a"))
                activateElsewhereAndBack(list);
            // Delivers what the step posted before the next one begins. Otherwise two
            // notifications could still be waiting when the rows are compared.
            settle();
        }
        QCOMPARE(rowIds(list->ListView), incomes);
    }

    // Deliveries booked anywhere reach every open income list: the income dialog's and the goods card's.
    void deliveriesBookedElsewhereAreListed_data() { TestDatabase::addEngineRows(); }
    void deliveriesBookedElsewhereAreListed()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        // The period runs to today because deliveries booked by the dialogs get today's date. It
        // also takes in the one of March, so the list starts with five rows.
        TFormIncomeList *list = open(engine, January10, Clock::today());
        QVERIFY(list);
        const int before = list->ListView->rowCount();

        // The goods card's "Оприходовать".
        TFormGoodsList *goods = p.openCategory(Filters);
        QVERIFY(goods);
        // The answer is registered before the action that opens the card, as the handler runs in
        // place of the modal loop while trigger() is still at work.
        prompt.answerDialog([](QDialog *d) {
            auto *card = qobject_cast<TFormGoods *>(d);
            card->edQuantity->setText(QStringLiteral("4"));
            card->edIncomePrice->setText(QStringLiteral("80"));
            card->sbIncome->click();
            return int(QDialog::Rejected);
        });
        goods->ListView->selectRow(goods->ListView->findRowById(Alpha));
        trigger(goods, "UpdGoods");
        settle();
        // The card was left with Rejected, yet the delivery is there: "Оприходовать" books at once
        // and does not wait for the card's OK.
        QCOMPARE(list->ListView->rowCount(), before + 1);

        // The income list's own dialog, opened with a double click below the rows.
        p.w->main->mdiArea()->setActiveSubWindow(list->subWindow());
        settle();
        QString caption;
        prompt.answerDialog([&caption](QDialog *d) {
            auto *income = qobject_cast<TFormIncome *>(d);
            caption = income->windowTitle();
            income->lbGoods->setItemIndex(income->lbGoods->IndexOfID(Delta));
            income->edQuantity->setText(QStringLiteral("2"));
            income->edPr->setText(QStringLiteral("450"));
            income->sbAdd->click();
            return int(QDialog::Rejected);
        });
        // Three pixels above the lower edge of the viewport. The six rows must end higher than
        // that, or the double click would hit a row and open the dialog for a change.
        const QPoint below(10, list->ListView->viewport()->height() - 3);
        QTest::mouseDClick(list->ListView->viewport(), Qt::LeftButton, {}, below);
        settle();
        QCOMPARE(prompt.errors(), QStringList());
        QCOMPARE(caption, QStringLiteral("Оформление прихода товара - Добавление"));
        QCOMPARE(list->ListView->rowCount(), before + 2);
        // The five deliveries of the fixture, 4 at 80,00 and 2 at 450,00.
        QCOMPARE(list->total(), Money::fromUnits(33507000) + Money::fromWhole(320) + Money::fromWhole(900));
    }

    // A change through the list: the dialog opens on the selected row and the row shows the change.
    void aChangeFromTheListShowsInIt_data() { TestDatabase::addEngineRows(); }
    void aChangeFromTheListShowsInIt()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        TFormIncomeList *list = open(engine);
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const int row = list->ListView->findRowById(2);
        // The pop-up's "Изменить" only with a row selected.
        emit list->pmIncome->aboutToShow();
        QVERIFY(!list->UpdIncome->isEnabled());
        list->ListView->selectRow(row);
        emit list->pmIncome->aboutToShow();
        QVERIFY(list->UpdIncome->isEnabled());
        // The order of the actions is compared too, since it is the order of the entries in the
        // menu.
        QCOMPARE(list->pmIncome->actions(), (QList<QAction *>{list->ListIncome, list->AddIncome, list->UpdIncome}));
        QString caption;
        bool bothButtons = false;
        // Reads the state of the dialog first, then changes 5 to 6 and clicks "Изменить". The
        // result returned is the one the dialog set itself, not one made up by the test.
        prompt.answerDialog([&](QDialog *d) {
            auto *income = qobject_cast<TFormIncome *>(d);
            caption = income->windowTitle();
            bothButtons = income->sbAdd->isEnabled() && income->sbUpd->isEnabled();
            income->edQuantity->setText(QStringLiteral("6"));
            income->sbUpd->click();
            return d->result();
        });
        // The middle of the cell with the goods name, computed from the view, so the clicks hit
        // the row wherever the layout has put it.
        const QRect cell = list->ListView->visualRect(list->ListView->reportModel()->index(row, 1));
        QTest::mouseClick(list->ListView->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->ListView->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        QCOMPARE(prompt.errors(), QStringList());
        QCOMPARE(caption, QStringLiteral("Оформление прихода товара - Изменение"));
        QVERIFY(bothButtons);
        // Looked up again by ID, because the refresh after the change rebuilds the rows and the
        // old row number need not hold any more.
        const int now = list->ListView->findRowById(2);
        QCOMPARE(list->ListView->cellText(now, TFormIncomeList::ColQuantity), QStringLiteral("6"));
        // 6 at 210,00 make 1260,00; the line total follows the new quantity.
        QCOMPARE(list->ListView->cellText(now, TFormIncomeList::ColTotal), money(12600000));
        QCOMPARE(list->ListView->selectedIds(), QList<int>{2}); // still the row the user worked on
        // Deliveries 1 and 2 of this article bring 5 and 6 pieces. The change added the difference
        // of one to the received quantity and not the whole 6.
        QCOMPARE(p.count("SELECT [in] FROM Товар WHERE ID = 1"), 11);
    }

    // The delivery note: its title, the period with the sum, the columns, the rows, and pages that
    // continue without headings.
    void theDeliveryNote_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("extraRows");
        QTest::addColumn<QString>("period");
        QTest::newRow("a period") << January10 << February15 << 0 << " c 10.01.2024 по 15.02.2024";
        // Two deliveries of that day and 60 extra ones make 62 rows, more than one page takes. A
        // period of a single day is worded "от" with one date.
        QTest::newRow("one day, two pages") << February15 << February15 << 60 << " от 15.02.2024";
    }
    void theDeliveryNote()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, extraRows);
        QFETCH(QString, period);
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        QStringList rows;
        // Quantities run 1, 2, 3 and again 1, so the totals 10,25, 20,50 and 30,75 repeat twenty
        // times each. That is what makes the search for printed totals below strict about repeated
        // amounts.
        for (int i = 0; i < extraRows; ++i)
            rows << QStringLiteral("INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) "
                                   "VALUES (4, %1, 10.25, '2024-02-15', 2)")
                        .arg(1 + i % 3);
        TestDatabase::exec(p.cs, MoreIncomes + rows);
        trigger(p.w->main.get(), "IncomeList");
        settle();
        auto *list = qobject_cast<TFormIncomeList *>(p.w->main->mdiArea()->activeSubWindow()->widget());
        list->DateStart->setDate(start);
        list->DateEnd->setDate(end);
        trigger(list, "ListIncome");
        // The pickers moved after the listing: the note stays with the rows it prints.
        list->DateEnd->setDate(QDate(2030, 1, 1));

        QList<TPreViewPanel::TextOut> drawn, printed;
        QString caption;
        const QString pdf = testEnvironment().path(QStringLiteral("delivery-note.pdf"));
        // Records the same panel twice: what it paints on screen goes to drawn, what it writes
        // into the PDF goes to printed. The texts are compared after the dialog has closed.
        prompt.answerDialog([&](QDialog *d) {
            auto *preview = static_cast<TFormIncomePrint *>(d);
            caption = preview->windowTitle();
            TPreViewPanel *panel = preview->PreviewPanel;
            // A fixed page size keeps the layout independent of the printers installed on the
            // machine.
            panel->FitToPage(PrinterPage{false, 2480, 3508}); // A4 at 300 dots per inch
            panel->setRecorder(&drawn);
            panel->grab();
            panel->setRecorder(&printed);
            panel->SaveToPdf(pdf);
            // The recorders are lists on the test's stack, so the panel must let go of them before
            // it can paint again.
            panel->setRecorder(nullptr);
            return int(QDialog::Rejected);
        });
        trigger(list, "doPrint");
        QCOMPARE(prompt.errors(), QStringList());
        QCOMPARE(caption, QStringLiteral("Предварительный просмотр печати прихода товара"));
        QVERIFY(QFile::exists(pdf));

        const int page = TPreViewPanel::PortraitWidth;
        // The texts come in the order they are drawn: 0 is the title, 1 the subtitle, 2 to 8 the
        // seven headings, and 9 the first cell of the first row.
        QCOMPARE(drawn.at(0).text, QStringLiteral("Н А К Л А Д Н А Я"));
        QCOMPARE(drawn.at(0).y, 20);
        // Left edge plus half the text width must meet the middle of the page. One unit of play
        // allows for the integer divisions.
        QVERIFY(qAbs(drawn.at(0).x + QFontMetrics(drawn.at(0).font).horizontalAdvance(drawn.at(0).text) / 2 -
                     page / 2) <= 1);
        // The period is the one listed, not the end of 2030 now standing in the picker, and the
        // sum is the text of the total field.
        QCOMPARE(drawn.at(1).text, period + QStringLiteral(" ( на сумму ") + list->edTotal->text() + u')');
        QCOMPARE(drawn.at(1).y, 46);
        QStringList captions;
        for (int i = 2; i < 9; ++i) {
            captions << drawn.at(i).text;
            QCOMPARE(drawn.at(i).y, 66);
        }
        QCOMPARE(captions, (QStringList{"Поз.", "Товар", "Кол-во", "Цена", "Итого", "Поставщик", "Дата"}));
        QCOMPARE(drawn.at(2).x, 25);
        QCOMPARE(drawn.at(9).text, QStringLiteral("001"));
        QCOMPARE(drawn.at(9).y, 81);
        // Holds for whatever is drawn: a long goods name or a large total may not run into the
        // right margin of 25.
        for (const auto &t : drawn) {
            const int width = QFontMetrics(t.font).horizontalAdvance(t.text);
            QVERIFY2(t.x + width <= page - 25,
                     qPrintable(QStringLiteral("%1 ends at %2").arg(t.text).arg(t.x + width)));
        }

        // Every row's total is printed whole, and the sum in the subtitle is the sum of them.
        QStringList printedTexts;
        for (const auto &t : printed)
            printedTexts << t.text;
        Money sum;
        for (int r = 0; r < list->ListView->rowCount(); ++r) {
            const QString total = list->ListView->cellText(r, TFormIncomeList::ColTotal);
            // Each total found is taken out of the list, so twenty rows of 10,25 need twenty
            // printed texts and one cannot serve for all.
            const int at = printedTexts.indexOf(total);
            QVERIFY2(at >= 0, qPrintable(total + QStringLiteral(" was not printed whole")));
            printedTexts.removeAt(at);
            // Reads the shown text back into an amount, so the sum is built from what is on the
            // paper and not from the database.
            const PriceReading amount = readPrice(total, QStringLiteral("Итого"));
            QVERIFY2(amount.ok, qPrintable(total));
            sum += amount.amount;
        }
        QCOMPARE(formatMoney(sum), list->edTotal->text());

        const bool twoPages = extraRows > 0;
        // The text "next page" is looked for in the screen drawing, where it marks that the rows
        // go on; with a single page it must be absent.
        const bool marked = std::any_of(drawn.cbegin(), drawn.cend(),
                                        [](const auto &t) { return t.text == QLatin1String("next page"); });
        QCOMPARE(marked, twoPages);
        QCOMPARE(printed.last().page, twoPages ? 2 : 1);
        if (twoPages) {
            // The check above has shown that the last text is on page 2, so this search finds
            // something and the iterator may be dereferenced.
            const auto second =
                std::find_if(printed.cbegin(), printed.cend(), [](const auto &t) { return t.page == 2; });
            QCOMPARE(second->y, 20);
            QCOMPARE(second->x, 25);
            // The page opens directly with a row's position number, at the height where the first
            // page has its title.
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{3}$")).match(second->text).hasMatch());
            for (auto t = second; t != printed.cend(); ++t)
                QVERIFY(t->text != QLatin1String("Н А К Л А Д Н А Я") && t->text != QLatin1String("Поз."));
        }
    }

    // Exports the four deliveries of the default period in ascending order, as open() leaves them,
    // and reads the file back as text.
    void theExportWritesTheList()
    {
        ScriptedPrompt prompt;
        TFormIncomeList *list = open(QStringLiteral("sqlite"));
        QVERIFY(list);
        const QString file = testEnvironment().path(QStringLiteral("incomes.csv"));
        prompt.answerFile(file);
        trigger(list, "SaveToFile");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The byte order mark is removed, or the first line would not equal its title. Either kind
        // of line end is accepted.
        const QStringList lines =
            QString::fromUtf8(f.readAll()).remove(QChar(0xfeff)).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        // A title line, the headings and four rows.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), QStringLiteral("Список Прихода"));
        QCOMPARE(lines.at(1), QStringLiteral("Поз.,Товар,Кол-во,Цена,Итого,Поставщик,Дата"));
        // Just the beginning and the end of the row are compared; the two formatted amounts
        // between them are left out.
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("001,Bravo filter,5,")), qPrintable(lines.at(2)));
        QVERIFY(lines.at(2).endsWith(QStringLiteral(",Автодеталь,10.01.2024")));
    }

    void closingAnnouncesIt()
    {
        TFormIncomeList *list = open(QStringLiteral("sqlite"));
        QVERIFY(list);
        QVERIFY(!p.w->main->logoPanel()->isVisible());
        // A QPointer turns null when its object is destroyed, so the check below asks about the
        // deletion itself and not about a hidden window.
        QPointer<TFormIncomeList> watched = list;
        list->closeChild();
        settle();
        // A deleteLater() may still be pending after events were processed, since Qt holds it back
        // until control returns to the proper loop level. This call carries it out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        // The logo panel comes back once no child window is left.
        QVERIFY(p.w->main->logoPanel()->isVisible());
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included at the end, after the definition.
QTEST_MAIN(TestIncomeList)
#include "tst_income_list.moc"
