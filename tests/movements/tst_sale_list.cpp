/*
 * Checks the list of sales: its rows, order, totals, period, editing and export. Each test starts
 * the program afresh, writes sales straight into the database, and only then opens the list, so
 * the first load already finds them. The expected IDs build on the one sale the fixture brings,
 * number 1, which lies in February 2024 and so outside the period first shown; the added ones
 * become 2, 3 and 4. Amounts are compared both as Money values and as the text on screen.
 */
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/connection/sql_text.h"
#include "data/stock/money.h"
#include "goods_fixture.h"
#include "movements/sale_dialog.h"
#include "movements/sale_list.h"
#include "printing/list_export.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The sales list on the shop of the fixture, with three sales of today besides the old one.
class TestSaleList : public QObject
{
    Q_OBJECT
    GoodsProgram program;

    // Goes through the main window's own action. findChild() gives null if no list was opened, so
    // callers check the result before using it.
    TFormSaleList *openList()
    {
        program.w->main->ListSale->trigger();
        settle();
        return program.w->main->findChild<TFormSaleList *>();
    }

    // Inserts three sales worth 2 × 300.00 = 600.00, 250.50 and 300.00, together 1150.50. The
    // order of the statements matters, because the tests rely on the IDs 2, 3 and 4 that follow
    // from it. SqlDate() supplies the complete date literal, so no quotes are added around it.
    void addTodaysSales()
    {
        const QString today = SqlDate(Clock::today());
        TestDatabase::exec(
            program.cs,
            {
                "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 2, 300.00, " + today + ")",
                "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (2, 1, 250.50, " + today + ")",
                "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 1, 300.00, " + today + ")",
            });
    }

    // Reads one column as displayed, top to bottom, so a comparison checks the row order along
    // with the values.
    static QStringList column(const TFormSaleList *list, int c)
    {
        QStringList out;
        for (int r = 0; r < list->ListView->rowCount(); ++r)
            out << list->ListView->cellText(r, c);
        return out;
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup() { program.stop(); }

    // Today's sales, oldest first; the total is the sum of the rows; the button reverses.
    void listsThePeriod_data() { TestDatabase::addEngineRows(); }
    void listsThePeriod()
    {
        QFETCH(QString, engine);
        program.start(engine, false);
        addTodaysSales();
        TFormSaleList *list = openList();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Продажа / списание товара"));
        QVERIFY(list->subWindow()->isMaximized());
        QCOMPARE(rowIds(list->ListView), (QList<int>{2, 3, 4}));
        QCOMPARE(column(list, TFormSaleList::ColPosition), (QStringList{"001", "002", "003"}));
        QCOMPARE(column(list, TFormSaleList::ColGoods), (QStringList{"Bravo filter", "Alpha filter", "Bravo filter"}));
        QCOMPARE(column(list, TFormSaleList::ColProducer), (QStringList{"Mann", "Bosch", "Mann"}));
        QCOMPARE(column(list, TFormSaleList::ColTotal).at(0), formatMoney(Money::fromWhole(600)));

        Money sum;
        // Adds up what the user sees instead of asking the list. Everything but digits and the
        // comma is stripped, which removes the group spaces and the currency sign; a minus sign
        // would be lost too, so this suits only amounts that are not negative.
        for (const QString &text : column(list, TFormSaleList::ColTotal))
            sum += Money::fromDecimalText(QString(text).remove(QRegularExpression("[^0-9,]")));
        QCOMPARE(list->total(), sum);
        // The fixed figure guards against the rows and the total being wrong in the same way:
        // 600.00 + 250.50 + 300.00.
        QCOMPARE(list->total(), Money::fromDecimalText(u"1150.50"));
        QCOMPARE(list->LTotal->text(), formatMoney(sum));

        trigger(list, "ListSale");
        QCOMPARE(rowIds(list->ListView), (QList<int>{4, 3, 2}));
        // A sale elsewhere relists without turning the order round again.
        NotificationBus::post(Notify::GoodsChanged, 1);
        settle();
        QCOMPARE(rowIds(list->ListView), (QList<int>{4, 3, 2}));

        // "Итого" ascending, then descending; "Поз" changes nothing.
        list->ListViewColumnClick(4);
        QCOMPARE(rowIds(list->ListView), (QList<int>{3, 4, 2}));
        list->ListViewColumnClick(4);
        QCOMPARE(rowIds(list->ListView), (QList<int>{2, 4, 3}));
        list->ListViewColumnClick(0);
        QCOMPARE(rowIds(list->ListView), (QList<int>{2, 4, 3}));

        // The old sale alone; a period without sales gives a zero total.
        list->DateStart->setDate(QDate(2024, 2, 1));
        list->DateEnd->setDate(QDate(2024, 2, 29));
        // The new dates are applied by running the action again. That also turns the order round,
        // which does not show with a single row.
        trigger(list, "ListSale");
        QCOMPARE(rowIds(list->ListView), (QList<int>{1}));
        QCOMPARE(list->printedSubtitle(), " c " + appLocale().toString(QDate(2024, 2, 1), QLocale::ShortFormat) +
                                              " по " + appLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat) +
                                              " ( на сумму " + formatMoney(Money::fromDecimalText(u"99.90")) + ")");
        // Start and end on the same day: the subtitle then begins with " от " and not with the
        // two-date form checked above.
        list->DateStart->setDate(QDate(2023, 1, 1));
        list->DateEnd->setDate(QDate(2023, 1, 1));
        trigger(list, "ListSale");
        QCOMPARE(list->ListView->rowCount(), 0);
        QCOMPARE(list->LTotal->text(), formatMoney(Money()));
        QCOMPARE(list->printedSubtitle().left(4), QStringLiteral(" от "));
    }

    // A write-off of two billion pieces at a billion: its line and the sum shown whole, not wrapped.
    void aHugeLineIsTotalledWhole_data() { TestDatabase::addEngineRows(); }
    void aHugeLineIsTotalledWhole()
    {
        QFETCH(QString, engine);
        program.start(engine, false);
        // The quantity lies just below the 32-bit limit of 2147483647. The product, 2147483000 ×
        // 1000000000, is about 2.1e18 and would still fit a signed 64-bit integer, but counted in
        // hundredths it is about 2.1e20 and would not.
        TestDatabase::exec(program.cs, {"INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 2147483000, "
                                        "1000000000, " +
                                        SqlDate(Clock::today()) + ")"});
        TFormSaleList *list = openList();
        QVERIFY(list);
        const QString nb = QString(QChar(0x00A0));
        // The literal is typed with ordinary spaces for legibility; the formatted text has
        // no-break spaces between the groups and before the currency sign.
        const QString whole = QStringLiteral("2 147 483 000 000 000 000,00 ₽").replace(u' ', nb);
        // Comparing with a list of one also proves that no other sale is in the period.
        QCOMPARE(column(list, TFormSaleList::ColTotal), QStringList{whole});
        QCOMPARE(list->LTotal->text(), whole);
    }

    // A double click on a row changes that sale through the sale dialog; the list follows.
    void changesASale_data() { TestDatabase::addEngineRows(); }
    void changesASale()
    {
        QFETCH(QString, engine);
        program.start(engine, true);
        addTodaysSales();
        TFormSaleList *list = openList();
        QVERIFY(list);
        list->ListView->selectRow(0);
        ScriptedPrompt prompt;
        int outgo = 0;
        // The dialog's sale ID is carried out through outgo and compared afterwards, because
        // QCOMPARE returns without a value on failure and cannot be used in a function returning
        // int. Capturing by reference is fine as long as the dialog runs while this test is still
        // on the stack.
        prompt.answerDialog([&outgo](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            outgo = sale->outgoId();
            sale->edQuantity->setText(QStringLiteral("3"));
            sale->btOk->click();
            return sale->result();
        });
        emit list->ListView->rowDoubleClicked(0);
        settle();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        // Row 0 holds sale 2, the oldest of today's.
        QCOMPARE(outgo, 2);
        QCOMPARE(program.count("SELECT quantity FROM [Уход] WHERE ID = 2"), 3);
        // The article's own outgoing figure has to follow the edit, not just the sale row.
        QCOMPARE(program.count("SELECT [out] FROM Товар WHERE ID = 1"), 8);
        // Looked up by ID, since the list may have been reloaded after the change.
        const int row = list->ListView->findRowById(2);
        QVERIFY(row >= 0);
        QCOMPARE(list->ListView->cellText(row, TFormSaleList::ColQuantity), QStringLiteral("3"));
        // One more piece at 300.00 on top of 1150.50.
        QCOMPARE(list->total(), Money::fromDecimalText(u"1450.50"));
    }

    // The export writes the title line and the seven columns.
    void exports()
    {
        // Runs on one engine only, so it needs no data function.
        program.start(QStringLiteral("sqlite"), false);
        addTodaysSales();
        TFormSaleList *list = openList();
        QVERIFY(list);
        QTemporaryDir dir;
        const QString file = dir.filePath("sales.csv");
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        trigger(list, "SaveToFile");
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        // Checks the exporter's content in memory, not the file on disk, and accepts either kind
        // of line ending.
        QStringList lines = listSaveToFile().content().split(QRegularExpression("\r?\n"));
        QCOMPARE(lines.at(0), QStringLiteral("Список Ухода"));
        QCOMPARE(lines.at(1), QStringLiteral("Поз,Товар,Производитель,Кол-во,Цена (продажи),Итого,Дата"));
        // Stops after the quantity, so the format of amounts and date is not pinned down here.
        QVERIFY(lines.at(2).startsWith(QStringLiteral("001,Bravo filter,Mann,2,")));
    }
};

QTEST_MAIN(TestSaleList)
#include "tst_sale_list.moc"
