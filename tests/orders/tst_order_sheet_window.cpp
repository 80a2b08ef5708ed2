/*
 * Drives the order sheet window through its own actions and compares rows, total, database lines,
 * notifications, prompts, the printed page and the exported file with values worked out from a few
 * fixed lines. The Фильтры sheet starts with Alpha 1, Bravo 2 and Charlie 4 at prices 0, 210 and
 * 55, which gives the total of 640 used below. Bravo is on the Кузов sheet as well, so a command
 * that hits the wrong sheet shows up. A test starts the program, opens a window, queues answers in
 * a ScriptedPrompt and only then triggers the action that asks.
 */
#include "controls/data_module.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "cut_off_texts.h"
#include "movements/sale_dialog.h"
#include "order_fixture.h"
#include "printing/form_income_print.h"
#include "printing/preview_panel.h"
#include "printing/printer_page.h"
#include "scripted_prompt.h"
#include "test_env.h"
#include "write_witness.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace GoodsFixture;
using namespace OrderFixture;

namespace {

// Goes through the application's locale instead of a fixed pattern, so the expected text follows
// the same date format as the cells.
QString shortDate(const QDate &d)
{
    return appLocale().toString(d, QLocale::ShortFormat);
}

// Takes whole currency units, so money(55) is the text expected for a price of 55. Amounts with a
// fraction are built from Money directly.
QString money(qint64 whole)
{
    return formatMoney(Money::fromWhole(whole));
}

void clickHeader(TReportList *list, int section)
{
    QHeaderView *h = list->header();
    // Aims at the middle of the section, away from the edges where a press would start a column
    // resize. sectionViewportPosition() allows for scrolling, so the point fits the viewport,
    // which is the widget that has to receive the click.
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    settle();
}

void selectRows(TReportList *list, const QList<int> &rows)
{
    // The old selection goes first because the rows are then added one by one; anything left over
    // would be deleted along with them in the tests that follow with DelList.
    list->clearSelection();
    for (int r : rows)
        list->selectRow(r, false);
}

// Picks the branch of mendedFaults(). The values travel through the test table as int, which needs
// no meta type registration for the enum.
enum Fault { NamesRefreshed, LineOfAnotherDay, StaleChooser, LineOfNoSheet, SheetDeleted };

// Finds the first row with exactly this name, or -1 if none is on show. An article with lines on
// several days can have several rows, so a caller that means one of them has to narrow the listing
// first.
int rowNamed(const TReportList *list, const QString &name)
{
    return column(list, TFormOrderList::ColNamed).indexOf(name);
}

} // namespace

// Each data row gets a program and database of its own through start() and cleanup(), so tests may
// drop tables or refuse deletes without touching the next one. The helpers above the slots section
// are not run as tests.
class TestOrderSheetWindow : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    QList<QPair<int, int>> notifications;

    TFMainPro *main() const { return p.w->main.get(); }
    void start(const QString &engine, bool administrator = false)
    {
        p.start(engine, administrator);
        TestDatabase::exec(p.cs, OrderFixture::statements());
        auto own = main()->onNotification;
        // Puts the recorder in front of the form's own handler and passes every call on, so the
        // program behaves as usual while the test listens. This needs the main window, hence the
        // place after p.start().
        main()->onNotification = [this, own](int code, int argument) {
            notifications.append({code, argument});
            if (own)
                own(code, argument);
        };
    }
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto &n : notifications)
            out << n.first;
        return out;
    }
    // The window on the Фильтры sheet.
    TFormOrderList *openFilters()
    {
        // A new window opens on Кузов, the first name in order, so the other sheet has to be
        // chosen. Null is passed on if no window came up.
        TFormOrderList *w = openOrderSheet(main());
        if (w)
            chooseSheet(w, FiltersSheet);
        return w;
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // An empty listener replaces one a test may have left, so that it is not called with
        // objects of a test that is over. This also runs after a failed check, which leaves the
        // test function early.
        DbTrace::setListener({});
        notifications.clear();
        p.stop();
    }

    // The command opens a maximised window on the first sheet; each line with its article, the price
    // of the article's latest delivery (of two on one day, the one booked last) and the total.
    void opensOnTheFirstSheetWithPricesAndTotal_data() { TestDatabase::addEngineRows(); }
    void opensOnTheFirstSheetWithPricesAndTotal()
    {
        QFETCH(QString, engine);
        // Set up before the program starts, so the check at the end that nothing was shown covers
        // the start as well.
        ScriptedPrompt prompt;
        start(engine);
        TFormOrderList *w = openOrderSheet(main());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Лист заказа"));
        QVERIFY(w->subWindow()->isMaximized());
        QCOMPARE(w->cb_OrderLists->count(), 2);
        QCOMPARE(w->cb_OrderLists->SelectedID(), int(BodySheet)); // Кузов comes first
        QCOMPARE(column(w->ListView, TFormOrderList::ColNamed), QStringList{"Bravo filter"});

        chooseSheet(w, FiltersSheet);
        QCOMPARE(w->shownSheet(), int(FiltersSheet));
        QCOMPARE(column(w->ListView, TFormOrderList::ColNamed),
                 (QStringList{"Alpha filter", "Bravo filter", "Charlie plug ABC"}));
        QStringList charlie;
        for (int c = 0; c < w->ListView->columnCount(); ++c)
            charlie << w->ListView->cellText(2, c);
        // Row 2 is Charlie: quantity 4 at 55 gives 220, and the date is that of the order line,
        // yesterday.
        QCOMPARE(charlie, (QStringList{"003", "Charlie plug ABC", "Febi", "N-200", "X-2", "M-1", "4", money(55),
                                       money(220), shortDate(Clock::today().addDays(-1))}));
        QCOMPARE(column(w->ListView, TFormOrderList::ColPrice), (QStringList{money(0), money(210), money(55)}));
        // Quantity times price for each row: 1 x 0, 2 x 210 and 4 x 55, together the 640 checked
        // below.
        QCOMPARE(column(w->ListView, TFormOrderList::ColSum), (QStringList{money(0), money(420), money(220)}));
        QCOMPARE(w->ListView->cellText(0, TFormOrderList::ColDate), shortDate(QDate(2024, 1, 5)));
        // The row ID is the article's ID, not the position in the list and not a number of the
        // line.
        QCOMPARE(w->ListView->rowId(1), int(Bravo));
        QCOMPARE(w->total(), Money::fromWhole(640));
        QCOMPARE(w->edTotal->text(), money(640));
        QVERIFY(prompt.shown.isEmpty());
    }

    // The period shows the lines of its days, both ends included.
    void periodLimitsTheLines_data() { TestDatabase::addEngineRows(); }
    void periodLimitsTheLines()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormOrderList *w = openFilters();
        // With the box cleared the two dates count. They start out as yesterday and today, which
        // leaves out Alpha's line of 5 January 2024.
        w->cbGetAll->setChecked(false);
        QCOMPARE(w->DateStart->date(), Clock::today().addDays(-1));
        QCOMPARE(w->DateEnd->date(), Clock::today());
        trigger(w, "GetList");
        QCOMPARE(column(w->ListView, TFormOrderList::ColNamed).size(), 2);
        QVERIFY(!column(w->ListView, TFormOrderList::ColNamed).contains(QStringLiteral("Alpha filter")));
        // Alpha has a price of 0, so the total stays at 640 although one row fewer is shown.
        QCOMPARE(w->total(), Money::fromWhole(640));

        ScriptedPrompt prompt;
        // The end stays at today, so the period now starts after it ends. The listing has to stop
        // with a message before it touches the rows.
        w->DateStart->setDate(Clock::today().addDays(1));
        trigger(w, "GetList");
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY(prompt.texts().first().startsWith(QStringLiteral("Начало периода")));
        QCOMPARE(w->ListView->rowCount(), 2); // the rows on show stay
    }

    // What the sale dialog puts on the chosen sheet shows in the windows of that sheet at once.
    void linesFromTheSaleDialogShowWithTheLastDeliveryPrice_data() { TestDatabase::addEngineRows(); }
    void linesFromTheSaleDialogShowWithTheLastDeliveryPrice()
    {
        QFETCH(QString, engine);
        start(engine, true);
        // Takes Bravo, whose ID is 1, off the Фильтры sheet only. Its line on Кузов with quantity
        // 5 remains and serves as the counter-check at the end.
        TestDatabase::exec(p.cs, {"DELETE FROM [Лист заказа] WHERE id_goods = 1 AND id_list = 1"});
        TFormGoodsList *goods = p.openCategory(Filters);
        TFormOrderList *filters = openFilters();
        // openOrderSheet() brings up a second window beside the first, so one notification can be
        // watched in a window of the changed sheet and in one of another sheet.
        TFormOrderList *body = openOrderSheet(main());
        QCOMPARE(column(filters->ListView, TFormOrderList::ColNamed).size(), 2);

        ScriptedPrompt prompt;
        // Filled inside the handler and compared after it: QCOMPARE contains a bare return and
        // cannot stand in a lambda that returns a value.
        int sheetInDialog = 0;
        prompt.answerDialog([&](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            sale->show();
            sheetInDialog = sale->cb_OrderLists->SelectedID();
            sale->seQOrder->setValue(3);
            sale->sbAddToOrderList->click();
            // The dialog is turned down on purpose. The button alone must have put the line on the
            // sheet, without the sale being booked.
            sale->reject();
            return sale->result();
        });
        goods->ListView->selectRow(goods->ListView->findRowById(Bravo));
        trigger(goods, "SaleIt");
        settle();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(sheetInDialog, int(FiltersSheet)); // named like the category
        QVERIFY(codes().contains(Notify::OrderLinesAdded));

        const int row = rowNamed(filters->ListView, QStringLiteral("Bravo filter"));
        QVERIFY(row >= 0);
        QCOMPARE(filters->ListView->cellText(row, TFormOrderList::ColQuantity), QStringLiteral("3"));
        QCOMPARE(filters->ListView->cellText(row, TFormOrderList::ColPrice), money(210));
        QCOMPARE(filters->ListView->cellText(row, TFormOrderList::ColSum), money(630));
        QCOMPARE(filters->ListView->cellText(row, TFormOrderList::ColDate), shortDate(Clock::today()));
        // Charlie's 4 x 55 = 220 and Bravo's new 3 x 210 = 630; Alpha adds 0.
        QCOMPARE(filters->total(), Money::fromWhole(220 + 630));
        // A refresh keeps the order on show: still by name, ascending.
        QCOMPARE(column(filters->ListView, TFormOrderList::ColNamed),
                 (QStringList{"Alpha filter", "Bravo filter", "Charlie plug ABC"}));
        // The window on Кузов still shows its own line of 5, so the new line did not spread to a
        // sheet it was not meant for.
        QCOMPARE(column(body->ListView, TFormOrderList::ColQuantity), QStringList{"5"});
    }

    // The faults of the first version, each with what must be left of the lines afterwards.
    void mendedFaults_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QStringList>("left");
        // The texts read article:quantity:sheet. Bravo is 1, Alpha 2, Charlie 3 and Delta 4;
        // Фильтры is sheet 1 and Кузов sheet 2. So "1:2:1" is two of Bravo on Фильтры, this one is
        // Delta on no sheet, and "2:6:9" is six of Alpha on sheet 9, which has no name in the
        // table.
        const QString noSheet = QStringLiteral("4:1:-1");
        for (const QString &e : TestDatabase::engines()) {
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference and try to copy the row, which Qt does not allow. The engine's name goes
            // in front to keep the row names distinct.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("after the names were read again the delete stays on the sheet on show")
                << e << int(NamesRefreshed) << QStringList{noSheet, "2:1:1", "3:4:1", "1:5:2", "2:6:9"};
            *row("the delete takes the line on show, not the article's other days")
                << e << int(LineOfAnotherDay) << QStringList{noSheet, "1:2:1", "2:1:1", "3:4:1", "1:5:2", "2:6:9"};
            *row("a chooser that missed a sheet still gives the next ID")
                << e << int(StaleChooser) << QStringList{noSheet, "1:2:1", "2:1:1", "3:4:1", "1:5:2", "2:6:9"};
            *row("the clean-up after a delete keeps the lines of no sheet")
                << e << int(LineOfNoSheet) << QStringList{noSheet, "1:2:1", "2:1:1", "1:5:2"};
            *row("a deleted sheet takes its lines at once")
                << e << int(SheetDeleted) << QStringList{noSheet, "1:2:1", "2:1:1", "3:4:1"};
        }
    }
    void mendedFaults()
    {
        QFETCH(QString, engine);
        QFETCH(int, fault);
        QFETCH(QStringList, left);
        start(engine, true);
        ScriptedPrompt prompt;
        TFormOrderList *w = openFilters();
        QVERIFY(w);
        switch (fault) {
        case NamesRefreshed:
            // Makes the window read the sheet names again. If the box lost its choice in doing so,
            // the delete below could go to another sheet: "1:2:1" has to disappear, while Bravo's
            // line "1:5:2" on Кузов stays.
            NotificationBus::post(Notify::OrderSheetNamesChanged, 0);
            settle();
            QCOMPARE(w->cb_OrderLists->SelectedID(), int(FiltersSheet));
            selectRows(w->ListView, {rowNamed(w->ListView, QStringLiteral("Bravo filter"))});
            prompt.answer(UserPrompt::Ok);
            trigger(w, "DelList");
            break;
        case LineOfAnotherDay:
            // Alpha now has two lines on this sheet, 1 from January 2024 and 7 from today. The
            // period leaves only today's on show, so the lookup by name is unambiguous, and after
            // the delete "2:1:1" must still be there.
            TestDatabase::exec(p.cs, {line(Alpha, Clock::today(), 7, FiltersSheet)});
            w->cbGetAll->setChecked(false);
            trigger(w, "GetList");
            QCOMPARE(w->ListView->cellText(rowNamed(w->ListView, QStringLiteral("Alpha filter")),
                                           TFormOrderList::ColQuantity),
                     QStringLiteral("7"));
            selectRows(w->ListView, {rowNamed(w->ListView, QStringLiteral("Alpha filter"))});
            prompt.answer(UserPrompt::Ok);
            trigger(w, "DelList");
            break;
        case StaleChooser:
            // Another workstation adds sheet 3; this window's box has not seen it.
            TestDatabase::exec(p.cs, {"INSERT INTO [Список листов заказа] (id, named) VALUES (3, 'С другого места')"});
            prompt.answerInput(QStringLiteral("Апрель"));
            trigger(w, "NewOrderList");
            settle();
            // The ID has to come from the table, where 3 is already taken. Counting on from the
            // two names in the box would give 3 again.
            QCOMPARE(p.count("SELECT id FROM [Список листов заказа] WHERE named = 'Апрель'"), 4);
            QVERIFY(notifications.contains({Notify::OrderSheetNamesChanged, 4}));
            QCOMPARE(w->cb_OrderLists->count(), 4);
            QCOMPARE(w->cb_OrderLists->SelectedID(), 4); // the window goes to the sheet it created
            QCOMPARE(w->ListView->rowCount(), 0);
            break;
        case LineOfNoSheet:
            // With the names window open, a delete is followed by a clean-up: the line on the
            // unnamed sheet 9 goes together with Charlie's, while Delta's line on sheet -1 has to
            // survive it.
            main()->EditListOfList->trigger();
            settle();
            selectRows(w->ListView, {rowNamed(w->ListView, QStringLiteral("Charlie plug ABC"))});
            prompt.answer(UserPrompt::Ok);
            trigger(w, "DelList");
            break;
        case SheetDeleted: {
            // A second window shows the sheet that is about to go, while w stays on Фильтры. One
            // has to fall back to no sheet and the other must keep its choice.
            TFormOrderList *body = openOrderSheet(main());
            QCOMPARE(body->shownSheet(), int(BodySheet));
            TFormEditList *names = TFormEditList::showIn(*main());
            names->lbSheetNames->setItemIndex(names->lbSheetNames->IndexOfID(BodySheet));
            prompt.answer(UserPrompt::Yes);
            names->aListDelExecute();
            // Gone with the sheet, before any window has heard of it.
            QCOMPARE(p.count("SELECT COUNT(*) FROM [Лист заказа] WHERE id_list = 2"), 0);
            settle();
            QCOMPARE(body->cb_OrderLists->count(), 1);
            QCOMPARE(body->cb_OrderLists->SelectedID(), -1);
            QCOMPARE(body->shownSheet(), int(NoOrderSheet));
            // Sheet -1 is not empty: it lists the lines that belong to no sheet, here Delta's.
            QCOMPARE(column(body->ListView, TFormOrderList::ColNamed), QStringList{"Delta belt"});
            QCOMPARE(w->cb_OrderLists->SelectedID(), int(FiltersSheet));
            break;
        }
        }
        // Some branches end right after triggering the delete, so the notifications still have to
        // be worked off before the lines are compared; the clean-up on sheet 9 is among the
        // effects looked for.
        settle();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(lines(p.cs), left);
    }

    // Only the user's own listing turns the order; a refresh, also of another sheet, keeps it. The
    // columns without a position (Tag 0) order by the line's day and then the name.
    void orderingTurnsOnlyForTheUser_data() { TestDatabase::addEngineRows(); }
    void orderingTurnsOnlyForTheUser()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormOrderList *w = openFilters();
        const QStringList byName{"Alpha filter", "Bravo filter", "Charlie plug ABC"};
        const QStringList byDay{"Alpha filter", "Charlie plug ABC", "Bravo filter"};
        auto names = [w] { return column(w->ListView, TFormOrderList::ColNamed); };
        QCOMPARE(names(), byName);
        // Listing the same sheet again by the user's own action turns the order, here from
        // ascending to descending.
        trigger(w, "GetList");
        QCOMPARE(names(), QStringList(byName.rbegin(), byName.rend()));
        // Posted without any change in the table, so a difference in the rows could only come from
        // the refresh itself.
        NotificationBus::post(Notify::OrderLinesAdded, 0);
        settle();
        QCOMPARE(names(), QStringList(byName.rbegin(), byName.rend()));
        chooseSheet(w, FiltersSheet);
        QCOMPARE(names(), QStringList(byName.rbegin(), byName.rend()));

        // Price has no position to sort by, so the day decides: Alpha in January 2024, Charlie
        // yesterday, Bravo today.
        clickHeader(w->ListView, TFormOrderList::ColPrice);
        QCOMPARE(names(), byDay);
        trigger(w, "GetList");
        QCOMPARE(names(), QStringList(byDay.rbegin(), byDay.rend()));
        clickHeader(w->ListView, TFormOrderList::ColQuantity);
        QCOMPARE(column(w->ListView, TFormOrderList::ColQuantity), (QStringList{"1", "2", "4"}));
        // The numbers count the rows as shown, so they run from 001 again after each sort instead
        // of moving with their articles.
        QCOMPARE(column(w->ListView, TFormOrderList::ColPosition), (QStringList{"001", "002", "003"}));
    }

    void deleteAsksOnceForTheSelection_data()
    {
        QTest::addColumn<QString>("engine");
        // One column drives both the scripted answer and the expectations, which the test derives
        // by comparing it with Ok.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("OK deletes each line and says so for each")
                << e << int(UserPrompt::Ok) << QStringList{"4:1:-1", "1:5:2", "2:6:9"};
            *row("No keeps them") << e << int(UserPrompt::No)
                                  << QStringList{"4:1:-1", "1:2:1", "2:1:1", "3:4:1", "1:5:2", "2:6:9"};
        }
    }
    void deleteAsksOnceForTheSelection()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        start(engine);
        TFormOrderList *w = openFilters();
        ScriptedPrompt prompt;
        trigger(w, "DelList"); // nothing selected: nothing asked
        QVERIFY(prompt.shown.isEmpty());

        selectRows(w->ListView, {0, 1, 2});
        prompt.answer(UserPrompt::Button(answer));
        // Cleared after the window was opened, so that the count below covers this delete only.
        notifications.clear();
        trigger(w, "DelList");
        settle();
        QCOMPARE(prompt.texts(), QStringList{"Удалить детали из списка заказа? (всего=3 шт.)"});
        QCOMPARE(lines(p.cs), left);
        // There is one question for the whole selection but one notification for each line, so
        // three rows give three, and No gives none.
        QCOMPARE(codes().count(Notify::OrderLinesDeleted), answer == UserPrompt::Ok ? 3 : 0);
        QCOMPARE(w->ListView->rowCount(), answer == UserPrompt::Ok ? 0 : 3);
        QCOMPARE(w->edTotal->text(), answer == UserPrompt::Ok ? money(0) : money(640));
    }

    // The chosen lines go in one transaction: one refused keeps them all, nobody hears of a deletion,
    // and the error comes once the transaction is over.
    void aRefusedLineKeepsTheOthers_data() { TestDatabase::addEngineRows(); }
    void aRefusedLineKeepsTheOthers()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormOrderList *w = openFilters();
        QVERIFY(w);
        // Refuses the delete of article 3, Charlie, which is the last of the three selected rows.
        // Lines deleted ahead of it have to come back when the transaction is rolled back.
        refuseOn(*SessionState.CurrentConnection, QStringLiteral("DELETE"), QStringLiteral("лист заказа"),
                 QStringLiteral("OLD.id_goods = 3"));
        const QStringList before = lines(p.cs);
        ScriptedPrompt prompt;
        // Watches the prompts: its blocked list has to stay empty, which means that the error
        // message did not come up while the transaction was still open.
        WriteWitness witness(prompt);
        selectRows(w->ListView, {0, 1, 2});
        prompt.answer(UserPrompt::Ok);
        notifications.clear();
        trigger(w, "DelList");
        settle();
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().contains(QStringLiteral("refused")), qPrintable(prompt.errors().first()));
        QVERIFY2(witness.blocked.isEmpty(), qPrintable(witness.blocked.join(u'\n')));
        QCOMPARE(lines(p.cs), before);
        QCOMPARE(codes().count(Notify::OrderLinesDeleted), 0);
        // The window keeps its three rows, in step with the unchanged lines in the table.
        QCOMPARE(w->ListView->rowCount(), 3);
    }

    void newSheetName_data()
    {
        QTest::addColumn<QString>("engine");
        // A QVariant can be invalid, which sets a cancelled prompt apart from an answer of blanks.
        // A plain string column could not hold that difference.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("sheets");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("the same text is refused")
                << e << QVariant(QStringLiteral("Кузов")) << QStringLiteral("Список \"Кузов\" уже существует!") << 2;
            *row("other letter case is another name") << e << QVariant(QStringLiteral("кузов")) << QString() << 3;
            *row("a name with quotes and a percent sign")
                << e << QVariant(QStringLiteral("Заказ \"%1\" 100%")) << QString() << 3;
            *row("blanks only do nothing") << e << QVariant(QStringLiteral("   ")) << QString() << 2;
            *row("cancel does nothing") << e << QVariant() << QString() << 2;
        }
    }
    void newSheetName()
    {
        QFETCH(QString, engine);
        QFETCH(QVariant, answer);
        QFETCH(QString, message);
        QFETCH(int, sheets);
        start(engine);
        TFormOrderList *w = openFilters();
        ScriptedPrompt prompt;
        // An invalid variant becomes nullopt, the scripted form of cancelling; any other value is
        // handed over as typed, blanks included.
        prompt.answerInput(answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt);
        notifications.clear();
        trigger(w, "NewOrderList");
        settle();
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Заведение нового списка заказов"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Введите наименование нового списка"));
        QCOMPARE(prompt.errors(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список листов заказа]"), sheets);
        // The fixture has two sheets, so a count of 3 means that a name was added. Only then may
        // the change be announced.
        QCOMPARE(codes().contains(Notify::OrderSheetNamesChanged), sheets == 3);
        if (sheets == 3) {
            // Blanks around the name are cut off before it is stored, so the comparison trims the
            // answer too.
            QCOMPARE(w->cb_OrderLists->currentText(), answer.toString().trimmed());
            QCOMPARE(w->cb_OrderLists->SelectedID(), 3);
        }
    }

    // "Добавить заканчивающиеся": the articles at or below the threshold sold in the period, each
    // once, on the sheet on show; the threshold is kept for the next window.
    void runningOutGoodsGoOnTheSheet_data() { TestDatabase::addEngineRows(); }
    void runningOutGoodsGoOnTheSheet()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormOrderList *w = openOrderSheet(main()); // Кузов: Bravo only
        QCOMPARE(w->seReorderThreshold->value(), Settings::ReorderThresholdDefault);
        ScriptedPrompt prompt;

        // Charlie (1 left) was sold in February: nothing in the last two days.
        w->cbGetAll->setChecked(false);
        // With the box cleared the period is yesterday and today, and the window answers with a
        // message instead of adding a line.
        trigger(w, "AddRunningOut");
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY(prompt.texts().first().startsWith(QStringLiteral("Добавлять нечего")));

        prompt.clear();
        w->cbGetAll->setChecked(true);
        // The whole time counts now, so Charlie is found. Bravo is on this sheet already and must
        // not get a second line.
        trigger(w, "AddRunningOut");
        settle();
        QVERIFY(prompt.texts().isEmpty());
        QCOMPARE(column(w->ListView, TFormOrderList::ColNamed), (QStringList{"Bravo filter", "Charlie plug ABC"}));
        // Names are in ascending order, so row 1 is the added Charlie. It comes with quantity 1
        // and today's date.
        QCOMPARE(w->ListView->cellText(1, TFormOrderList::ColQuantity), QStringLiteral("1"));
        QCOMPARE(w->ListView->cellText(1, TFormOrderList::ColDate), shortDate(Clock::today()));
        trigger(w, "AddRunningOut"); // on the sheet now: not again
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Лист заказа] WHERE id_list = 2"), 2);
        // The list was cleared before the call that added Charlie, and that call said nothing, so
        // this one message belongs to the repeated call.
        QCOMPARE(prompt.texts().size(), 1);

        // The threshold is kept, 0 included.
        w->seReorderThreshold->setValue(0);
        // The action itself stores the threshold, so it has to be triggered before the setting is
        // read. Zero is a real value here and must not be taken for a missing one.
        trigger(w, "AddRunningOut");
        QCOMPARE(ReadSettingString(SessionState.Settings, Settings::Key, Settings::ReorderThreshold, true),
                 QStringLiteral("0"));
        // Only a window opened afterwards proves that the stored value is read back; w still holds
        // it in its own box.
        QCOMPARE(openOrderSheet(main())->seReorderThreshold->value(), 0);

        // Without a sheet there is nowhere to put them.
        prompt.clear();
        // Without a sheet the window lists the lines of sheet -1. The command must not add to
        // them, which is why their number is still 1 at the end.
        chooseSheet(w, NoOrderSheet);
        QCOMPARE(column(w->ListView, TFormOrderList::ColNamed), QStringList{"Delta belt"});
        trigger(w, "AddRunningOut");
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY(prompt.texts().first().startsWith(QStringLiteral("Лист заказа не выбран")));
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Лист заказа] WHERE id_list = -1"), 1);
    }

    // The printed sheet: its name on top, the title, the subtitle with a total that is the sum of
    // the printed line totals, and every text on the page.
    void printedSheetAddsUp_data() { TestDatabase::addEngineRows(); }
    void printedSheetAddsUp()
    {
        QFETCH(QString, engine);
        start(engine);
        // Amounts whose sum a binary float would not hold exactly.
        TestDatabase::exec(p.cs, {"INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) "
                                  "VALUES (2, 1, 0.10, '2024-03-01', 1)",
                                  line(Charlie, Clock::today(), 3, FiltersSheet)});
        // Opened after the extra delivery and line are in the tables, so its first listing already
        // includes them and no refresh is needed.
        TFormOrderList *w = openFilters();
        QList<TPreViewPanel::TextOut> drawn;
        QString caption;
        int pageWidth = 0;
        const QString pdf = testEnvironment().path(QStringLiteral("order-sheet.pdf"));
        ScriptedPrompt prompt;
        prompt.answerDialog([&](QDialog *d) {
            auto *preview = static_cast<TFormIncomePrint *>(d);
            caption = preview->windowTitle();
            TPreViewPanel *panel = preview->PreviewPanel;
            panel->FitToPage(std::nullopt);
            pageWidth = panel->width();
            // The recorder notes each text with its place and font while grab() paints the panel.
            // It points at a local list, so it is taken off again before the PDF is saved, which
            // also keeps the page from being recorded twice.
            panel->setRecorder(&drawn);
            panel->grab();
            panel->setRecorder(nullptr);
            panel->SaveToPdf(pdf);
            return int(QDialog::Rejected);
        });
        trigger(w, "PrintList");
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(caption, QStringLiteral("Предварительный просмотр печати списка заказываемого товара"));
        QVERIFY(QFile::exists(pdf));
        // The printer and the preview are back in portrait for the other lists.
        QCOMPARE(TDataModule1::instance()->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        // instance() hands out the shared preview, so a width left over from the landscape page
        // would carry over to the next list printed.
        QCOMPARE(TFormIncomePrint::instance()->PreviewPanel->width(), int(TPreViewPanel::PortraitWidth));

        const Money expected = Money::fromUnits(1000) + Money::fromWhole(420 + 220) + Money::fromWhole(55 * 3);
        QCOMPARE(w->total(), expected);
        QCOMPARE(drawn.at(0).text, QStringLiteral("(Фильтры)"));
        QCOMPARE(drawn.at(0).y, 10);
        QCOMPARE(drawn.at(1).text, QStringLiteral("ЛИСТ ЗАКАЗА"));
        QCOMPARE(drawn.at(1).y, 20);
        QCOMPARE(drawn.at(2).text, QStringLiteral(" от  ") + shortDate(Clock::today()) + QStringLiteral(" на сумму ") +
                                       formatMoney(expected));
        QCOMPARE(drawn.at(2).y, 46);
        QCOMPARE(drawn.at(3).text, QStringLiteral("Поз."));
        QCOMPARE(drawn.at(3).y, 66);

        // The line totals as printed, one per row, add up to the total of the subtitle.
        const int captions = w->ListView->columnCount();
        // Three heading texts come first, then the captions in column order, so the caption of a
        // column is at 3 plus its number. The amounts are drawn at the same x as their caption,
        // which is how the loop finds them.
        const int sumX = drawn.at(3 + TFormOrderList::ColSum).x;
        Money printed;
        int rows = 0;
        // Starts behind the headings and captions; otherwise the caption of the column itself
        // would match sumX and be counted as a row.
        for (int i = 3 + captions; i < drawn.size(); ++i) {
            if (drawn.at(i).x != sumX)
                continue;
            ++rows;
            bool ok = false;
            const QString amount = drawn.at(i).text;
            // rows has just been raised, so rows - 1 is the row of this amount. Equality with the
            // cell shows that the text was printed in full.
            QCOMPARE(amount, w->ListView->cellText(rows - 1, TFormOrderList::ColSum)); // not cut
            // Everything but digits and the comma is removed, since the formatted text may contain
            // group separators or a currency sign that the parser is not meant to see. The comma
            // is the decimal separator and has to stay.
            printed +=
                Money::fromDecimalText(QString(amount).remove(QRegularExpression(QStringLiteral("[^0-9,]"))), &ok);
            QVERIFY(ok);
        }
        // Alpha, Bravo and two lines of Charlie. Without this check a missing amount would show
        // only as a wrong sum.
        QCOMPARE(rows, 4);
        QCOMPARE(printed, expected);

        // The top line keeps the width of "поле" to the edge, by its own rule; the rest keeps 25.
        QCOMPARE(pageWidth, int(TPreViewPanel::PortraitHeight)); // landscape, for ten columns
        const int page = pageWidth;
        QVERIFY(drawn.at(0).x + QFontMetrics(drawn.at(0).font).horizontalAdvance(drawn.at(0).text) <= page);
        // Skips the sheet name at index 0, checked above against the full page width. The width is
        // measured with the font each text was drawn in, as the heading and the table may differ.
        for (const auto &t : drawn.mid(1)) {
            const int width = QFontMetrics(t.font).horizontalAdvance(t.text);
            QVERIFY2(t.x + width <= page - 25,
                     qPrintable(QStringLiteral("%1 at %2 ends at %3").arg(t.text).arg(t.x).arg(t.x + width)));
        }
    }

    // At the frame's usual size every control of both tool bars is in sight and shows its text whole,
    // a long sheet name included.
    void everyControlInSightAndWhole()
    {
        start(QStringLiteral("sqlite"));
        // Set before the window is opened, so the tool bars are laid out for this width from the
        // start.
        main()->resize(1024, 768);
        TestDatabase::exec(p.cs, {"INSERT INTO [Список листов заказа] (id, named) VALUES (3, "
                                  "'Тормозная система, барабаны')"});
        TFormOrderList *w = openOrderSheet(main());
        chooseSheet(w, 3);
        settle();
        // The element type is spelled out because the controls are of different classes, from
        // which the compiler could not deduce a common list type.
        for (QWidget *control : std::initializer_list<QWidget *>{w->cb_OrderLists, w->DateStart, w->DateEnd,
                                                                 w->cbGetAll, w->edTotal, w->seReorderThreshold})
            QVERIFY2(control->isVisibleTo(w), qPrintable(control->objectName()));
        // An action is not a widget, so the tool bar is asked for the button it made. A tool bar
        // that is too narrow hides the buttons that do not fit, and this check would then fail.
        QVERIFY(w->reorderBar->widgetForAction(w->AddRunningOut)->isVisibleTo(w));
        const QStringList cut = cutOffTexts(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void exportWritesTheTitleAndTheLines()
    {
        start(QStringLiteral("sqlite"));
        TFormOrderList *w = openFilters();
        ScriptedPrompt prompt;
        const QString file = testEnvironment().path(QStringLiteral("order-sheet.csv"));
        // Answers the question for the file name in advance; the action asks for it while it runs.
        prompt.answerFile(file);
        trigger(w, "SaveToFile");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Strips the byte order mark, which would otherwise stick to the title in the first line,
        // and accepts line ends with or without a carriage return.
        const QStringList written =
            QString::fromUtf8(f.readAll()).remove(QChar(0xfeff)).split(QRegularExpression("\r?\n"));
        QCOMPARE(written.at(0), QStringLiteral("Лист заказа"));
        QCOMPARE(written.at(1), QStringLiteral("Поз.,Наименование,Фирма,№ Дет,Альт №,№ Про-я.,Кол-во,Цена,Итого,Дата"));
        // Stops after the quantity of 1, so the test does not depend on how the price and the
        // amounts behind it are written.
        QVERIFY(written.at(2).startsWith(QStringLiteral("001,Alpha filter,Bosch,N-100,X-3,M-3,1,")));
        // Title, captions, three lines and one empty text make 6. A missing line end after the
        // last row would give 5.
        QCOMPARE(written.size(), 2 + 3 + 1); // and the empty text after the last line end
    }

    // A listing the database refuses is shown, and the rows and their lines stay as they were.
    void failedListingSaysSoAndKeepsTheRows_data() { TestDatabase::addEngineRows(); }
    void failedListingSaysSoAndKeepsTheRows()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormOrderList *w = openFilters();
        // Works on the session's own connection. The listing takes its prices from the table
        // dropped here, so the next GetList has to fail, while the order lines themselves stay
        // readable.
        QSqlQuery drop(sessionConnection(p.cs)->database());
        QVERIFY2(drop.exec(QStringLiteral("DROP TABLE \"приход\"")), qPrintable(drop.lastError().text()));
        ScriptedPrompt prompt;
        trigger(w, "GetList");
        QCOMPARE(prompt.errors().size(), 1);
        QCOMPARE(w->ListView->rowCount(), 3);
        QCOMPARE(w->total(), Money::fromWhole(640));
        // The wait cursor has to be taken back on the failing path too, or the list would look
        // busy for good.
        QVERIFY(w->ListView->cursor().shape() != Qt::WaitCursor);
        // Deletes the first row that was kept, Alpha, to show that the rows still lead to their
        // lines after the failure. Of the three lines on Фильтры two are then left.
        selectRows(w->ListView, {0});
        prompt.answer(UserPrompt::Ok);
        trigger(w, "DelList");
        settle();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Лист заказа] WHERE id_list = 1"), 2);
    }
};

// Supplies main() with an application object for the widgets. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestOrderSheetWindow)
#include "tst_order_sheet_window.moc"
