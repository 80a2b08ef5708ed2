/*
 * Drives the goods list window of the whole program through QtTest, against a small fixture
 * database: it clicks headers, triggers commands, types keys and posts notifications, then
 * compares the rows, the database and the dialogs with fixed expectations. The test bodies begin
 * by starting the program on a database engine, open a list for a category, act, and read the
 * result back from the list view. Dialogs are answered by a script, so an answer has to be queued
 * before the command that asks for it. Tests with a data function get their rows from it, in many
 * cases one set for each engine. The started program and the list of traced SQL statements are
 * shared between tests, and the cleanup step stops the program and the tracing after each row.
 */
#include "catalogue/goods_card.h"
#include "catalogue/tuning.h"
#include "controls/data_module.h"
#include "core/app_locale.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "goods_fixture.h"
#include "movements/sale_dialog.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "printing/list_export.h"
#include "printing/preview_panel.h"
#include "printing/printer_page.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QToolBar>
#include <QtTest>

using namespace GoodsFixture;

// The fixture gives fixed articles that the expectations count on: Bravo has ID 1, Alpha 2 and
// Charlie 3, all in Filters, while Delta is in Motor and Body starts empty. By name the Filters
// rows are Alpha 0, Bravo 1, Charlie 2, which is why bare row numbers appear below. Changing a
// fixture article, its price or its stock shifts expectations in many tests.
class TestGoodsList : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    // Holds what the database layer ran since the last startTracing(). Nothing else empties it, so
    // a test that reads it must start the tracing itself.
    QStringList statements;

    // Call it after the program is started and the data prepared, so that the statements of those
    // steps are not counted. The listener captures this object and stays installed until cleanup()
    // replaces it with an empty one.
    void startTracing()
    {
        statements.clear();
        DbTrace::setListener([this](const QString &sql) { statements << sql; });
    }
    // Clicks the middle of the section: near a section's edge the header would take the press as
    // the start of a resize and would not sort. The position is in viewport coordinates, so a
    // scrolled header is hit correctly too.
    static void clickHeader(TReportList *list, int section)
    {
        QHeaderView *h = list->header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // Takes the text as the list shows it, so money arrives already formatted.
    static QStringList rowCells(const TReportList *list, int row)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->cellText(row, c);
        return cells;
    }
    // Compares the list's own record of the sort with the arrow the header draws, as the two could
    // drift apart. A failed QCOMPARE returns from this helper but not from the test that called
    // it, so the test goes on and is still reported as failed.
    static void expectSortMark(const TReportList *list, int column, bool ascending)
    {
        QCOMPARE(list->sortMarkColumn(), column);
        QCOMPARE(list->header()->sortIndicatorSection(), column);
        QCOMPARE(list->header()->sortIndicatorOrder(), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The main window active, as when the user works in it.
    void activateMainWindow()
    {
        p.w->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w->main.get()));
    }
    // Flattens the list row by row: the cell at row r and column c is at r * columnCount + c.
    // Tests use this to change one expected cell and compare all the others unchanged.
    static QStringList allCells(const TReportList *list)
    {
        QStringList cells;
        for (int r = 0; r < list->rowCount(); ++r)
            cells << rowCells(list, r);
        return cells;
    }

private slots:
    // QtTest calls this ahead of each data row, and a skip raised here keeps the test body from
    // running for that row.
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    // Runs once, before the first test. The returned object is not needed here; the call is made
    // for the set-up it does.
    void initTestCase() { testEnvironment(); }
    // QtTest calls this after a failed row as well, so a test may return early without releasing
    // anything itself. The listener goes first, so the statements run while the program stops are
    // not recorded.
    void cleanup()
    {
        DbTrace::setListener({});
        p.stop();
    }

    // QtTest finds the rows by the name of the test with _data added. Here they supply the engine
    // column that the test fetches, so the body runs once for each row.
    void treeOpensOneListWithCaptionAndRows_data() { TestDatabase::addEngineRows(); }
    void treeOpensOneListWithCaptionAndRows()
    {
        QFETCH(QString, engine);
        p.start(engine, true);
        // Tracing starts between the program's start and the opening of the category, which leaves
        // the opening's own statements to be checked.
        startTracing();
        TFormGoodsList *list = p.openCategory(Filters);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Список товаров - Двигатель | Фильтры"));
        QCOMPARE(CurrentCategoryPath, QStringLiteral("Двигатель | Фильтры"));
        QCOMPARE(CurrentCategoryName, QStringLiteral("Фильтры"));
        QVERIFY(list->subWindow() && list->subWindow()->isMaximized());
        // Comparing with a list of one element checks two things: the text of the listing with its
        // order by the first column, and that opening the category reads the goods once and not
        // twice.
        QCOMPARE(statements.filter(QStringLiteral("Товар_категория_товара.id_category")),
                 QStringList{TFormGoodsList::listingStatement(Filters) + QStringLiteral(" ORDER BY 1 ASC")});

        TReportList *view = list->ListView;
        QCOMPARE(view->tag(), 1960);
        QVERIFY(view->multiSelect());
        QVERIFY(view->hotTrack());
        QVERIFY(view->dragEnabled());
        QVERIFY(view->font().bold());
        // The opening order is ascending by name.
        QCOMPARE(rowIds(view), (QList<int>{Alpha, Bravo, Charlie}));
        // Money counts in units of one ten-thousandth: 2505000 units are 250.50, the same price
        // the price-tag test expects for Alpha as 250.5.
        QCOMPARE(rowCells(view, 0), (QStringList{"Alpha filter", "Bosch", "N-100", "X-3", "M-3",
                                                 formatMoney(Money::fromUnits(2505000)), "7"}));
        // A state image of -1 means the row carries no mark.
        QCOMPARE(view->stateImage(0), -1);
        QCOMPARE(view->stateImage(1), -1);
        QCOMPARE(view->stateImage(2), 13); // Charlie is on the price-tag list

        const QStringList captions{"Наименование",    "Производитель", "№ детали",      "Альт. №",
                                   "№ производителя", "Цена продажи",  "Остаток товара"};
        const QList<int> tags{1, 8, 2, 3, 4, 5, 6};
        // The widths as given, for the small font; on screen they follow the font in use.
        const QList<int> widths{232, 93, 84, 65, 65, 84, 46};
        // The model keeps the width as given, which is compared exactly. The width on screen
        // depends on the font, so for it the test asks just that it is no smaller than the content
        // needs.
        for (int c = 0; c < view->columnCount(); ++c) {
            QCOMPARE(view->column(c).caption, captions.at(c));
            QCOMPARE(view->column(c).tag, tags.at(c));
            QCOMPARE(view->reportModel()->column(c).width, widths.at(c));
            QVERIFY(view->columnWidth(c) >= view->fittedWidth(c));
        }

        // Another category: the same window, now with the other caption and goods.
        TFormGoodsList *again = p.openCategory(Motor);
        // The same pointer shows that the window was reused, and the count of child windows that
        // no second one was opened beside it.
        QCOMPARE(again, list);
        QCOMPARE(p.w->main->childWindows().size(), 1);
        QCOMPARE(list->windowTitle(), QStringLiteral("Список товаров - Двигатель"));
        QCOMPARE(rowIds(view), QList<int>{Delta});
    }

    // Pins the texts, the tool bar order and the menu order. The actions are looked up by object
    // name, so renaming one breaks this test even when its caption stays.
    void actionsCaptionsAndHints()
    {
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        // GetFont has an empty caption, and three actions show their object name as their caption,
        // so the user learns what they do from the hint.
        const struct
        {
            const char *name;
            const char *caption;
            const char *hint;
        } expected[] = {
            {"ListGoods", "Получить список", "Получить список"},
            {"AddGoods", "Добавить", "Добавить"},
            {"UpdGoods", "Изменить", "Изменить"},
            {"DelGoods", "Удалить", "Удалить"},
            {"PrintLabel", "Печать ценника", "Печать ценника"},
            {"SaleIt", "Продать/Списать", "Продать/Списать"},
            {"GetFont", "", "Изменить шрифт"},
            {"FindIt", "Искать", "Искать"},
            {"PrintLabelList", "PrintLabelList", "Печать списка измененных ценников"},
            {"ClearLabelList", "ClearLabelList", "Очистить список ценников для печати"},
            {"doPrint", "doPrint", "Печать списка"},
            {"SaveToFile", "Сохранить в файл", "Сохранить как файл"},
        };
        // The strings are UTF-8 literals and must go through fromUtf8; a Latin-1 conversion would
        // garble the Cyrillic. The action's name is passed to QVERIFY2 so that a failure tells
        // which one is absent.
        for (const auto &e : expected) {
            auto *a = list->findChild<QAction *>(QString::fromLatin1(e.name));
            QVERIFY2(a, e.name);
            QCOMPARE(a->text(), QString::fromUtf8(e.caption));
            QCOMPARE(a->toolTip(), QString::fromUtf8(e.hint));
        }
        // Tool bar order, the search field between the font button and "Искать".
        QStringList bar;
        // The action that carries the search field has no object name, and the test reads a
        // nameless action as edSearch. A separator added to the tool bar without a name would
        // therefore show up here as a second edSearch.
        for (QAction *a : list->toolBar->actions())
            bar << (a->objectName().isEmpty() ? QStringLiteral("edSearch") : a->objectName());
        QCOMPARE(bar, (QStringList{"ListGoods", "AddGoods", "UpdGoods", "DelGoods", "PrintLabel", "doPrint", "GetFont",
                                   "edSearch", "FindIt", "PrintLabelList", "ClearLabelList", "SaveToFile"}));
        QStringList menu;
        // Separators have no text to compare, so they are written as a dash and their places in
        // the menu are checked as well.
        for (QAction *a : list->pmGoods->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{"Получить список", "Продать/Списать", "-", "Добавить", "Изменить", "Удалить", "-",
                                    "Печать ценника"}));
    }

    // Each listing by the column of the last one reverses it; the first listing was ascending by name.
    void orderingReversesOnTheSameColumn_data()
    {
        // The first and second columns hold the rows expected after the first and the second use
        // of the same command. The list starts ascending by name, so using the command or the name
        // header gives Charlie, Bravo, Alpha at once, while another header starts with its own
        // ascending order.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("section"); // -1: "Получить список"
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        for (const QString &e : TestDatabase::engines()) {
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference and try to copy the row object, which cannot be copied. The callers
            // dereference it to stream the values in.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("get list twice") << e << -1 << QList<int>{Charlie, Bravo, Alpha} << QList<int>{Alpha, Bravo, Charlie};
            *row("name header twice") << e << 0 << QList<int>{Charlie, Bravo, Alpha}
                                      << QList<int>{Alpha, Bravo, Charlie};
            *row("producer header twice")
                << e << 1 << QList<int>{Alpha, Charlie, Bravo} << QList<int>{Bravo, Charlie, Alpha};
            *row("part number header twice")
                << e << 2 << QList<int>{Alpha, Charlie, Bravo} << QList<int>{Bravo, Charlie, Alpha};
            *row("price header twice") << e << 5 << QList<int>{Charlie, Alpha, Bravo}
                                       << QList<int>{Bravo, Alpha, Charlie};
            *row("stock header twice") << e << 6 << QList<int>{Charlie, Bravo, Alpha}
                                       << QList<int>{Alpha, Bravo, Charlie};
        }
    }
    // Follows one command through two uses. For the price header, section 5, the first click gives
    // Charlie, Alpha, Bravo with an ascending mark, and the second gives the exact reverse with a
    // descending one.
    void orderingReversesOnTheSameColumn()
    {
        QFETCH(QString, engine);
        QFETCH(int, section);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        // The click point is computed from the header's geometry, so the window has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(list));
        expectSortMark(list->ListView, 0, true);
        // Sections -1 and 0 both act on the name column, which is already sorted ascending, so
        // their first expected direction is descending. For section 5 the value is true and the
        // first expected direction is ascending.
        bool ascending = section > 0; // another column starts ascending, the same one reverses
        for (const QList<int> &expected : {first, second}) {
            if (section < 0)
                trigger(list, "ListGoods");
            else
                clickHeader(list->ListView, section);
            QCOMPARE(rowIds(list->ListView), expected);
            // The command for getting the list has no section of its own. It sorts again by the
            // last column, which is the name here, so -1 is mapped to column 0.
            expectSortMark(list->ListView, qMax(section, 0), ascending);
            ascending = !ascending;
        }
    }

    // Only the user's own listing changes the order: whatever relists the window, and however
    // often, keeps the column and the direction on show.
    void aRefreshKeepsTheOrderOnShow_data()
    {
        // The trigger column holds either the number of a notification, posted with the argument
        // 1, or a word that picks another branch in the test. A new word needs its own branch,
        // otherwise it falls through to the conversion to a number and becomes code 0.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("trigger");
        // Both odd and even counts are needed. A refresh that reversed the order each time would
        // be back at the expected order after two or four rounds, and is caught by the rows with
        // one or three.
        QTest::addColumn<int>("times");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("a card saved") << e << "1324" << 1;
            *row("two cards saved") << e << "1324" << 2;
            *row("goods moved") << e << "1326" << 1;
            *row("three sales") << e << "sale" << 3;
            *row("four sales") << e << "sale" << 4;
            *row("the price-tag list cleared") << e << "clear" << 1;
            *row("the category opened again from the tree") << e << "tree" << 1;
            *row("the category opened twice from the tree") << e << "tree" << 2;
        }
    }
    // Sorts by price descending, which differs from the opening order in both column and
    // direction, so a refresh that fell back to the default would be seen. At the end it also
    // checks that the user's own listing still reverses.
    void aRefreshKeepsTheOrderOnShow()
    {
        QFETCH(QString, engine);
        // This local name hides the helper function of the same name, so the calls to the helper
        // in this test are written with a leading scope operator.
        QFETCH(QString, trigger);
        QFETCH(int, times);
        ScriptedPrompt prompt;
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // The first click sorts by price ascending and the second reverses it.
        clickHeader(list->ListView, TFormGoodsList::ColPrice);
        clickHeader(list->ListView, TFormGoodsList::ColPrice); // by price, descending
        const QList<int> shown{Bravo, Alpha, Charlie};
        QCOMPARE(rowIds(list->ListView), shown);
        for (int i = 0; i < times; ++i) {
            if (trigger == QLatin1String("sale")) {
                // Makes sure the article is there, as the update below would change nothing and
                // raise no error if it were not.
                QVERIFY(p.count("SELECT COUNT(*) FROM Товар WHERE ID = 1") == 1);
                // Plays the part of a sale directly in the database: one more sold, one less in
                // stock. The two notifications that follow tell the list about it.
                TestDatabase::exec(p.cs,
                                   {"UPDATE Товар SET [out] = [out] + 1, remainder = remainder - 1 WHERE ID = 1"});
                NotificationBus::post(Notify::GoodsChanged, Bravo);
                NotificationBus::post(Notify::RecalcLastSaleDate, 0);
            } else if (trigger == QLatin1String("clear")) {
                ::trigger(list, "ClearLabelList");
            } else if (trigger == QLatin1String("tree")) {
                // Opening the same category from the tree must hand back the window already open,
                // with its order kept.
                QCOMPARE(p.openCategory(Filters), list);
            } else {
                NotificationBus::post(trigger.toInt(), 1);
            }
            settle();
        }
        QCOMPARE(rowIds(list->ListView), shown);
        expectSortMark(list->ListView, TFormGoodsList::ColPrice, false);
        // The user's own listing still reverses the order on show.
        ::trigger(list, "ListGoods");
        // Ascending by price, the exact reverse of the order shown before.
        QCOMPARE(rowIds(list->ListView), (QList<int>{Charlie, Alpha, Bravo}));
        expectSortMark(list->ListView, TFormGoodsList::ColPrice, true);
    }

    // At the default font no price, part number or caption is cut; the name takes the free width.
    void columnsShowTheirContentWhole_data() { TestDatabase::addEngineRows(); }
    void columnsShowTheirContentWhole()
    {
        QFETCH(QString, engine);
        p.start(engine, true);
        // The long values are written before the list is opened, so its first listing already has
        // to make room for them. Bravo's price of 10300 is 103000000 in money units, as compared
        // below.
        TestDatabase::exec(p.cs, {"UPDATE Товар SET Price = 10300, N1 = '0986-452-041', N2 = 'W 719/30', "
                                  "N3 = '1 457 429', remainder = 1250 WHERE ID = 1"});
        TFormGoodsList *list = p.openCategory(Filters);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        TReportList *view = list->ListView;
        const int row = view->findRowById(Bravo);
        QCOMPARE(view->cellText(row, TFormGoodsList::ColPrice), formatMoney(Money::fromUnits(103000000)));
        const QFontMetrics metrics(view->font());
        // Qt's item views leave the focus frame margin plus one pixel on each side of a cell's
        // text, so the text needs that much more than its own width.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // Starts after the name column: the name takes whatever width is free and is not promised
        // to be shown whole. The captions are checked for all columns in the next loop.
        for (int c = TFormGoodsList::ColProducer; c < view->columnCount(); ++c) {
            const QString text = view->cellText(row, c);
            QVERIFY2(metrics.horizontalAdvance(text) + margins <= view->columnWidth(c),
                     qPrintable(QStringLiteral("%1 in %2").arg(text, QString::number(view->columnWidth(c)))));
        }
        for (int c = 0; c < view->columnCount(); ++c)
            QVERIFY2(view->columnWidth(c) >= view->fittedWidth(c), qPrintable(view->column(c).caption));
        // The columns together must reach at least the right edge of the view, so no empty strip
        // is left beside them.
        int total = 0;
        for (int c = 0; c < view->columnCount(); ++c)
            total += view->columnWidth(c);
        QVERIFY(total >= view->viewport()->width());
        QCOMPARE(view->stretchColumn(), int(TFormGoodsList::ColNamed));
    }

    // A width the user drags is the goods list's next time, also in a new window.
    void columnWidthsTheUserSetComeBack()
    {
        // Drags a column edge with the mouse, closes the window and opens a new one for another
        // category, which must come up with the dragged width.
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QHeaderView *h = list->ListView->header();
        const int column = TFormGoodsList::ColN1;
        // The last pixel inside the section lies in the zone where the header takes a press as a
        // resize of that section.
        const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
        const int before = list->ListView->columnWidth(column);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(h->viewport(), edge + QPoint(25, 0));
        QTest::mouseMove(h->viewport(), edge + QPoint(50, 0));
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(50, 0));
        const int dragged = list->ListView->columnWidth(column);
        // The pointer travels 50 pixels. Asking for more than 30 leaves room for the distance the
        // header may lose when the drag begins, and still rules out an unchanged width.
        QVERIFY(dragged > before + 30);
        // The guarded pointer turns null when the window is destroyed, which the check further
        // down relies on.
        QPointer<TFormGoodsList> closed = list;
        list->closeChild();
        settle();
        // Deferred deletions are not carried out by ordinary event processing at this level, so
        // they are delivered explicitly. With the old window proved gone, the width found below
        // can come only from what was kept outside it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
        TFormGoodsList *again = p.openCategory(Motor);
        QVERIFY(again);
        // One pixel of difference is allowed for rounding.
        QVERIFY(qAbs(again->ListView->columnWidth(column) - dragged) <= 1);
    }

    // The list opened from the tree with the keyboard takes the keys: Enter on a row sells it.
    void keyboardOpensTheListAndSellsFromIt()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        // Key focus goes to widgets of the active window, so the focus check on the list would
        // fail without this.
        activateMainWindow();
        TTreeViewADO *tree = p.w->tree->TreeView;
        tree->setFocus();
        tree->setCurrentItem(tree->FindNodeByID(Filters));
        QTest::keyClick(tree, Qt::Key_Return);
        auto *list = qobject_cast<TFormGoodsList *>(p.w->main->GoodsListWindow.data());
        QVERIFY(list);
        QCOMPARE(list->category(), int(Filters));
        // The focus may arrive after the window has opened, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(list->ListView->hasFocus());

        QString name;
        // Queued before the Enter key that opens the dialog. The answer notes the article's name
        // and rejects, so nothing is sold. If another kind of dialog came up, the name would stay
        // empty and the last comparison would fail.
        prompt.answerDialog([&](QDialog *d) {
            if (auto *sale = qobject_cast<TFormSale *>(d))
                name = sale->edNamed->text();
            return int(QDialog::Rejected);
        });
        QTest::keyClick(list->ListView, Qt::Key_Down);
        QTest::keyClick(list->ListView, Qt::Key_Down);
        // The row is read back and not assumed, because where two Down keys lead depends on which
        // row was current before.
        const int row = list->ListView->currentIndex().row();
        QVERIFY(row >= 0);
        QTest::keyClick(list->ListView, Qt::Key_Return);
        QCOMPARE(name, list->ListView->caption(row));
    }

    // Windows that are not dialogs open centred on the main window, not at a corner of the screen.
    void windowsOpenCentredOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("price-tag preview") << "tags";
        QTest::newRow("tree settings") << "tuning";
    }
    // Opens one of two windows that are not dialogs and compares the middle of its frame with the
    // middle of the main window's frame.
    void windowsOpenCentredOnTheMainWindow()
    {
        QFETCH(QString, window);
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        // Off the screen's corner, and small enough that a centred window fits on the screen.
        p.w->main->setGeometry(40, 30, 720, 560);
        settle();
        QWidget *opened = nullptr;
        if (window == QLatin1String("tags")) {
            TFormGoodsList *list = p.openCategory(Filters);
            // Without a selected row the command would show a message and no preview.
            list->ListView->selectRow(0);
            trigger(list, "PrintLabel");
            opened = TFormPreView::instance();
        } else {
            p.w->tree->TreeTuning->trigger();
            opened = p.w->tuning;
        }
        QVERIFY(opened->isVisible());
        // Frame geometry includes the title bar and borders, so the windows are compared as the
        // user sees them. The Manhattan length adds the two distances: an offset of 2 and -1
        // counts as 3 and passes, while 3 and 2 counts as 5 and fails.
        const QPoint offset = opened->frameGeometry().center() - p.w->main->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1, %2").arg(QString::number(offset.x()), QString::number(offset.y()))));
    }

    // The key is sent to the spin box and not to the window, so the test fails if the box swallows
    // Escape.
    void escapeClosesThePriceTagPreview()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        list->ListView->selectRow(0);
        trigger(list, "PrintLabel");
        TFormPreView *tags = TFormPreView::instance();
        QVERIFY(tags->isVisible());
        tags->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tags));
        tags->spPercent->setFocus(); // also from the scale box
        QTest::keyClick(tags->spPercent, Qt::Key_Escape);
        QVERIFY(!tags->isVisible());
    }

    // The save dialogs offer the file type they write and start in the documents folder until a
    // file was saved; then in that file's folder.
    void saveDialogsOfferTheirTypeAndAFolderOfTheUser_data()
    {
        // The command column picks a branch of the save lambda in the test; the other two hold the
        // file type that the save dialog must offer for that command.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("export") << "export"
                                << "CSV (*.csv)"
                                << "csv";
        QTest::newRow("price list as PDF") << "list pdf"
                                           << "PDF (*.pdf)"
                                           << "pdf";
        QTest::newRow("price tags as PDF") << "tags pdf"
                                           << "PDF (*.pdf)"
                                           << "pdf";
    }
    // Saves twice through the same command. The first save must start in the documents folder and
    // really write the file; the second must start in the folder of the first.
    void saveDialogsOfferTheirTypeAndAFolderOfTheUser()
    {
        QFETCH(QString, command);
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        list->ListView->selectRow(0);
        // The trailing slash matters: the last comparison in this test is between strings, not
        // between directories.
        const QString folder = testEnvironment().path(QStringLiteral("сохранено")) + u'/';
        QVERIFY(QDir().mkpath(folder));
        // The file name is queued first because the save dialog asks for it during the trigger.
        // For the price list there is a second answer: the preview opens as a dialog, saves the
        // PDF from inside it and is then rejected.
        auto save = [&](const QString &file) {
            prompt.answerFile(file);
            if (command == QLatin1String("export")) {
                trigger(list, "SaveToFile");
            } else if (command == QLatin1String("list pdf")) {
                prompt.answerDialog([](QDialog *d) {
                    static_cast<TFormIncomePrint *>(d)->SavePdf->trigger();
                    return int(QDialog::Rejected);
                });
                trigger(list, "doPrint");
            } else {
                trigger(list, "PrintLabel");
                TFormPreView::instance()->savePdf->trigger();
            }
        };
        save(folder + QStringLiteral("первый.") + suffix);
        QCOMPARE(prompt.errors(), QStringList());
        QCOMPARE(prompt.lastFilter, filter);
        QCOMPARE(prompt.lastSuffix, suffix);
        // Compared as directories, so a difference in the trailing slash does not count.
        QCOMPARE(QDir(prompt.lastDirectory), QDir(documentsFolder()));
        QVERIFY(QDir(prompt.lastDirectory) != QDir(QCoreApplication::applicationDirPath()));
        QVERIFY(QFile::exists(folder + QStringLiteral("первый.") + suffix));
        // An empty name stands for a cancelled dialog. Nothing is written; the call is made to
        // learn which folder the dialog would have started in.
        save(QString());
        QCOMPARE(prompt.lastDirectory, folder);
    }

    void stockRefreshTouchesOnlyThatCell_data() { TestDatabase::addEngineRows(); }
    // The name and the price are changed in the database along with the stock. If the notification
    // reread the whole row, those would show up too and the comparison would fail.
    void stockRefreshTouchesOnlyThatCell()
    {
        QFETCH(QString, engine);
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        const QStringList before = allCells(list->ListView);
        // Everything of Bravo changes in the database; the list takes only the stock.
        TestDatabase::exec(p.cs, {"UPDATE Товар SET remainder = 42, Named = 'Renamed', Price = 1 WHERE ID = 1"});
        NotificationBus::post(Notify::GoodsChanged, Bravo);
        settle();
        QStringList expected = before;
        const int row = list->ListView->findRowById(Bravo);
        // With seven columns and Bravo in row 1, the stock column 6 is at 1 * 7 + 6 = 13 in the
        // flat list.
        expected[row * list->ListView->columnCount() + TFormGoodsList::ColRemainder] = QStringLiteral("42");
        QCOMPARE(allCells(list->ListView), expected);
        // An article the list does not show changes nothing.
        NotificationBus::post(Notify::GoodsChanged, Delta);
        settle();
        QCOMPARE(allCells(list->ListView), expected);
    }

    void notificationsRelistOrRemove_data()
    {
        // The reads column says whether the list may go to the database at all: a relisting has
        // to, while removing a deleted article's row must work without a statement.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("argument");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("reads");
        for (const QString &e : TestDatabase::engines()) {
            // The relisting keeps the order on show (ascending by name); the new article 6 shows.
            QTest::newRow(qPrintable(e + " goods list changed relists"))
                << e << 1324 << 1 << QList<int>{6, Alpha, Bravo, Charlie} << true;
            QTest::newRow(qPrintable(e + " goods moved relists"))
                << e << 1326 << 2 << QList<int>{6, Alpha, Bravo, Charlie} << true;
            QTest::newRow(qPrintable(e + " goods deleted removes the row"))
                << e << 1325 << int(Bravo) << QList<int>{Alpha, Charlie} << false;
            QTest::newRow(qPrintable(e + " goods deleted of another article"))
                << e << 1325 << int(Delta) << QList<int>{Alpha, Bravo, Charlie} << false;
        }
    }
    // The new article is in the database before the notification is posted. It appears after a
    // relisting and stays away after a deletion notice, which shows that the latter changes the
    // rows in memory and reads nothing.
    void notificationsRelistOrRemove()
    {
        QFETCH(QString, engine);
        QFETCH(int, code);
        QFETCH(int, argument);
        QFETCH(QList<int>, rows);
        QFETCH(bool, reads);
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        // The second statement relies on the new article receiving ID 6, the next one after the
        // fixture's goods. One more article in the fixture would shift it, and the expected rows
        // above as well.
        TestDatabase::exec(p.cs, {"INSERT INTO Товар (Named, id_producer, Price) VALUES ('Aardvark', 1, 5)",
                                  "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (6, 2)"});
        // Started after the inserts, so that whatever is recorded belongs to the answer to the
        // notification.
        startTracing();
        NotificationBus::post(code, argument);
        settle();
        QCOMPARE(rowIds(list->ListView), rows);
        QCOMPARE(!statements.isEmpty(), reads);
    }

    // A successful listing would reverse the order to Charlie, Bravo, Alpha, so unchanged cells
    // prove that it failed and left the rows alone.
    void failedListingKeepsTheRowsSilently()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        const QStringList before = allCells(list->ListView);
        // The listing marks the articles on the price-tag list, so dropping that table through the
        // program's own connection makes the next listing fail.
        QSqlQuery drop(sessionConnection(p.cs)->database());
        QVERIFY2(drop.exec(QStringLiteral("DROP TABLE \"список печати ценников\"")),
                 qPrintable(drop.lastError().text()));
        trigger(list, "ListGoods");
        settle();
        QCOMPARE(allCells(list->ListView), before);
        QVERIFY(prompt.shown.isEmpty());
        // The failing path, too, must put the cursor back, or the list would look busy for good.
        QVERIFY(list->ListView->cursor().shape() != Qt::WaitCursor);
    }

    void priceTagMarkAndItsClearingInEveryList_data() { TestDatabase::addEngineRows(); }
    // Clearing from one window must remove the marks in both, without either being opened again by
    // the user.
    void priceTagMarkAndItsClearingInEveryList()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        p.start(engine, true);
        TFormGoodsList *filters = p.openCategory(Filters);
        // A second window is needed here, and opening the category the usual way would reuse the
        // first. Motor shows Delta, the other article on the price-tag list.
        TFormGoodsList *engineList = p.openAnotherList(Motor);
        QCOMPARE(filters->ListView->stateImage(filters->ListView->findRowById(Charlie)), 13);
        QCOMPARE(engineList->ListView->stateImage(engineList->ListView->findRowById(Delta)), 13);

        trigger(filters, "ClearLabelList");
        settle();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список печати ценников]"), 0);
        for (TFormGoodsList *list : {filters, engineList})
            for (int r = 0; r < list->ListView->rowCount(); ++r)
                QCOMPARE(list->ListView->stateImage(r), -1);
        QVERIFY(prompt.shown.isEmpty()); // no question before clearing
    }

    void search_data()
    {
        // The expected rows fix how the search behaves: it minds upper and lower case, looks in
        // all columns as shown, goes downwards from the selected row without that row itself, and
        // does not start again at the top. So Alpha is not found with row 0 or row 1 selected. Row
        // 0 holds N-100 as well, yet the first hit for N- with nothing selected is row 1, then row
        // 2, then none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectedBefore"); // -1: none
        QTest::addColumn<QList<int>>("found");   // the row selected after each press; -1: not found
        QTest::newRow("lower case abc does not find ABC") << "abc" << -1 << QList<int>{-1};
        QTest::newRow("upper case ABC is found") << "ABC" << -1 << QList<int>{2};
        QTest::newRow("text only the selected row holds") << "Alpha" << 0 << QList<int>{-1};
        QTest::newRow("text before the selected row") << "Alpha" << 1 << QList<int>{-1};
        QTest::newRow("found in a sub-item") << "Febi" << -1 << QList<int>{2};
        QTest::newRow("repeated search finds the next") << "N-" << -1 << QList<int>{1, 2, -1};
        QTest::newRow("a price as shown") << "300,00" << 0 << QList<int>{1};
    }
    // Presses Enter once for each expected result, so the later presses continue from the row that
    // the earlier ones selected.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, selectedBefore);
        QFETCH(QList<int>, found);
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        list->ListView->clearSelection();
        if (selectedBefore >= 0)
            list->ListView->selectRow(selectedBefore);
        list->edSearch->setText(text);
        // Counts the misses so far. Comparing it with the number of messages after the loop also
        // shows that a hit says nothing.
        int expectedMessages = 0;
        for (int row : found) {
            // The Enter key in the field searches as "Искать" does.
            QTest::keyClick(list->edSearch, Qt::Key_Return);
            if (row < 0) {
                ++expectedMessages;
                QCOMPARE(prompt.texts().size(), expectedMessages);
                QCOMPARE(prompt.texts().last(), QStringLiteral("Подстрока ") + text + QStringLiteral(" не найдена."));
                QCOMPARE(prompt.shown.last().title, QStringLiteral("Информация"));
            } else {
                // Both are checked: the selection the user sees, and the current row from which
                // the arrow keys move on.
                QCOMPARE(list->ListView->selectedRows(), QList<int>{row});
                QCOMPARE(list->ListView->currentIndex().row(), row);
            }
        }
        QCOMPARE(prompt.texts().size(), expectedMessages);
    }

    // Searching and deleting in an empty list pass in silence, while printing price tags explains
    // why nothing happens. The silence is checked before the print command, so the single message
    // at the end can come from that command alone.
    void emptyCategoryDoesNothingButSayNoTagRows()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Body);
        QCOMPARE(list->ListView->rowCount(), 0);
        list->edSearch->setText(QStringLiteral("x"));
        trigger(list, "FindIt");
        trigger(list, "DelGoods");
        QVERIFY(prompt.shown.isEmpty());
        trigger(list, "PrintLabel");
        QCOMPARE(prompt.texts(), QStringList{"Не выбраны позиции для печати ценников."});
    }

    void modeEnablesTheEditingCommands_data()
    {
        // The popupChange column is true in one row: the change command in the context menu needs
        // both the administrator's mode and a selected row, while the action on the tool bar
        // depends on the mode alone.
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("rowSelected");
        QTest::addColumn<bool>("popupChange");
        QTest::newRow("clerk with a row selected") << false << true << false;
        QTest::newRow("clerk without a row") << false << false << false;
        QTest::newRow("administrator with a row selected") << true << true << true;
        QTest::newRow("administrator without a row") << true << false << false;
    }
    // Checks the mode twice: by the enabled state of the actions, and by the dialogs that come up
    // when they are triggered anyway.
    void modeEnablesTheEditingCommands()
    {
        QFETCH(bool, administrator);
        QFETCH(bool, rowSelected);
        QFETCH(bool, popupChange);
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), administrator);
        TFormGoodsList *list = p.openCategory(Filters);
        for (QAction *a : {list->AddGoods, list->UpdGoods, list->DelGoods})
            QCOMPARE(a->isEnabled(), administrator);
        // These commands stay open to a clerk as well.
        for (QAction *a :
             {list->ListGoods, list->SaleIt, list->PrintLabel, list->FindIt, list->doPrint, list->SaveToFile})
            QVERIFY(a->isEnabled());
        list->ListView->clearSelection();
        if (rowSelected)
            list->ListView->selectRow(0);
        // The signal is sent by hand because the menu is not really opened; the state of its
        // change command is checked for the selection as it is at that moment.
        emit list->pmGoods->aboutToShow();
        QCOMPARE(list->pmUpdGoods->isEnabled(), popupChange);
        // A clerk's triggers of the disabled commands open no card.
        trigger(list, "AddGoods");
        trigger(list, "UpdGoods");
        // An administrator with a row gets two cards, one for adding and one for changing. Without
        // a row just the adding card opens, and a clerk gets none.
        QCOMPARE(prompt.shown.size(), administrator ? (rowSelected ? 2 : 1) : 0);
    }

    void deleteAsksAndTellsWhenItKeeps_data()
    {
        // An empty refusal means that the question is the one message expected. The answer is kept
        // as a number and turned back into a button in the test.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("refusal");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " article without movements goes"))
                << e << int(Alpha) << int(UserPrompt::Ok) << true << QString();
            QTest::newRow(qPrintable(e + " answer No keeps it"))
                << e << int(Alpha) << int(UserPrompt::No) << false << QString();
            QTest::newRow(qPrintable(e + " article with deliveries stays"))
                << e << int(Bravo) << int(UserPrompt::Ok) << false
                << QStringLiteral("Деталь \"Bravo filter\" (ID=1) не удалена: по товару есть приход или продажи.");
            QTest::newRow(qPrintable(e + " article with a sale stays"))
                << e << int(Charlie) << int(UserPrompt::Ok) << false
                << QStringLiteral("Деталь \"Charlie plug ABC\" (ID=3) не удалена: по товару есть приход или продажи.");
        }
    }
    // Follows one deletion through the question, the two tables, both open windows and the
    // refusal, if there is one.
    void deleteAsksAndTellsWhenItKeeps()
    {
        QFETCH(QString, engine);
        QFETCH(int, goods);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QFETCH(QString, refusal);
        ScriptedPrompt prompt;
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        // A second window on the same category, where the row must vanish or stay just as in the
        // window that gave the command.
        TFormGoodsList *other = p.openAnotherList(Filters);
        list->ListView->selectRow(list->ListView->findRowById(goods));
        // Read before the deletion, because afterwards the row may be gone.
        const QString name = list->ListView->caption(list->ListView->findRowById(goods));
        prompt.answer(UserPrompt::Button(answer));
        trigger(list, "DelGoods");
        settle();

        QCOMPARE(prompt.shown.first().kind, QStringLiteral("question"));
        // Filling in the name and then the ID in two steps works since the fixture's names hold no
        // placeholders. Names that do hold them have their own test below.
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Удалить деталь \"%1\"? (ID=%2)").arg(name).arg(goods));
        QCOMPARE(p.count(QStringLiteral("SELECT COUNT(*) FROM Товар WHERE ID = %1").arg(goods)), deleted ? 0 : 1);
        // The link to the category must go together with the article, or it would point to goods
        // that no longer exist.
        QCOMPARE(p.count(QStringLiteral("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = %1").arg(goods)),
                 deleted ? 0 : 1);
        for (TFormGoodsList *l : {list, other})
            QCOMPARE(l->ListView->findRowById(goods) >= 0, !deleted);
        if (refusal.isEmpty()) {
            QCOMPARE(prompt.shown.size(), 1);
        } else {
            QCOMPARE(prompt.shown.size(), 2);
            QCOMPARE(prompt.shown.at(1).title, QStringLiteral("Информация"));
            QCOMPARE(prompt.shown.at(1).text, refusal);
        }
    }

    // The question and the refusal show the name as it was typed, whatever placeholders it holds.
    void deleteMessagesShowTheNameAsTyped_data()
    {
        // The names are chosen to upset a message filled in step by step. With the first one,
        // inserting the name and then the ID 1 would replace the %1 inside the name, giving Скидка
        // 1 и %2, and leave the placeholder meant for the ID in place. The last two hold no
        // placeholder and serve as a comparison.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u' ' + QLatin1String(name))); };
            *row("first and second placeholder") << e << QStringLiteral("Скидка %1 и %2");
            *row("second placeholder alone") << e << QStringLiteral("Набор %2 шт.");
            *row("placeholders in reverse") << e << QStringLiteral("%2%1");
            *row("a per cent sign") << e << QStringLiteral("Присадка 100% синтетика");
            *row("a plain name") << e << QStringLiteral("Фильтр масляный");
        }
    }
    // The expected texts are joined from pieces and not filled in with arg(), which could alter
    // the name in the same way as the fault being looked for.
    void deleteMessagesShowTheNameAsTyped()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        ScriptedPrompt prompt;
        p.start(engine, true);
        // Bravo has deliveries: it is asked about, then kept with a refusal.
        TestDatabase::exec(p.cs, {QStringLiteral("UPDATE Товар SET Named = '%1' WHERE ID = 1").arg(name)});
        TFormGoodsList *list = p.openCategory(Filters);
        list->ListView->selectRow(list->ListView->findRowById(Bravo));
        prompt.answer(UserPrompt::Ok);
        trigger(list, "DelGoods");
        settle();
        QCOMPARE(prompt.texts(), (QStringList{QStringLiteral("Удалить деталь \"") + name + QStringLiteral("\"? (ID=1)"),
                                              QStringLiteral("Деталь \"") + name +
                                                  QStringLiteral("\" (ID=1) не удалена: по товару есть приход или "
                                                                 "продажи.")}));
    }

    // The three answers are used in the order of the rows, so each belongs to the article named
    // beside it. An answer of No stops neither the questions nor the deletions that follow.
    void deleteOfSeveralAsksForEach()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        list->ListView->selectRow(0);
        // The second argument false adds the row to the selection; without it the row would
        // replace the one selected before.
        list->ListView->selectRow(1, false);
        list->ListView->selectRow(2, false);
        prompt.answer(UserPrompt::Ok); // Alpha goes
        prompt.answer(UserPrompt::No); // Bravo asked, kept
        prompt.answer(UserPrompt::Ok); // Charlie refused: it was sold
        trigger(list, "DelGoods");
        settle();
        // Three questions and one refusal for Charlie. Alpha goes without a further message, so
        // the question about Bravo is the second entry.
        QCOMPARE(prompt.shown.size(), 4);
        QCOMPARE(prompt.shown.at(1).text, QStringLiteral("Удалить деталь \"Bravo filter\"? (ID=1)"));
        QCOMPARE(rowIds(list->ListView), (QList<int>{Bravo, Charlie}));
    }

    void priceTagsOfTheSelectionAndOfTheList_data() { TestDatabase::addEngineRows(); }
    // Covers the three ways to the preview: nothing selected, which leaves it closed with a
    // message, two selected rows, and the stored price-tag list.
    void priceTagsOfTheSelectionAndOfTheList()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        TFormPreView *tags = TFormPreView::instance();
        QVERIFY(tags);
        list->ListView->clearSelection();
        trigger(list, "PrintLabel");
        QCOMPARE(prompt.texts(), QStringList{"Не выбраны позиции для печати ценников."});
        QVERIFY(!tags->isVisible());

        list->ListView->selectRow(0);
        list->ListView->selectRow(2, false);
        trigger(list, "PrintLabel");
        QVERIFY(tags->isVisible());
        QCOMPARE(tags->tags().size(), 2);
        QStringList names;
        for (const TagEntry &t : tags->tags())
            names << t.text;
        // Sorted because the test does not fix the order of the tags.
        names.sort();
        QCOMPARE(names, (QStringList{"Alpha filter", "Charlie plug ABC"}));
        // Stays empty if the tag is not found, and then the comparisons below fail.
        TagEntry alpha;
        for (const TagEntry &t : tags->tags())
            if (t.text == QLatin1String("Alpha filter"))
                alpha = t;
        QCOMPARE(alpha.properties.producer, QStringLiteral("Bosch"));
        // The list has no column for the country, so the tag must get it from somewhere other than
        // the row's cells.
        QCOMPARE(alpha.properties.country, QStringLiteral("Германия"));
        QCOMPARE(alpha.properties.category, QStringLiteral("Фильтры"));
        QCOMPARE(alpha.properties.N1, QStringLiteral("N-100"));
        QCOMPARE(alpha.properties.price, appLocale().toCurrencyString(250.5));

        // The price-tag list, whatever the category: Charlie and Delta.
        trigger(list, "PrintLabelList");
        // The preview still held two tags from the selection. Finding exactly Charlie and Delta
        // now shows that the new tags replaced them and were not added.
        names.clear();
        for (const TagEntry &t : tags->tags())
            names << t.text;
        names.sort();
        QCOMPARE(names, (QStringList{"Charlie plug ABC", "Delta belt"}));
        QCOMPARE(prompt.errors(), QStringList());
    }

    void fontFromTheFontDialog()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        QFont chosen(QStringLiteral("DejaVu Serif"), 15);
        // No value stands for a cancelled font dialog; the list must then keep its bold font.
        prompt.answerFont(std::nullopt);
        trigger(list, "GetFont");
        QVERIFY(list->ListView->font().bold());
        prompt.answerFont(chosen);
        trigger(list, "GetFont");
        QCOMPARE(list->ListView->font().pointSize(), 15);
        QCOMPARE(list->ListView->font().family(), chosen.family());
    }

    // On paper the columns are as wide as their printed type needs: only what does not fit is cut
    // (the name keeps a third of a full page, before the captions), and money stands to the right
    // of its column as on screen.
    void printedPriceListCutsOnlyWhatDoesNotFit_data()
    {
        // The nameCut column says whether the name is expected to end in an ellipsis, and
        // captionsWhole whether all the captions are expected in full. The long name is the same
        // in two rows, so the difference between them comes from the page's width.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("nameCut");
        QTest::addColumn<bool>("captionsWhole");
        const QString longName =
            QStringLiteral("Датчик температуры охлаждающей жидкости Mitsubishi Lancer X, оригинальный");
        QTest::newRow("short names, portrait: nothing is cut")
            << QStringLiteral("Alpha filter") << false << false << true;
        QTest::newRow("a long name, portrait: the name and wide captions are cut, no other text")
            << longName << false << true << false;
        QTest::newRow("a long name across a landscape page") << longName << true << false << true;
    }
    // Records the texts drawn for the preview and for the PDF, then measures them with the
    // printer's own metrics. The stages are the captions, the cells and their money edges, the
    // name, the right margin and last the match between preview and paper.
    void printedPriceListCutsOnlyWhatDoesNotFit()
    {
        QFETCH(QString, name);
        QFETCH(bool, landscape);
        QFETCH(bool, nameCut);
        QFETCH(bool, captionsWhole);
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        // ID 2 is Alpha. The price of 10300 makes its money column wider than the fixture's prices
        // would.
        TestDatabase::exec(p.cs,
                           {QStringLiteral("UPDATE Товар SET Named = '%1', Price = 10300 WHERE ID = 2").arg(name)});
        TFormGoodsList *list = p.openCategory(Filters);
        const QString pdf = testEnvironment().path(QStringLiteral("price-list-fitted.pdf"));
        QList<TPreViewPanel::TextOut> drawn;
        int pageWidth = 0;
        prompt.answerDialog([&](QDialog *d) {
            TPreViewPanel *panel = static_cast<TFormIncomePrint *>(d)->PreviewPanel;
            // Without a printer the page is portrait; a landscape one as a printer of that paper gives it.
            if (landscape)
                panel->FitToPage(
                    pageOf(makePdfPrinter(pdf, TDataModule1::instance()->printer(), QPageLayout::Landscape).get()));
            else
                panel->FitToPage(std::nullopt);
            // Read after the page has been fitted, since that is what sets the panel's width.
            pageWidth = panel->width();
            // The grab draws the preview and SaveToPdf draws to the printer, so the list ends up
            // with both passes, told apart by toPrinter. The recorder is taken away before the
            // lambda returns, because the panel lives on in the shared form while the list is
            // local to this test.
            panel->setRecorder(&drawn);
            panel->grab();
            panel->SaveToPdf(pdf);
            panel->setRecorder(nullptr);
            return int(QDialog::Rejected);
        });
        trigger(list, "doPrint");
        QCOMPARE(prompt.errors(), QStringList());
        // The type as the PDF writer sets it, on the paper the preview gave it.
        const std::unique_ptr<QPrinter> paper = makePdfPrinter(
            pdf, TDataModule1::instance()->printer(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Printer pixels for one preview pixel. It turns the preview's margins and tolerances into
        // the paper's measure.
        const double scale = double(pageOf(paper.get()).width) / pageWidth;
        // Measures with the printer as the paint device: on the screen's metrics the same font has
        // another width.
        auto rightEdge = [&](const TPreViewPanel::TextOut &t) {
            return t.device.x() + QFontMetricsF(t.font, paper.get()).horizontalAdvance(t.text);
        };
        // Finds a text printed whole. The pointer leads into the recorded list, which must not
        // change from here on.
        auto printed = [&](const QString &text) -> const TPreViewPanel::TextOut * {
            for (const TPreViewPanel::TextOut &t : drawn)
                if (t.toPrinter && t.text == text)
                    return &t;
            return nullptr;
        };
        // The text as printed, whole or cut with "…".
        auto printedAtAll = [&](const QString &text) -> const TPreViewPanel::TextOut * {
            // A cut text matches when it is the beginning of the full one: Производ… without its
            // last character is Производ, with which Производитель starts.
            for (const TPreViewPanel::TextOut &t : drawn)
                if (t.toPrinter && (t.text == text || (t.text.endsWith(u'…') && text.startsWith(t.text.chopped(1)))))
                    return &t;
            return nullptr;
        };

        TReportList *view = list->ListView;
        // Once this loop has passed, each caption is known to be on the paper in some form, so the
        // lookups by caption further down may be dereferenced.
        for (int c = 0; c < view->columnCount(); ++c) {
            const QString caption = view->column(c).caption;
            QVERIFY2(captionsWhole ? printed(caption) : printedAtAll(caption), qPrintable(caption));
        }
        QList<double> moneyEdges{rightEdge(*printedAtAll(QStringLiteral("Цена продажи")))};
        for (int r = 0; r < view->rowCount(); ++r) {
            // Column 0 is left out, because the name may be cut and has its own checks below.
            // Empty cells have no text to look for.
            for (int c = 1; c < view->columnCount(); ++c)
                if (!view->cellText(r, c).isEmpty())
                    QVERIFY2(printed(view->cellText(r, c)),
                             qPrintable(view->cellText(r, c) + QStringLiteral(" is cut")));
            moneyEdges << rightEdge(*printed(view->cellText(r, TFormGoodsList::ColPrice)));
        }
        // All amounts and the caption of their column must end at the same right edge, within one
        // preview pixel.
        for (double edge : moneyEdges)
            QVERIFY2(qAbs(edge - moneyEdges.first()) <= scale, qPrintable(QString::number(edge)));

        const TPreViewPanel::TextOut *whole = printed(name);
        QCOMPARE(!whole, nameCut);
        if (nameCut) {
            const TPreViewPanel::TextOut *cut = printedAtAll(name);
            QVERIFY(cut && cut->text != name);
            // A cut name must still end before the next column begins.
            QVERIFY(rightEdge(*cut) < printedAtAll(QStringLiteral("Производитель"))->device.x());
            // Two margins of 25 leave pageWidth - 50 for the columns, and the name is to keep
            // about a third of that, with 20 taken off as tolerance. For a page 650 wide this asks
            // for at least 600 / 3 - 20 = 180 preview pixels.
            QVERIFY(rightEdge(*cut) - cut->device.x() >= ((pageWidth - 50) / 3 - 20) * scale);
        }
        // The right margin of 25 holds for all the printed texts, with one printer pixel allowed
        // for rounding.
        for (const TPreViewPanel::TextOut &t : drawn)
            if (t.toPrinter)
                QVERIFY2(rightEdge(t) <= (pageWidth - 25) * scale + 1, qPrintable(t.text));
        // The preview shows what the paper will: the same texts at the same places.
        QStringList preview;
        QStringList paperTexts;
        // Text and place are joined into one string in preview coordinates, so the two lists can
        // be compared directly. The order of drawing has to agree as well.
        for (const TPreViewPanel::TextOut &t : drawn)
            (t.toPrinter ? paperTexts : preview)
                << QStringLiteral("%1 %2 %3").arg(t.text, QString::number(t.x), QString::number(t.y));
        QCOMPARE(preview, paperTexts);
    }

    // The printed price list: its heading lines at their places, and every column on the page.
    void priceListFitsThePortraitPage()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        QList<TPreViewPanel::TextOut> drawn;
        QString caption;
        const QString pdf = testEnvironment().path(QStringLiteral("price-list.pdf"));
        prompt.answerDialog([&](QDialog *d) {
            auto *preview = static_cast<TFormIncomePrint *>(d);
            caption = preview->windowTitle();
            TPreViewPanel *panel = preview->PreviewPanel;
            panel->FitToPage(std::nullopt); // no printer: the portrait page
            // Here the recorder is on for the grab alone and off before the PDF is written. The
            // indices used below count on a single pass.
            panel->setRecorder(&drawn);
            panel->grab();
            panel->setRecorder(nullptr);
            panel->SaveToPdf(pdf);
            return int(QDialog::Rejected);
        });
        trigger(list, "doPrint");
        QCOMPARE(caption, QStringLiteral("Предварительный просмотр печати списка цен на товар"));
        QVERIFY(QFile::exists(pdf));
        // The form outlives the dialog, so a handler left in place would still refer to the list
        // when that window is gone.
        QVERIFY(!TFormIncomePrint::instance()->PreviewPanel->OnFillEvent); // forgets the list afterwards

        // The order of drawing is the title, the category, the seven captions at 2 to 8, and then
        // the cells from 9 on. A new heading line or column moves these indices.
        QCOMPARE(drawn.at(0).text, QStringLiteral("Список цен"));
        QCOMPARE(drawn.at(0).y, 20);
        QCOMPARE(drawn.at(1).text, QStringLiteral("( Двигатель | Фильтры )"));
        QCOMPARE(drawn.at(1).y, 46);
        QCOMPARE(drawn.at(2).text, QStringLiteral("Наименование"));
        QCOMPARE(drawn.at(2).x, 25);
        QCOMPARE(drawn.at(2).y, 66);
        QCOMPARE(drawn.at(9).text, QStringLiteral("Alpha filter"));
        QCOMPARE(drawn.at(9).y, 81);
        const int page = TPreViewPanel::PortraitWidth;
        for (const auto &t : drawn) {
            // The right end of each text is its x plus its measured width, and it must stay clear
            // of the margin of 25.
            const int width = QFontMetrics(t.font).horizontalAdvance(t.text);
            QVERIFY2(t.x + width <= page - 25,
                     qPrintable(QStringLiteral("%1 at %2 ends at %3").arg(t.text).arg(t.x).arg(t.x + width)));
        }
        // The stock column still starts on the page, after the others.
        QVERIFY(drawn.at(8).x > drawn.at(7).x);
        // Index 8 is the stock caption. It has to begin more than 10 pixels before the right
        // margin, so that a column squeezed against the edge does not pass.
        QVERIFY(drawn.at(8).x + 10 < page - 25);
    }

    void exportWritesTheTitleAndTheRows()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        const QString file = testEnvironment().path(QStringLiteral("goods.csv"));
        prompt.answerFile(file);
        trigger(list, "SaveToFile");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A byte order mark would stick to the first line and spoil the comparison, so it is
        // removed. Both kinds of line ending are accepted.
        const QStringList lines =
            QString::fromUtf8(f.readAll()).remove(QChar(0xfeff)).split(QRegularExpression("\r?\n"));
        QCOMPARE(lines.at(0), QStringLiteral("Список цен"));
        QCOMPARE(lines.at(1), QStringLiteral("( Двигатель | Фильтры )"));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Наименование,Производитель,№ детали")));
        // The comparison stops before the price, leaving its format in the file open.
        QVERIFY(lines.at(3).startsWith(QStringLiteral("Alpha filter,Bosch,N-100,X-3,M-3,")));
    }

    // Calls the tree's drop handler directly with the middle of the target node, in place of a
    // simulated drag. Both selected articles must move, leaving Charlie alone in the open list.
    void goodsDroppedOnACategoryMoveThere()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        list->ListView->selectRow(list->ListView->findRowById(Alpha));
        list->ListView->selectRow(list->ListView->findRowById(Bravo), false);
        TTreeViewADO *tree = p.w->tree->TreeView;
        p.w->tree->dropRowsOnTree(list->ListView, tree->visualItemRect(tree->FindNodeByID(Body)).center());
        settle();
        // Body is empty in the fixture, so the count of 2 stands for exactly the two rows dropped.
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_category = 3"), 2);
        QCOMPARE(rowIds(list->ListView), QList<int>{Charlie});
    }

    void closingTellsTheMainWindow()
    {
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        // Turns null when the window is really destroyed and not merely hidden.
        QPointer<TFormGoodsList> watched = list;
        list->closeChild();
        settle();
        // Carries out the deferred deletion, which ordinary event processing may leave pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        // The main window must forget the list as well, otherwise the next opening would use a
        // window that no longer exists.
        QVERIFY(!p.w->main->GoodsListWindow);
        // The next opening makes a new window.
        TFormGoodsList *fresh = p.openCategory(Filters);
        QVERIFY(fresh);
        QCOMPARE(fresh->ListView->rowCount(), 3);
    }

    // A double click sells the row's article through the sale dialog on the list's own command;
    // the sale's notification rewrites that row's stock and nothing else.
    void doubleClickSellsTheArticle_data() { TestDatabase::addEngineRows(); }
    // Runs the sale from the mouse to the database and back to the list: the dialog records a sale
    // of two, the stock falls, and the notification brings the new figure into one cell.
    void doubleClickSellsTheArticle()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        p.start(engine, true);
        TFormGoodsList *list = p.openCategory(Filters);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QString name;
        int goods = 0;
        // The dialog is shown and operated inside the answer. Its result is reset first, so an
        // earlier one cannot pass for success. If it is still visible after the OK button, the
        // sale was not accepted, and it is rejected so that the test goes on to fail in the
        // comparisons.
        prompt.answerDialog([&](QDialog *d) {
            auto *sale = qobject_cast<TFormSale *>(d);
            if (!sale)
                return int(QDialog::Rejected);
            sale->setResult(0);
            sale->show();
            name = sale->edNamed->text();
            goods = sale->goodsId();
            sale->edQuantity->setText(QStringLiteral("2"));
            sale->btOk->click();
            if (sale->isVisible())
                sale->reject();
            return sale->result();
        });
        const QStringList before = allCells(list->ListView);
        const int row = list->ListView->findRowById(Alpha);
        // The rectangle is in viewport coordinates, hence the mouse events go to the viewport and
        // not to the list itself.
        const QRect cell = list->ListView->visualRect(list->ListView->reportModel()->index(row, 0));
        // An item view accepts a double click only on the item pressed last, so a plain click on
        // the same cell goes first.
        QTest::mouseClick(list->ListView->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->ListView->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        QCOMPARE(prompt.errors(), QStringList());
        QCOMPARE(name, QStringLiteral("Alpha filter"));
        QCOMPARE(goods, int(Alpha));
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Уход] WHERE id_goods = 2 AND quantity = 2"), 1);
        // Alpha had 7 in stock and two were sold, which leaves 5.
        QCOMPARE(p.count("SELECT remainder FROM Товар WHERE ID = 2"), 5);
        QStringList expected = before;
        expected[row * list->ListView->columnCount() + TFormGoodsList::ColRemainder] = QStringLiteral("5");
        QCOMPARE(allCells(list->ListView), expected);
    }

    // One card serves both changing and adding. The test tells the two apart by the caption, the
    // button and the article's ID, and rejects the card each time so that nothing is saved.
    void editOpensTheCardForTheSelectedRow()
    {
        ScriptedPrompt prompt;
        p.start(QStringLiteral("sqlite"), true);
        TFormGoodsList *list = p.openCategory(Filters);
        QString caption;
        QString button;
        // Starts at -1, so a card that was not opened differs from one for a new article, whose ID
        // is 0.
        int goods = -1;
        prompt.answerDialog([&](QDialog *d) {
            auto *card = qobject_cast<TFormGoods *>(d);
            caption = card->windowTitle();
            button = card->sbYes->text();
            goods = card->goodsId;
            return int(QDialog::Rejected);
        });
        list->ListView->selectRow(list->ListView->findRowById(Charlie));
        trigger(list, "UpdGoods");
        QCOMPARE(caption, QStringLiteral("Товар - изменение товара"));
        QCOMPARE(button, QStringLiteral("Изменить"));
        QCOMPARE(goods, int(Charlie));

        // An answer serves one dialog, so it is queued again for the second card.
        prompt.answerDialog([&](QDialog *d) {
            auto *card = qobject_cast<TFormGoods *>(d);
            caption = card->windowTitle();
            button = card->sbYes->text();
            goods = card->goodsId;
            return int(QDialog::Rejected);
        });
        trigger(list, "AddGoods");
        QCOMPARE(caption, QStringLiteral("Товар - Добавление нового товара"));
        QCOMPARE(button, QStringLiteral("Добавить"));
        QCOMPARE(goods, 0);

        // No row selected: no card.
        list->ListView->clearSelection();
        // Forgets the two cards shown so far, so the check below sees just what the last command
        // did.
        prompt.clear();
        trigger(list, "UpdGoods");
        QVERIFY(prompt.shown.isEmpty());
    }
};

// Creates the application object and runs the private slots as tests. The moc output is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestGoodsList)
#include "tst_goods_list.moc"
