/*
 * Drives the goods card through its own fields and buttons and checks what reaches the database,
 * the goods list and the other windows. A test starts the program on a test database, queues a
 * script for the card, opens the card from the goods list and lets the script type and press while
 * the card is open. What the script copied out, the stored rows, the messages and the recorded
 * notifications are compared afterwards. start() has to run before runCard() and value(), which
 * use the program and list it sets up, and cleanup() drops that shared state after the test. One
 * test builds the card directly, without the list.
 */
#include "catalogue/goods_card.h"
#include "controls/child_window.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_codes.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "goods_fixture.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace GoodsFixture;

namespace {

// A child window of the frame that notes every notification delivered to it.
class RecordingWindow : public ChildWindow
{
public:
    // Code and argument of each notification in order of arrival, so that a comparison with a
    // literal list checks the number and the order as well as the content.
    QList<QPair<int, int>> received;

protected:
    void handleNotification(int code, int argument) override { received.append({code, argument}); }
};

} // namespace

// The slots ending in _data supply the rows for the test of the same name; Qt Test calls init()
// and cleanup() around each row, so rows share no program state. Tests with an engine column run
// against the engines of TestDatabase, the others name sqlite themselves.
class TestGoodsCard : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    // Both pointers are set by start() and are valid until cleanup(). Nothing here deletes what
    // they point to.
    TFormGoodsList *list = nullptr;
    RecordingWindow *recorder = nullptr;

    // Opens the Filters category, whose key is the 2 that the tests expect in category rows and
    // save notifications. The recorder joins the main window last, after the list is open, so its
    // record begins with what the card does.
    void start(const QString &engine)
    {
        p.start(engine, true);
        list = p.openCategory(Filters);
        QVERIFY(list);
        recorder = new RecordingWindow;
        p.w->main->addChildWindow(recorder);
    }
    // The card the goods list opens with "Добавить" (goods 0) or "Изменить" for the goods' row;
    // script fills and presses, then the card closes.
    void runCard(ScriptedPrompt &prompt, int goods, const std::function<void(TFormGoods *)> &script)
    {
        // The answer is queued before the card is opened, because the trigger below runs the
        // dialog and the script must already be waiting. Checks inside a script return from the
        // script alone; the dialog still closes and the test goes on after runCard().
        prompt.answerDialog([script](QDialog *d) {
            auto *card = qobject_cast<TFormGoods *>(d);
            if (card)
                script(card);
            // The dialog ends as rejected whatever the script did, so anything a test finds saved
            // was written by the buttons pressed in the script, not by closing the card.
            return int(QDialog::Rejected);
        });
        // The change action works on the selected row, so the article must be visible in the
        // opened category. Zero stands for a new article, the same value goodsId has in add mode.
        if (goods > 0) {
            list->ListView->selectRow(list->ListView->findRowById(goods));
            trigger(list, "UpdGoods");
        } else {
            trigger(list, "AddGoods");
        }
        settle();
    }
    // Gives the card a valid set of article fields, with fixed part numbers that differ from those
    // the tests expect of the fixture articles. The producer is chosen by its database key, not by
    // its position in the combo box. Quantity, purchase price and supplier are left as they are.
    static void fill(TFormGoods *card, const QString &name, int producer, const QString &price)
    {
        card->edNamed->setText(name);
        TFormGoods::selectId(card->cbProducer, producer);
        card->edN1->setText(QStringLiteral("N-600"));
        card->edN2->setText(QStringLiteral("X-6"));
        card->edN3->setText(QStringLiteral("M-6"));
        card->edPrice->setText(price);
    }
    // Reads one value straight from the database, past the card and the list, so a check sees what
    // was stored and not what a window shows.
    QVariant value(const QString &query) const { return TestDatabase::scalar(p.cs, query); }

private slots:
    // Qt Test calls init() before each data row, so a skip here leaves out that row and lets the
    // rows of other engines run.
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // One test switches to a Bulgarian locale, while others depend on the Russian decimal
        // comma. Resetting it here keeps the result of a test independent of which one ran before,
        // even when that one stopped at a failed check.
        setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia));
        // The listeners capture a local list of the test by reference, so none may outlive the
        // test function.
        DbTrace::setListener({});
        list = nullptr;
        recorder = nullptr;
        p.stop();
    }

    void cardShowsItsFields()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        QStringList labels;
        // The label texts are collected while the card exists and compared after it has closed.
        runCard(prompt, Bravo, [&](TFormGoods *card) {
            for (QLabel *l : card->findChildren<QLabel *>())
                labels << l->text();
            QCOMPARE(card->sbCancel->text(), QStringLiteral("Закрыть окно"));
            QCOMPARE(card->sbIncome->text(), QStringLiteral("Оприходовать"));
            QCOMPARE(card->sbSwitch->toolTip(), QStringLiteral("Переключить"));
            QCOMPARE(card->sbPrice2List->toolTip(), QStringLiteral("Поместить ценник в список для печати"));
            QCOMPARE(card->sbPrice2ListDel->toolTip(), QStringLiteral("Удалить из списка печати ценников"));
            QCOMPARE(card->gbIncome->title(), QStringLiteral("Оформить Приход"));
            QCOMPARE(card->cbProducer->count(), 3);
            QCOMPARE(card->cbProducer->itemText(0), QStringLiteral("Bosch")); // by name
            QCOMPARE(card->cbMakers->count(), 2);
            QCOMPARE(card->cbMakers->itemText(1), QStringLiteral("Запчасть-М"));
            // Compared with the program's own clock, which is where the expected default delivery
            // date comes from.
            QCOMPARE(card->dtIncomeDate->date(), Clock::today());
        });
        // The texts are matched whole, so the run of spaces in the manufacturer number label
        // counts too. Passing the label to QVERIFY2 names the missing one in the failure message.
        for (const char *label : {"Наименование товара", "Производитель", "Оригинальный номер детали",
                                  "Альтернативный номер детали", "Номер производителя    (номер детали по FEBI)",
                                  "Цена продажи", "Количество", "Цена (прихода)", "Дата", "Поставщик"})
            QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
    }

    // The article, and the latest delivery's price and supplier when it has deliveries.
    void changeModeShowsTheArticle_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QStringList>("fields"); // name, producer, N1, N2, N3, price, purchase price
        QTest::addColumn<int>("supplier");       // -1: none selected
        QTest::addColumn<bool>("onTagList");
        for (const QString &e : TestDatabase::engines()) {
            // Without a delivery the purchase price field repeats the sale price as a plain
            // number: 250,5 appears in both, with no currency format. Compare the next row, where
            // the sale price is the plain 300 but the purchase price comes from the latest
            // delivery as formatted money, 210.
            QTest::newRow(qPrintable(e + " without deliveries: the sale price, plain"))
                << e << int(Alpha) << QStringList{"Alpha filter", "Bosch", "N-100", "X-3", "M-3", "250,5", "250,5"}
                << -1 << false;
            QTest::newRow(qPrintable(e + " with deliveries: the latest one"))
                << e << int(Bravo)
                << QStringList{"Bravo filter", "Mann", "N-300", "X-1", "M-2", "300", formatMoney(Money::fromWhole(210))}
                << int(ZapchastM) << false;
            QTest::newRow(qPrintable(e + " on the price-tag list"))
                << e << int(Charlie) << QStringList{"Charlie plug ABC", "Febi", "N-200", "X-2", "M-1", "99,9", "99,9"}
                << -1 << true;
        }
    }
    void changeModeShowsTheArticle()
    {
        QFETCH(QString, engine);
        QFETCH(int, goods);
        QFETCH(QStringList, fields);
        QFETCH(int, supplier);
        QFETCH(bool, onTagList);
        ScriptedPrompt prompt;
        start(engine);
        // The card is gone once runCard() returns, so the script copies texts and button states
        // into these locals for the comparisons below.
        QStringList shown;
        int shownSupplier = 0;
        bool add = false, remove = false;
        runCard(prompt, goods, [&](TFormGoods *card) {
            shown << card->edNamed->text() << card->cbProducer->currentText() << card->edN1->text()
                  << card->edN2->text() << card->edN3->text() << card->edPrice->text() << card->edIncomePrice->text();
            // selectedId() gives -1 for a combo box without a selection, which is what the rows
            // without deliveries expect.
            shownSupplier = TFormGoods::selectedId(card->cbMakers);
            add = card->sbPrice2List->isEnabled();
            remove = card->sbPrice2ListDel->isEnabled();
        });
        QCOMPARE(shown, fields);
        QCOMPARE(shownSupplier, supplier);
        // The two price-tag buttons exclude each other for a stored article: one puts it on the
        // list, the other takes it off, and the list's current content decides which is enabled.
        QCOMPARE(add, !onTagList);
        QCOMPARE(remove, onTagList);
    }

    void addThenSecondSaveChanges_data() { TestDatabase::addEngineRows(); }
    // One card, two presses of the same button. The first finds goodsId 0 and inserts; the card
    // then takes over the new key and turns to change mode, so the second press must update that
    // row rather than insert another.
    void addThenSecondSaveChanges()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine);
        int newId = 0;
        QString caption, button;
        bool tagButton = false;
        runCard(prompt, 0, [&](TFormGoods *card) {
            // A new article has no key yet, so there is nothing to put on the price-tag list.
            QVERIFY(!card->sbPrice2List->isEnabled());
            fill(card, QStringLiteral("Echo gasket"), Febi, QStringLiteral("45,50"));
            card->sbYes->click();
            newId = card->goodsId;
            caption = card->windowTitle();
            button = card->sbYes->text();
            tagButton = card->sbPrice2List->isEnabled();
            card->edNamed->setText(QStringLiteral("Echo gasket, changed"));
            card->sbYes->click();
        });
        QCOMPARE(prompt.errors(), QStringList());
        // The key the database gave the new row, not the article that had no category row.
        QCOMPARE(newId, 6);
        QCOMPARE(caption, QStringLiteral("Товар - изменение товара"));
        QCOMPARE(button, QStringLiteral("Изменить"));
        // Although the card is in change mode after the first save, the price-tag button is still
        // disabled at this point.
        QVERIFY(!tagButton);
        // Both names begin with Echo, so a second insert in place of an update would make the
        // count 2.
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named LIKE 'Echo%'"), 1);
        QCOMPARE(value("SELECT Named FROM Товар WHERE ID = 6").toString(), QStringLiteral("Echo gasket, changed"));
        QCOMPARE(value("SELECT id_producer FROM Товар WHERE ID = 6").toInt(), int(Febi));
        QCOMPARE(value("SELECT N3 FROM Товар WHERE ID = 6").toString(), QStringLiteral("M-6"));
        // Money counts in ten-thousandths: 45,50 is 45.5 * 10000 = 455000 units.
        QCOMPARE(Money::fromVariant(value("SELECT Price FROM Товар WHERE ID = 6")), Money::fromUnits(455000));
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = 6 AND id_category = 2"), 1);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = 5"), 0);
        QCOMPARE(value("SELECT Named FROM Товар WHERE ID = 5").toString(), QStringLiteral("Orphan article"));
        // Each save told the windows, with the category.
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 2}, {1324, 2}}));
        // The open goods list has picked up the new article and its changed name by itself; the
        // test does not reopen it.
        QVERIFY(list->ListView->findRowById(6) >= 0);
        QCOMPARE(list->ListView->caption(list->ListView->findRowById(6)), QStringLiteral("Echo gasket, changed"));
    }

    // A save without a name or without a producer says which is missing and writes nothing.
    void saveWithoutNameOrProducerWritesNothing_data()
    {
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("producer");
        QTest::addColumn<QString>("message");
        const QString noProducer = QStringLiteral("Производитель не задан!");
        const QString noName = QStringLiteral("Наименование товара не задано!");
        QTest::newRow("add mode, no producer") << 0 << "No producer" << false << noProducer;
        QTest::newRow("change mode, producer cleared") << int(Alpha) << "No producer" << false << noProducer;
        QTest::newRow("add mode, no name") << 0 << "" << true << noName;
        QTest::newRow("add mode, a name of blanks") << 0 << "   " << true << noName;
        QTest::newRow("change mode, name cleared") << int(Alpha) << "" << true << noName;
        // With both missing, the message is about the name, which fixes the order of the two
        // checks: name first, then producer.
        QTest::newRow("neither name nor producer") << 0 << "" << false << noName;
    }
    void saveWithoutNameOrProducerWritesNothing()
    {
        QFETCH(int, goods);
        QFETCH(QString, name);
        QFETCH(bool, producer);
        QFETCH(QString, message);
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        QStringList statements;
        QWidget *focused = nullptr;
        runCard(prompt, goods, [&](TFormGoods *card) {
            card->edNamed->setText(name);
            card->edPrice->setText(QStringLiteral("10"));
            if (producer)
                TFormGoods::selectId(card->cbProducer, Bosch);
            else
                card->cbProducer->setCurrentIndex(-1);
            // Listening starts right before the press and ends right after it, so statements from
            // opening or closing the card stay out of the list.
            DbTrace::setListener([&](const QString &sql) { statements << sql; });
            card->sbYes->click();
            DbTrace::setListener({});
            QCOMPARE(card->goodsId, goods);
            focused = card->focusWidget();
            // The focus goes to the field that has to be filled, and a name of blanks counts as
            // missing just like an empty one. The cast gives both branches of the conditional a
            // common pointer type.
            QCOMPARE(focused, name.trimmed().isEmpty() ? static_cast<QWidget *>(card->edNamed) : card->cbProducer);
        });
        QCOMPARE(messageTexts(prompt), QStringList{message});
        // Entry 0 of the shown dialogs is the card itself, so the message box is entry 1.
        QCOMPARE(prompt.shown.at(1).title, QStringLiteral("Информация"));
        // Queries are allowed during a refused save; what must not appear is a statement that
        // begins with INSERT or UPDATE.
        QCOMPARE(statements.filter(QRegularExpression("^(INSERT|UPDATE)")), QStringList());
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар"), 5);
        // Alpha has ID 2. The add mode rows leave it alone anyway; in the change mode rows these
        // two checks show that the cleared field did not reach the table.
        QCOMPARE(value("SELECT Named FROM Товар WHERE ID = 2").toString(), QStringLiteral("Alpha filter"));
        QCOMPARE(value("SELECT id_producer FROM Товар WHERE ID = 2").toInt(), int(Bosch));
        // The notification goes out all the same.
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 2}}));
    }

    void badPriceIsRefusedPlainly_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString wrong =
            QStringLiteral("Цена продажи задана неверно: \"%1\". Введите сумму цифрами, например 150,00.");
        // The limit is exclusive: 100 000 000 000 itself is refused with the same message as a far
        // larger number. Its text is made by formatMoney(), so the expected message follows the
        // program's own money format.
        const QString large = QStringLiteral("Цена продажи слишком велика: \"%1\". Цена должна быть меньше ") +
                              formatMoney(Money::fromWhole(100'000'000'000)) + u'.';
        // Puts the typed price into the message's %1, because the card quotes the input back
        // exactly as it was typed.
        auto row = [](const char *name, const QString &price, const QString &message) {
            QTest::newRow(name) << price << message.arg(price);
        };
        row("empty", QString(), wrong);
        row("letters", QStringLiteral("abc"), wrong);
        row("two decimal commas", QStringLiteral("1,2,3"), wrong);
        row("a point where the locale writes a comma", QStringLiteral("12.50"), wrong);
        row("beyond the fixed point", QStringLiteral("100000000000000000000"), large);
        row("the limit itself", QStringLiteral("100 000 000 000"), large);
        row("negative", QStringLiteral("-150"), QStringLiteral("Цена продажи не может быть меньше нуля: \"%1\"."));
        // Three digits after the comma are refused rather than rounded; the message suggests 12,35
        // for such an input.
        row("finer than kopecks", QStringLiteral("12,345"),
            QStringLiteral("Цена продажи задана неверно: \"%1\". После запятой — не больше двух цифр (копейки), "
                           "например 12,35."));
    }
    void badPriceIsRefusedPlainly()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        int after = -1;
        runCard(prompt, 0, [&](TFormGoods *card) {
            fill(card, QStringLiteral("Bad price"), Bosch, price);
            card->sbYes->click();
            // A refused save leaves the key at 0, so the card stays in add mode and a corrected
            // price would still be inserted as a new article.
            after = card->goodsId;
        });
        QCOMPARE(prompt.errors(), QStringList{message});
        QCOMPARE(after, 0);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар"), 5);
        // Unlike a save without a name or producer, which still notifies the windows, a refused
        // price sends nothing.
        QVERIFY(recorder->received.isEmpty());
    }

    // What the card shows and what a Russian user writes is a price, for the sale and the delivery.
    void pricesInTheFormatsUsersWrite_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("price");   // typed into both price fields; empty: the card's own texts
        QTest::addColumn<qint64>("sale");     // the sale price stored
        QTest::addColumn<qint64>("purchase"); // the delivery's price stored
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale bg(QLocale::Bulgarian, QLocale::Bulgaria);
        // The expected values are in units of 1/10000: 150 becomes 1500000, and 1 234,50 becomes
        // 12345000 once the grouping space and the currency sign are dropped.
        QTest::newRow("roubles after the number") << ru << "150р." << qint64(1500000) << qint64(1500000);
        QTest::newRow("grouped, with р.") << ru << "1 234,50 р." << qint64(12345000) << qint64(12345000);
        QTest::newRow("руб.") << ru << "99,90 руб." << qint64(999000) << qint64(999000);
        // An empty price leaves both fields as the card filled them. This checks the round trip:
        // 300 and the formatted 210 must be read back as 3000000 and 2100000 units.
        QTest::newRow("the card's own texts") << ru << QString() << qint64(3000000) << qint64(2100000);
        QTest::newRow("the card's own texts, a currency sign with a point")
            << bg << QString() << qint64(3000000) << qint64(2100000);
    }
    void pricesInTheFormatsUsersWrite()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, price);
        QFETCH(qint64, sale);
        QFETCH(qint64, purchase);
        // The locale has to be in place before the card opens, because the card formats its
        // purchase price when it is filled.
        setAppLocaleOverride(locale);
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        QString shownPurchase;
        runCard(prompt, Bravo, [&](TFormGoods *card) {
            if (!price.isEmpty()) {
                card->edPrice->setText(price);
                card->edIncomePrice->setText(price);
            }
            shownPurchase = card->edIncomePrice->text();
            // The sale price is stored by this button and the purchase price by the delivery
            // button below, so one script covers the parsing of both fields.
            card->sbYes->click();
            // The quantity of 1 also serves to find the new delivery in the query further down,
            // and it raises Bravo's received count from 10 to 11.
            card->edQuantity->setText(QStringLiteral("1"));
            QVERIFY(card->sbIncome->isEnabled());
            card->sbIncome->click();
        });
        QCOMPARE(prompt.errors(), QStringList());
        if (price.isEmpty())
            QCOMPARE(shownPurchase, formatMoney(Money::fromWhole(210)));
        QCOMPARE(Money::fromVariant(value("SELECT Price FROM Товар WHERE ID = 1")).units(), sale);
        QCOMPARE(Money::fromVariant(value("SELECT price FROM [Приход] WHERE id_goods = 1 AND quantity = 1")).units(),
                 purchase);
        QCOMPARE(value("SELECT [in] FROM Товар WHERE ID = 1").toInt(), 11);
    }

    void switchMakesACopyAndComesBack_data() { TestDatabase::addEngineRows(); }
    // Follows the switch button through both directions. The first press sets goodsId to 0,
    // remembers Alpha and keeps the field texts; the second returns to Alpha; the third goes back
    // to add mode, so that saving there inserts a copy and leaves the original as it was.
    void switchMakesACopyAndComesBack()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine);
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            card->sbSwitch->click();
            QCOMPARE(card->goodsId, 0);
            QCOMPARE(card->rememberedGoodsId, int(Alpha));
            QCOMPARE(card->windowTitle(), QStringLiteral("Товар - добавление товара"));
            QCOMPARE(card->sbYes->text(), QStringLiteral("Добавить"));
            QVERIFY(!card->sbPrice2List->isEnabled());
            QCOMPARE(card->edNamed->text(), QStringLiteral("Alpha filter"));

            card->sbSwitch->click();
            QCOMPARE(card->goodsId, int(Alpha));
            QCOMPARE(card->windowTitle(), QStringLiteral("Товар - изменение товара"));
            QCOMPARE(card->sbYes->text(), QStringLiteral("Изменить"));
            QVERIFY(card->sbPrice2List->isEnabled());

            card->sbSwitch->click();
            card->sbYes->click(); // a copy
            QCOMPARE(card->goodsId, 6);
        });
        QCOMPARE(prompt.errors(), QStringList());
        // Two matches are the original and its copy, equal in name, part numbers and producer.
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named = 'Alpha filter' AND N1 = 'N-100' AND N2 = 'X-3' "
                         "AND N3 = 'M-3' AND id_producer = 1"),
                 2);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = 6 AND id_category = 2"), 1);
        // The price was copied as shown: 250,5 * 10000 = 2505000 units.
        QCOMPARE(Money::fromVariant(value("SELECT Price FROM Товар WHERE ID = 6")), Money::fromUnits(2505000));
        // The copy starts with no stock of its own.
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 6").toInt(), 0);
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 2").toInt(), 7);
    }

    // With no remembered article there is nothing to switch back to, so neither the key nor the
    // caption may change.
    void switchInAddModeWithoutArticleDoesNothing()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        runCard(prompt, 0, [&](TFormGoods *card) {
            const QString caption = card->windowTitle();
            card->sbSwitch->click();
            QCOMPARE(card->goodsId, 0);
            QCOMPARE(card->windowTitle(), caption);
        });
    }

    void incomeButtonEnabling_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both given") << "5"
                                    << "12,50" << true;
        // A negative quantity is a return and is as valid as a delivery; zero is not, since it
        // would change nothing.
        QTest::newRow("negative quantity") << "-3"
                                           << "12" << true;
        QTest::newRow("price in the currency format") << "1" << formatMoney(Money::fromWhole(150)) << true;
        // Without comma and spaces this price has the digits 2500000000, more than the 2147483647
        // a signed 32-bit integer holds. It must still count as a price other than zero.
        QTest::newRow("price of more digits than 32 bits hold") << "1"
                                                                << "25 000 000,00" << true;
        QTest::newRow("no quantity") << ""
                                     << "12" << false;
        QTest::newRow("quantity 0") << "0"
                                    << "12" << false;
        QTest::newRow("quantity not a whole number") << "1,5"
                                                     << "12" << false;
        QTest::newRow("quantity letters") << "abc"
                                          << "12" << false;
        QTest::newRow("no price") << "5"
                                  << "" << false;
        QTest::newRow("price without digits other than 0") << "5"
                                                           << "0,00" << false;
    }
    void incomeButtonEnabling()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(bool, enabled);
        // start() is not used here, so the test sets the connection itself before it builds the
        // card.
        SessionState.ConnectionString = TestDatabase::create(QStringLiteral("sqlite"));
        TFormGoods card;
        QVERIFY(!card.sbIncome->isEnabled());
        // setText() emits textChanged but not textEdited, so the button has to follow changes made
        // by the program as well as typing.
        card.edQuantity->setText(quantity);
        card.edIncomePrice->setText(price);
        QCOMPARE(card.sbIncome->isEnabled(), enabled);
        SessionState.ConnectionString.clear();
    }

    void deliveryInAddModeDoesNothing()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        QStringList statements;
        runCard(prompt, 0, [&](TFormGoods *card) {
            fill(card, QStringLiteral("Not saved"), Bosch, QStringLiteral("10"));
            card->edQuantity->setText(QStringLiteral("5"));
            card->edIncomePrice->setText(QStringLiteral("8"));
            // The button looks at quantity and price alone and is enabled in add mode too. It is
            // the press that must find no stored article and do nothing, without sending a single
            // statement.
            QVERIFY(card->sbIncome->isEnabled());
            DbTrace::setListener([&](const QString &sql) { statements << sql; });
            card->sbIncome->click();
            DbTrace::setListener({});
        });
        QVERIFY(statements.isEmpty());
        // The two deliveries are those of the fixture.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Приход]"), 2);
        QVERIFY(recorder->received.isEmpty());
    }

    void deliveryRaisesInAndRemainder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("supplier"); // -1: none chosen
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " from a supplier")) << e << int(Avtodetal);
            QTest::newRow(qPrintable(e + " without a supplier")) << e << -1;
        }
    }
    void deliveryRaisesInAndRemainder()
    {
        QFETCH(QString, engine);
        QFETCH(int, supplier);
        ScriptedPrompt prompt;
        start(engine);
        QStringList statements;
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            card->edQuantity->setText(QStringLiteral("5"));
            card->edIncomePrice->setText(QStringLiteral("12,50"));
            // A fixed date in place of today's, so that the expected statement text below is
            // constant.
            card->dtIncomeDate->setDate(QDate(2024, 3, 1));
            TFormGoods::selectId(card->cbMakers, supplier);
            DbTrace::setListener([&](const QString &sql) { statements << sql; });
            card->sbIncome->click();
            DbTrace::setListener({});
        });
        QCOMPARE(prompt.errors(), QStringList());
        // The first two statements are compared literally; later ones are left out of the
        // comparison. The typed 12,50 must reach SQL with a point and the date in ISO form, and a
        // missing supplier is written as -1. The condition on the update guards against overflow:
        // 2147483647 - 5 = 2147483642 is the highest received count to which 5 can still be added.
        QCOMPARE(
            statements.mid(0, 2),
            (QStringList{QStringLiteral("INSERT INTO Приход ([id_goods], [quantity], [price], [date], [id_maker])  "
                                        "VALUES ( 2,5,12.50,'2024-03-01',%1);")
                             .arg(supplier),
                         "UPDATE Товар SET  [in] = [in] + 5 ,[remainder] = [remainder] + 5 WHERE ID =2 AND [in] <= "
                         "2147483642;"}));
        // Alpha starts with 7 received and 7 on hand, so both counters become 7 + 5 = 12.
        QCOMPARE(value("SELECT [in] FROM Товар WHERE ID = 2").toInt(), 12);
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 2").toInt(), 12);
        QCOMPARE(p.count(QStringLiteral("SELECT COUNT(*) FROM [Приход] WHERE id_goods = 2 AND quantity = 5 AND "
                                        "[date] = '2024-03-01' AND id_maker = %1")
                             .arg(supplier)),
                 1);
        // The goods lists learn of it by the card's code, the income lists by theirs.
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 2}, {1334, 0}}));
        QCOMPARE(list->ListView->cellText(list->ListView->findRowById(Alpha), TFormGoodsList::ColRemainder),
                 QStringLiteral("12"));
    }

    // A delivery may bring the counters up to the largest whole number of the database and a return
    // down to the stock on hand, no further; a refused one books nothing and says why.
    void deliveryKeepsTheCountersInRange_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QStringList>("quantities"); // pressed in this order
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("remainder");
        QTest::addColumn<int>("deliveries");
        QTest::addColumn<QString>("error"); // of the last press; empty: booked
        // The numbers in the expected message are grouped with no-break spaces; ordinary spaces
        // would look the same here and fail the comparison.
        const QString nb = QString(QChar(0x00A0));
        const QString largest = "2" + nb + "147" + nb + "483" + nb + "647";
        for (const QString &e : TestDatabase::engines()) {
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference and try to copy the QTestData, which cannot be copied.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            // Bravo filter: 10 received, 7 sold, 3 on hand, two deliveries.
            *row("a return down to the stock on hand") << e << int(Bravo) << QStringList{"-3"} << 7 << 0 << 3 << "";
            *row("a return beyond the stock on hand")
                << e << int(Bravo) << QStringList{"-4"} << 10 << 3 << 2
                << QStringLiteral("Приход не оформлен: на складе 3 шт., возврат 4 шт. сделал бы остаток меньше нуля.");
            // Alpha filter: 7 received, none sold, no deliveries.
            *row("one delivery of the largest whole number")
                << e << int(Alpha) << QStringList{"-7", "2147483647"} << 2147483647 << 2147483647 << 2 << "";
            *row("two deliveries of the largest whole number")
                << e << int(Alpha) << QStringList{"-7", "2147483647", "2147483647"} << 2147483647 << 2147483647 << 2
                << "Приход не оформлен: получено уже " + largest + " шт., с приходом " + largest +
                       " шт. было бы больше " + largest + " — столько база данных не хранит.";
        }
    }
    void deliveryKeepsTheCountersInRange()
    {
        QFETCH(QString, engine);
        QFETCH(int, goods);
        QFETCH(QStringList, quantities);
        QFETCH(int, in);
        QFETCH(int, remainder);
        QFETCH(int, deliveries);
        QFETCH(QString, error);
        ScriptedPrompt prompt;
        start(engine);
        QStringList errorsBeforeTheLast;
        runCard(prompt, goods, [&](TFormGoods *card) {
            card->edIncomePrice->setText(QStringLiteral("10"));
            for (const QString &quantity : quantities) {
                // Overwritten before each press, so after the loop it holds the errors seen before
                // the last one. This shows that an expected error belongs to the last press and
                // that the earlier ones were booked.
                errorsBeforeTheLast = prompt.errors();
                card->edQuantity->setText(quantity);
                card->sbIncome->click();
            }
        });
        QCOMPARE(errorsBeforeTheLast, QStringList());
        QCOMPARE(prompt.errors(), error.isEmpty() ? QStringList() : QStringList{error});
        const QString g = QString::number(goods);
        QCOMPARE(value("SELECT [in] FROM Товар WHERE ID = " + g).toInt(), in);
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = " + g).toInt(), remainder);
        // The stock on hand must equal received minus sold, whether the last delivery was booked
        // or refused.
        QCOMPARE(value("SELECT [in] - [out] FROM Товар WHERE ID = " + g).toInt(), remainder);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Приход] WHERE id_goods = " + g), deliveries);
    }

    void deliveryWithABadPriceBooksNothing_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        // The same rules as for the sale price, but the message names the purchase price field, so
        // the user knows which of the two to correct.
        QTest::newRow("a point where the locale writes a comma")
            << "12.50"
            << "Цена (прихода) задана неверно: \"12.50\". Введите сумму цифрами, например 150,00.";
        QTest::newRow("beyond the fixed point") << "100000000000000000000"
                                                << "Цена (прихода) слишком велика: \"100000000000000000000\". Цена "
                                                   "должна быть меньше " +
                                                       formatMoney(Money::fromWhole(100'000'000'000)) + ".";
    }
    void deliveryWithABadPriceBooksNothing()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            card->edQuantity->setText(QStringLiteral("5"));
            card->edIncomePrice->setText(price);
            card->sbIncome->click();
        });
        QCOMPARE(prompt.errors(), QStringList{message});
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Приход] WHERE id_goods = 2"), 0);
        // Neither half of a delivery may happen alone: there is no new row, and the received count
        // is still 7.
        QCOMPARE(value("SELECT [in] FROM Товар WHERE ID = 2").toInt(), 7);
        QVERIFY(recorder->received.isEmpty());
    }

    void secondPressBooksASecondDelivery()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            card->edQuantity->setText(QStringLiteral("2"));
            card->edIncomePrice->setText(QStringLiteral("10"));
            card->sbIncome->click();
            card->sbIncome->click();
            // The fields are not cleared after a booking, so the second press repeats the same
            // delivery: 7 + 2 + 2 = 11 on hand.
            QCOMPARE(card->edQuantity->text(), QStringLiteral("2"));
        });
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Приход] WHERE id_goods = 2"), 2);
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 2").toInt(), 11);
    }

    void priceTagListPutTwiceAndTakenOff_data() { TestDatabase::addEngineRows(); }
    void priceTagListPutTwiceAndTakenOff()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine);
        int markAfterPut = 0;
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            QVERIFY(card->sbPrice2List->isEnabled());
            card->sbPrice2List->click();
            // Lets the list take in the change while the card is still open, since the mark on its
            // row is read a few lines below.
            settle();
            QVERIFY(!card->sbPrice2List->isEnabled());
            QVERIFY(card->sbPrice2ListDel->isEnabled());
            markAfterPut = list->ListView->stateImage(list->ListView->findRowById(Alpha));
            QVERIFY(prompt.shown.size() == 1); // the card itself
            // Again, as when another window put it there meanwhile.
            card->sbPrice2ListClick();
            QCOMPARE(messageTexts(prompt), QStringList{"Уже в списке!"});
            QVERIFY(!card->sbPrice2List->isEnabled());
            QVERIFY(card->sbPrice2ListDel->isEnabled());

            card->sbPrice2ListDel->click();
            settle();
            QVERIFY(card->sbPrice2List->isEnabled());
            QVERIFY(!card->sbPrice2ListDel->isEnabled());
        });
        QCOMPARE(prompt.errors(), QStringList());
        // State image 13 marks a row whose article is on the price-tag list; after the removal it
        // is back to -1, no image.
        QCOMPARE(markAfterPut, 13);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список печати ценников] WHERE id_goods = 2"), 0);
        QCOMPARE(list->ListView->stateImage(list->ListView->findRowById(Alpha)), -1);
        // Three actions leave two notifications in the record. Their argument is 1 here, where a
        // save sends the category.
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 1}, {1324, 1}}));
    }

    void priceTagFailureOtherThanTheListIsShown()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            // The table is dropped after the card has loaded, so the press itself is what fails.
            // That failure must come up as one error and not be taken for an article that is
            // already on the list.
            TestDatabase::exec(p.cs, {"DROP TABLE [Список печати ценников]"});
            card->sbPrice2List->click();
        });
        QCOMPARE(messageTexts(prompt).filter(QStringLiteral("Уже в списке!")), QStringList());
        QCOMPARE(prompt.errors().size(), 1);
    }

    // A NUL pasted into a field: said plainly on every engine, the card keeps what was typed.
    void controlCharacterInAFieldIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("field");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " name of a new article")) << e << 0 << "edNamed";
            QTest::newRow(qPrintable(e + " part number of an article changed")) << e << int(Alpha) << "edN2";
        }
    }
    void controlCharacterInAFieldIsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, goods);
        QFETCH(QString, field);
        ScriptedPrompt prompt;
        start(engine);
        // The NUL is joined in as a QChar because "\0" directly before 1566 in a literal would be
        // read as the octal escape \015. It is the third character, which is the number the
        // message gives.
        const QString typed = QStringLiteral("LX") + QChar(0) + QStringLiteral("1566");
        QString kept;
        runCard(prompt, goods, [&](TFormGoods *card) {
            // The remaining fields get valid values first, so the refusal can come from the
            // control character alone.
            fill(card, QStringLiteral("Фильтр салона"), Mann, QStringLiteral("410,00"));
            // The data rows name the field by its object name, which therefore has to match the
            // member's name in the card.
            auto *edit = card->findChild<QLineEdit *>(field);
            edit->setText(typed);
            card->sbYes->click();
            kept = edit->text();
        });
        QCOMPARE(prompt.errors(),
                 QStringList{QStringLiteral("В тексте «LX�1566» знак № 3 — управляющий символ (код 0): в названии "
                                            "или номере ему не место. Уберите его и повторите.")});
        QCOMPARE(kept, typed);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар"), 5);
        // In the change row, Alpha must still have its old name and part number, though the card
        // had new texts in several fields.
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named = 'Alpha filter' AND N2 = 'X-3'"), 1);
        QVERIFY(recorder->received.isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestGoodsCard)
#include "tst_goods_card.moc"
