#include "catalogue/goods_card.h"
#include "controls/child_window.h"
#include "core/notification_codes.h"
#include "data/db_command.h"
#include "data/sql_text.h"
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
    QList<QPair<int, int>> received;

protected:
    void handleNotification(int code, int argument) override { received.append({code, argument}); }
};

} // namespace

class TestGoodsCard : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    TFormGoodsList *list = nullptr;
    RecordingWindow *recorder = nullptr;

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
        prompt.answerDialog([script](QDialog *d) {
            auto *card = qobject_cast<TFormGoods *>(d);
            if (card)
                script(card);
            return int(QDialog::Rejected);
        });
        if (goods > 0) {
            list->ListView->selectRow(list->ListView->findRowById(goods));
            trigger(list, "UpdGoods");
        } else {
            trigger(list, "AddGoods");
        }
        settle();
    }
    static void fill(TFormGoods *card, const QString &name, int producer, const QString &price)
    {
        card->edNamed->setText(name);
        TFormGoods::selectId(card->cbProducer, producer);
        card->edN1->setText(QStringLiteral("N-600"));
        card->edN2->setText(QStringLiteral("X-6"));
        card->edN3->setText(QStringLiteral("M-6"));
        card->edPrice->setText(price);
    }
    QVariant value(const QString &query) const { return TestDatabase::scalar(p.cs, query); }

private slots:
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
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
            QCOMPARE(card->dtIncomeDate->date(), QDate::currentDate());
        });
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
        QStringList shown;
        int shownSupplier = 0;
        bool add = false, remove = false;
        runCard(prompt, goods, [&](TFormGoods *card) {
            shown << card->edNamed->text() << card->cbProducer->currentText() << card->edN1->text()
                  << card->edN2->text() << card->edN3->text() << card->edPrice->text() << card->edIncomePrice->text();
            shownSupplier = TFormGoods::selectedId(card->cbMakers);
            add = card->sbPrice2List->isEnabled();
            remove = card->sbPrice2ListDel->isEnabled();
        });
        QCOMPARE(shown, fields);
        QCOMPARE(shownSupplier, supplier);
        QCOMPARE(add, !onTagList);
        QCOMPARE(remove, onTagList);
    }

    void addThenSecondSaveChanges_data() { TestDatabase::addEngineRows(); }
    void addThenSecondSaveChanges()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine);
        int newId = 0;
        QString caption, button;
        bool tagButton = false;
        runCard(prompt, 0, [&](TFormGoods *card) {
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
        QVERIFY(!tagButton);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named LIKE 'Echo%'"), 1);
        QCOMPARE(value("SELECT Named FROM Товар WHERE ID = 6").toString(), QStringLiteral("Echo gasket, changed"));
        QCOMPARE(value("SELECT id_producer FROM Товар WHERE ID = 6").toInt(), int(Febi));
        QCOMPARE(value("SELECT N3 FROM Товар WHERE ID = 6").toString(), QStringLiteral("M-6"));
        QCOMPARE(Money::fromVariant(value("SELECT Price FROM Товар WHERE ID = 6")), Money::fromUnits(455000));
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = 6 AND id_category = 2"), 1);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = 5"), 0);
        QCOMPARE(value("SELECT Named FROM Товар WHERE ID = 5").toString(), QStringLiteral("Orphan article"));
        // Each save told the windows, with the category.
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 2}, {1324, 2}}));
        QVERIFY(list->ListView->findRowById(6) >= 0);
        QCOMPARE(list->ListView->caption(list->ListView->findRowById(6)), QStringLiteral("Echo gasket, changed"));
    }

    void saveWithoutProducerWritesNothing_data()
    {
        QTest::addColumn<int>("goods");
        QTest::newRow("add mode") << 0;
        QTest::newRow("change mode, producer cleared") << int(Alpha);
    }
    void saveWithoutProducerWritesNothing()
    {
        QFETCH(int, goods);
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        QStringList statements;
        runCard(prompt, goods, [&](TFormGoods *card) {
            card->edNamed->setText(QStringLiteral("No producer"));
            card->edPrice->setText(QStringLiteral("10"));
            card->cbProducer->setCurrentIndex(-1);
            DbTrace::setListener([&](const QString &sql) { statements << sql; });
            card->sbYes->click();
            DbTrace::setListener({});
            QCOMPARE(card->goodsId, goods);
        });
        QCOMPARE(messageTexts(prompt), QStringList{"Производитель не задан!"});
        QCOMPARE(prompt.shown.at(1).title, QStringLiteral("Информация"));
        QCOMPARE(statements.filter(QRegularExpression("^(INSERT|UPDATE)")), QStringList());
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named = 'No producer'"), 0);
        // The notification goes out all the same.
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 2}}));
    }

    void badPriceIsRefusedPlainly_data()
    {
        QTest::addColumn<QString>("price");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("two decimal commas") << QStringLiteral("1,2,3");
        QTest::newRow("a point where the locale writes a comma") << QStringLiteral("12.50");
    }
    void badPriceIsRefusedPlainly()
    {
        QFETCH(QString, price);
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        int after = -1;
        runCard(prompt, 0, [&](TFormGoods *card) {
            fill(card, QStringLiteral("Bad price"), Bosch, price);
            card->sbYes->click();
            after = card->goodsId;
        });
        QCOMPARE(prompt.errors().size(), 1);
        QCOMPARE(
            prompt.errors().first(),
            QStringLiteral("Цена продажи задана неверно: \"%1\". Введите сумму цифрами, например 150,00.").arg(price));
        QCOMPARE(after, 0);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар"), 5);
        QVERIFY(recorder->received.isEmpty());
    }

    void switchMakesACopyAndComesBack_data() { TestDatabase::addEngineRows(); }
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
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named = 'Alpha filter' AND N1 = 'N-100' AND N2 = 'X-3' "
                         "AND N3 = 'M-3' AND id_producer = 1"),
                 2);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_goods = 6 AND id_category = 2"), 1);
        QCOMPARE(Money::fromVariant(value("SELECT Price FROM Товар WHERE ID = 6")), Money::fromUnits(2505000));
        // The copy starts with no stock of its own.
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 6").toInt(), 0);
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 2").toInt(), 7);
    }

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
        QTest::newRow("negative quantity") << "-3"
                                           << "12" << true;
        QTest::newRow("price in the currency format") << "1" << formatMoney(Money::fromWhole(150)) << true;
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
        SessionState.ConnectionString = TestDatabase::create(QStringLiteral("sqlite"));
        TFormGoods card;
        QVERIFY(!card.sbIncome->isEnabled());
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
            QVERIFY(card->sbIncome->isEnabled());
            DbTrace::setListener([&](const QString &sql) { statements << sql; });
            card->sbIncome->click();
            DbTrace::setListener({});
        });
        QVERIFY(statements.isEmpty());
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
            card->dtIncomeDate->setDate(QDate(2024, 3, 1));
            TFormGoods::selectId(card->cbMakers, supplier);
            DbTrace::setListener([&](const QString &sql) { statements << sql; });
            card->sbIncome->click();
            DbTrace::setListener({});
        });
        QCOMPARE(prompt.errors(), QStringList());
        QCOMPARE(
            statements.mid(0, 2),
            (QStringList{QStringLiteral("INSERT INTO Приход ([id_goods], [quantity], [price], [date], [id_maker])  "
                                        "VALUES ( 2,5,12.50,'2024-03-01',%1);")
                             .arg(supplier),
                         "UPDATE Товар SET  [in] = [in] + 5 ,[remainder] = [remainder] + 5 WHERE ID =2;"}));
        QCOMPARE(value("SELECT [in] FROM Товар WHERE ID = 2").toInt(), 12);
        QCOMPARE(value("SELECT remainder FROM Товар WHERE ID = 2").toInt(), 12);
        QCOMPARE(p.count(QStringLiteral("SELECT COUNT(*) FROM [Приход] WHERE id_goods = 2 AND quantity = 5 AND "
                                        "[date] = '2024-03-01' AND id_maker = %1")
                             .arg(supplier)),
                 1);
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 2}}));
        QCOMPARE(list->ListView->cellText(list->ListView->findRowById(Alpha), TFormGoodsList::ColRemainder),
                 QStringLiteral("12"));
    }

    void deliveryWithABadPriceBooksNothing()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        runCard(prompt, Alpha, [&](TFormGoods *card) {
            card->edQuantity->setText(QStringLiteral("5"));
            card->edIncomePrice->setText(QStringLiteral("12.50"));
            card->sbIncome->click();
        });
        QCOMPARE(prompt.errors(),
                 QStringList{"Цена (прихода) задана неверно: \"12.50\". Введите сумму цифрами, например 150,00."});
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Приход] WHERE id_goods = 2"), 0);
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
        QCOMPARE(markAfterPut, 13);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список печати ценников] WHERE id_goods = 2"), 0);
        QCOMPARE(list->ListView->stateImage(list->ListView->findRowById(Alpha)), -1);
        QCOMPARE(recorder->received, (QList<QPair<int, int>>{{1324, 1}, {1324, 1}}));
    }

    void priceTagFailureOtherThanTheListIsShown()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        runCard(prompt, Alpha, [&](TFormGoods *card) {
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
        const QString typed = QStringLiteral("LX") + QChar(0) + QStringLiteral("1566");
        QString kept;
        runCard(prompt, goods, [&](TFormGoods *card) {
            fill(card, QStringLiteral("Фильтр салона"), Mann, QStringLiteral("410,00"));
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
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE Named = 'Alpha filter' AND N2 = 'X-3'"), 1);
        QVERIFY(recorder->received.isEmpty());
    }
};

QTEST_MAIN(TestGoodsCard)
#include "tst_goods_card.moc"
