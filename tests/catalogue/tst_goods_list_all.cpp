/*
 * Drives the window that searches the whole stock as its user would: text is typed, commands are
 * fired, and the rows, messages and database values are compared with literals. A window test
 * starts the fixture's program on one database engine, adds the extra articles, opens the window
 * from the main frame and only then acts. Dialogs are answered by scripts, which have to be queued
 * before the key press or command that opens the dialog. The expected IDs hold only while the
 * fixture supplies articles 1 to 5, because the added ones then become 6 to 9. Number
 * normalisation is also checked directly, without a window.
 */
#include "catalogue/goods_card.h"
#include "catalogue/goods_list_all.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/stock/goods_search.h"
#include "goods_fixture.h"
#include "movements/sale_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Besides the fixture's goods: 6 a brake pad with a number typed with blanks, dots and a dash, 7
// an article whose producer row is gone, 8 a number with a Cyrillic look-alike and a slash, 9 a
// number holding a word of 8's name.
const QStringList MoreGoods = {
    "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
    "VALUES ('Колодки тормозные', 1, '0 986-452.041', 'ab 12', '', 1500.00, 4, 0, 4)",
    "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
    "VALUES ('Фильтр салона', 99, 'CU 2939', '', '', 800.00, 2, 0, 2)",
    "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
    "VALUES ('Датчик ABS', NULL, '', 'KX/77-1', '0986', 2100.00, 1, 0, 1)",
    "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
    "VALUES ('Щётка стеклоочистителя', 3, 'abs 2000', '', '', 400.00, 0, 0, 0)",
    "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (6, 1)",
};

// Takes the list by value, so the caller's order stays as it was. Tests that ask only which
// articles were found sort first; notifications() compares the raw order, because there the order
// is what matters.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// One program object serves the tests in turn: start() brings it up, cleanup() stops it, and its
// cs member tells the helpers which database to change or read.
class TestGoodsListAll : public QObject
{
    Q_OBJECT
    GoodsProgram program;

    // Fires the frame's own command and then looks the window up among the frame's children. The
    // result is null when no such window was opened, so callers check it before use.
    TFormGoodsListAll *openSearch()
    {
        program.w->main->ListGoodsAll->trigger();
        settle();
        return program.w->main->findChild<TFormGoodsListAll *>();
    }
    // The extra rows go in after the program has started but before the search window is opened.
    // They name no IDs of their own, and the category link refers to article 6 by number, so their
    // order in MoreGoods must not change.
    void start(const QString &engine)
    {
        program.start(engine, true);
        TestDatabase::exec(program.cs, MoreGoods);
    }

private slots:
    // Qt Test runs init() and cleanup() around each data row and initTestCase() once before them
    // all, so a row never inherits the program of the row before it.
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup() { program.stop(); }

    // What a typed text finds: names and normalised part numbers, in one list.
    void finds_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        for (const QString &e : TestDatabase::engines()) {
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference that newRow() gives and try to copy the row. The values streamed into it
            // must follow the order of the addColumn() calls above.
            auto row = [&e](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("empty text, every article, producer row or not") << e << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
            *row("part of a name, other case") << e << "FILTER" << QList<int>{1, 2};
            *row("Cyrillic name, other case") << e << "фильтр" << QList<int>{7};
            *row("number as stored") << e << "0 986-452.041" << QList<int>{6};
            *row("number without separators") << e << "0986452041" << QList<int>{6};
            *row("number with other blanks") << e << "0986 452 041" << QList<int>{6};
            *row("number with dots and slashes") << e << "09.86/452/041" << QList<int>{6};
            *row("part of a number, both matches") << e << "0986" << QList<int>{6, 8};
            *row("letters of a number in other case") << e << "AB12" << QList<int>{6};
            *row("Cyrillic look-alikes in a number") << e << "кх77" << QList<int>{8};
            *row("one by its name, one by its number") << e << "ABS" << QList<int>{8, 9};
            *row("a name's word that is no number") << e << "abc" << QList<int>{3};
            *row("a dash of a number") << e << "n-3" << QList<int>{1};
            *row("name without its blank does not match") << e << "Deltabelt" << QList<int>{};
            *row("Cyrillic look-alike in a name does not match") << e << "Dеlta" << QList<int>{};
            *row("nothing") << e << "zzzz" << QList<int>{};
        }
    }
    void finds()
    {
        QFETCH(QString, engine);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        // The text is matched in two ways: against names, where only letter case is ignored, and
        // in normalised form against the numbers. So "n-3" becomes N3 and finds Bravo's "N-300",
        // while "Deltabelt" misses a name that has a blank in it.
        search->edNamed->setText(text);
        trigger(search, "ListGoodsAll");
        QCOMPARE(sorted(rowIds(search->ListView)), found);
    }

    void normalisesNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("normalised");
        // Separators are dropped and the Latin x is raised to X, so numbers typed in different
        // styles end up as the same text.
        QTest::newRow("blanks, dashes, dots, slashes") << "0 986-452.041/x"
                                                       << "0986452041X";
        QTest::newRow("Cyrillic look-alikes, both cases") << "АВЕКМНОРСТХ авекмнорстх"
                                                          << "ABEKMHOPCTXABEKMHOPCTX";
        // Letters with no Latin look-alike pass through with their case kept: only the dash goes,
        // and both "д" and "ü" stay small.
        QTest::newRow("other letters stay") << "Жд-ü"
                                            << "Ждü";
    }
    void normalisesNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, normalised);
        QCOMPARE(NormalisedPartNumber(number), normalised);
    }

    // The producer filter, the columns, the producer of an article without one left empty.
    void producerFilter_data() { TestDatabase::addEngineRows(); }
    void producerFilter()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        QCOMPARE(search->windowTitle(), QStringLiteral("Список товаров (все наименования)"));
        // Opening the window lists nothing; rows appear only once the search command has run.
        QCOMPARE(search->ListView->rowCount(), 0);
        QCOMPARE(search->cbProducer->itemText(0), QStringLiteral("[все]"));
        // The entry for all producers plus the three producers of the fixture. Article 7's
        // producer number 99 has no row, so it adds no entry.
        QCOMPARE(search->cbProducer->count(), 4);
        search->cbProducer->setCurrentIndex(search->cbProducer->findText("Mann"));
        trigger(search, "ListGoodsAll");
        QCOMPARE(sorted(rowIds(search->ListView)), (QList<int>{1, 4}));
        // Index 0 lifts the filter again. All nine articles must come back, including those whose
        // producer is missing, so a missing producer must not drop an article from the search.
        search->cbProducer->setCurrentIndex(0);
        trigger(search, "ListGoodsAll");
        QCOMPARE(search->ListView->rowCount(), 9);
        const int bravo = search->ListView->findRowById(GoodsFixture::Bravo);
        QCOMPARE(search->ListView->cellText(bravo, TFormGoodsListAll::ColProducer), QStringLiteral("Mann"));
        QCOMPARE(search->ListView->cellText(bravo, TFormGoodsListAll::ColQuantity), QStringLiteral("3"));
        QCOMPARE(search->ListView->cellText(bravo, TFormGoodsListAll::ColN1), QStringLiteral("N-300"));
        // Article 7 points to producer 99, which does not exist: its row is listed and the
        // producer cell is empty.
        QCOMPARE(search->ListView->cellText(search->ListView->findRowById(7), TFormGoodsListAll::ColProducer),
                 QString());
    }

    // A notification keeps the order on show; 1424 of one article rewrites its "Кол-во" only.
    void notifications_data() { TestDatabase::addEngineRows(); }
    void notifications()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        search->edNamed->setText("filter");
        trigger(search, "ListGoodsAll");
        const QList<int> shown = rowIds(search->ListView);
        // Alpha (2) stands before Bravo (1), so the rows follow the names and not the IDs. The
        // later checks compare with this exact order.
        QCOMPARE(shown, (QList<int>{2, 1}));
        NotificationBus::post(Notify::GoodsListChanged, 1);
        settle();
        QCOMPARE(rowIds(search->ListView), shown);
        // Written straight to the database, so the window learns of it only through the
        // notification below. The name is changed together with the count to show which of the two
        // the window picks up.
        TestDatabase::exec(program.cs, {"UPDATE Товар SET [out] = 9, Named = 'Bravo renamed' WHERE ID = 1"});
        NotificationBus::post(Notify::GoodsChanged, 1);
        settle();
        QCOMPARE(rowIds(search->ListView), shown);
        // Row 1 is Bravo. The sale test shows that 8 in [out] leaves 2 in stock, so 9 leaves 1.
        QCOMPARE(search->ListView->cellText(1, TFormGoodsListAll::ColQuantity), QStringLiteral("1"));
        // The old caption stays although the stored name is now different: this notification does
        // not reload the whole row.
        QCOMPARE(search->ListView->caption(1), QStringLiteral("Bravo filter"));
        // No DELETE is run, so article 2 is still in the database. Its row must go because of the
        // notified ID alone, and Bravo's row must stay.
        NotificationBus::post(Notify::GoodsDeleted, 2);
        settle();
        QCOMPARE(rowIds(search->ListView), (QList<int>{1}));
    }

    // "Приход товара": the card for deliveries only; an article without a category is named.
    void delivery_data() { TestDatabase::addEngineRows(); }
    void delivery()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        search->edNamed->setText("Orphan");
        trigger(search, "ListGoodsAll");
        // The command works on the selected row, so a row is selected after each search.
        search->ListView->selectRow(0);
        ScriptedPrompt prompt;
        trigger(search, "Income");
        QCOMPARE(messageTexts(prompt).size(), 1);
        QVERIFY(
            messageTexts(prompt).at(0).contains(QStringLiteral("«Orphan article» не отнесён ни к одной категории")));

        search->edNamed->setText("Bravo");
        trigger(search, "ListGoodsAll");
        search->ListView->selectRow(0);
        // Starts as false, so the check after the command also fails when no card was opened at
        // all.
        bool deliveryOnly = false;
        prompt.answerDialog([&deliveryOnly](QDialog *d) {
            auto *card = static_cast<TFormGoods *>(d);
            // The result is collected in a flag because QVERIFY returns without a value and cannot
            // stand in a lambda that returns int. Saving, switching, cancelling and the name must
            // all be disabled, and the card must know both the article and its category.
            deliveryOnly = !card->sbYes->isEnabled() && !card->sbSwitch->isEnabled() && !card->sbCancel->isEnabled() &&
                           !card->edNamed->isEnabled() && card->goodsId == GoodsFixture::Bravo &&
                           card->categoryId == GoodsFixture::Filters;
            return int(QDialog::Rejected);
        });
        trigger(search, "Income");
        QVERIFY(deliveryOnly);
    }

    // Typed, Enter, the arrows, Enter on the row, Enter in the sale dialog: sold without the mouse.
    void sellsWithTheKeyboard_data() { TestDatabase::addEngineRows(); }
    void sellsWithTheKeyboard()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        search->activateWindow();
        search->edNamed->setFocus();
        ScriptedPrompt prompt;
        int soldGoods = 0;
        prompt.answerDialog([&soldGoods](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            soldGoods = sale->goodsId();
            // The script shows the dialog itself and clears its result first, so the value
            // returned below can only come from the key presses.
            sale->setResult(0);
            sale->show();
            QTest::keyClicks(sale->edQuantity, QString());
            QTest::keyClick(sale->edQuantity, Qt::Key_Return);
            return sale->result();
        });
        QTest::keyClicks(search->edNamed, QStringLiteral("filter"));
        // Enter runs the search and moves on to the list, so the next two keys need no click.
        // "filter" matches Alpha and Bravo.
        QTest::keyClick(search->edNamed, Qt::Key_Return);
        QCOMPARE(search->ListView->rowCount(), 2);
        QTest::keyClick(search->ListView, Qt::Key_Down);
        QTest::keyClick(search->ListView, Qt::Key_Return);
        settle();
        // Checked before the sale itself, so that a failure prints the messages the program raised
        // and not just a wrong number.
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        // Enter selected the first row (Alpha), the arrow the second.
        QCOMPARE(soldGoods, GoodsFixture::Bravo);
        // The fixture's Bravo has 3 left. One piece sold raises [out] to 8, and the open list must
        // show 2 without a new search.
        QCOMPARE(program.count("SELECT [out] FROM Товар WHERE ID = 1"), 8);
        QCOMPARE(search->ListView->cellText(search->ListView->findRowById(1), TFormGoodsListAll::ColQuantity),
                 QStringLiteral("2"));

        // Esc in the sale dialog sells nothing.
        prompt.answerDialog([](QDialog *d) {
            d->setResult(0);
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        search->ListView->setFocus();
        QTest::keyClick(search->ListView, Qt::Key_Return);
        settle();
        // Still 8 from the first sale: the row opened the dialog again, but Escape left the stock
        // as it was.
        QCOMPARE(program.count("SELECT [out] FROM Товар WHERE ID = 1"), 8);
    }

    // A scanned code that is exactly one article's number opens its sale at once.
    void scannedCodeOpensTheSale_data() { TestDatabase::addEngineRows(); }
    void scannedCodeOpensTheSale()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        ScriptedPrompt prompt;
        int opened = 0;
        prompt.answerDialog([&opened](QDialog *d) {
            opened = static_cast<TFormSale *>(d)->goodsId();
            return int(QDialog::Rejected);
        });
        QTest::keyClicks(search->edNamed, QStringLiteral("0986452041"));
        QTest::keyClick(search->edNamed, Qt::Key_Return);
        settle();
        // Without its separators "0 986-452.041" equals the typed code in full, so Enter leads
        // straight to the sale and no row has to be picked.
        QCOMPARE(opened, 6);
        // "0986" is the whole number of one article and a part of another's: the one opens.
        opened = 0;
        // An answer serves one dialog, so the second scan needs its own.
        prompt.answerDialog([&opened](QDialog *d) {
            opened = static_cast<TFormSale *>(d)->goodsId();
            return int(QDialog::Rejected);
        });
        search->edNamed->clear();
        QTest::keyClicks(search->edNamed, QStringLiteral("0986"));
        QTest::keyClick(search->edNamed, Qt::Key_Return);
        settle();
        // The search finds both 6 and 8, since 0986452041 contains 0986. Only article 8 has 0986
        // as a whole number, in N3, and that decides which sale opens.
        QCOMPARE(opened, 8);
    }

    // A scanner types into whatever has the focus, without a click in between: after each sale the
    // next code replaces the last one and opens its own article, never the one sold before.
    void scansInARowOpenEachTheirOwnSale_data()
    {
        QTest::addColumn<QString>("engine");
        // How the first sale dialog ends. The focus has to be right for the next scan after a sale
        // as well as after a cancelled one.
        QTest::addColumn<int>("firstAnswer");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " sold")) << e << int(QDialog::Accepted);
            QTest::newRow(qPrintable(e + " cancelled")) << e << int(QDialog::Rejected);
        }
    }
    void scansInARowOpenEachTheirOwnSale()
    {
        QFETCH(QString, engine);
        QFETCH(int, firstAnswer);
        start(engine);
        TFormGoodsListAll *search = openSearch();
        QVERIFY(search);
        ScriptedPrompt prompt;
        QList<int> opened;
        // Two answers are queued, one for each scan. The answer is captured by value because the
        // loop variable changes before the dialogs open, while the list of opened articles is
        // shared by reference.
        for (int answer : {firstAnswer, int(QDialog::Rejected)})
            prompt.answerDialog([&opened, answer](QDialog *d) {
                opened << static_cast<TFormSale *>(d)->goodsId();
                return answer;
            });
        search->edNamed->setFocus();
        for (const char *code : {"0986452041", "0986"}) {
            // The keys go to whichever widget holds the window's focus, not to the search field by
            // name. If the focus stayed on the list after a sale, the second code would be typed
            // there and the test would fail.
            QWidget *typedInto = search->focusWidget();
            QVERIFY(typedInto);
            QTest::keyClicks(typedInto, QLatin1String(code));
            QTest::keyClick(typedInto, Qt::Key_Return);
            settle();
        }
        QCOMPARE(opened, (QList<int>{6, 8}));
        // Nothing clears the field between the scans, so this also proves that the second code
        // replaced the first and was not added to its end.
        QCOMPARE(search->edNamed->text(), QStringLiteral("0986"));
    }
};

QTEST_MAIN(TestGoodsListAll)
#include "tst_goods_list_all.moc"
