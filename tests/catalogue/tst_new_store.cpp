// A store's first day: a database made without the demo catalogue gets its country, producer,
// supplier and first article through the program's windows alone. And what a new login does to the
// two reference windows, which are no child windows of the frame.
#include "catalogue/goods_card.h"
#include "catalogue/tree_node_edit.h"
#include "reference_windows.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

// Both tests work through one program object, whose cs member tells which database the checks
// read. The second test points it at another database halfway, so later counts refer to the new
// one.
class TestNewStore : public QObject
{
    Q_OBJECT
    GoodsProgram p;

    // The program on an empty database, logged in; the settings are the machine's first.
    void startEmpty(const QString &engine, bool administrator)
    {
        // The database and the removal of the settings file come before the windows are created,
        // so nothing left by an earlier run can reach them.
        p.cs = TestDatabase::create(engine);
        QFile::remove(testEnvironment().settingsPath());
        p.w = createProgramWindows();
        p.w->main->show();
        // The prompt backend in force is remembered and put back after the login. A test creates
        // its ScriptedPrompt before calling this method, and that object has to go on answering
        // dialogs whatever the login leaves installed.
        UserPrompt::Backend *suitePrompt = UserPrompt::backend();
        p.login(administrator);
        UserPrompt::setBackend(suitePrompt);
    }
    // "Добавить" of the goods list: the card, filled and saved by script, then closed.
    void runCard(ScriptedPrompt &prompt, TFormGoodsList *list, const std::function<void(TFormGoods *)> &script)
    {
        // The script does its saving through the card's own buttons, so the Rejected result only
        // closes the card and undoes nothing. The script is copied into the answer, and a dialog
        // of another type is closed without running it.
        prompt.answerDialog([script](QDialog *d) {
            if (auto *card = qobject_cast<TFormGoods *>(d))
                script(card);
            return int(QDialog::Rejected);
        });
        trigger(list, "AddGoods");
        settle();
    }
    // Shows the window by its menu command and returns the object held by the program. The same
    // pointer stays valid across a later login, which newLoginHidesBothWindows() depends on.
    TFormCountry *showProducers()
    {
        p.w->main->AddProducer->trigger();
        return p.w->country;
    }
    TFormMakers *showSuppliers()
    {
        p.w->main->Makers->trigger();
        return p.w->makers;
    }
    QVariant value(const QString &query) const { return TestDatabase::scalar(p.cs, query); }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup() { p.stop(); }

    void firstArticleOfAnEmptyDatabase_data() { TestDatabase::addEngineRows(); }
    void firstArticleOfAnEmptyDatabase()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        startEmpty(engine, true);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Производители]"), 0);

        // A category, through the tree's node dialog.
        prompt.answerDialog([](QDialog *d) {
            // The click stores the node before the dialog is left, which is why Rejected can be
            // returned here and the category still be found below.
            auto *node = static_cast<TFTreeNodeEdit *>(d);
            node->edChild->setText(QStringLiteral("Фильтры"));
            node->sbYes->click();
            QCoreApplication::processEvents();
            return int(QDialog::Rejected);
        });
        p.w->tree->CreateNewNode->trigger();
        settle();
        // The database assigns the ID, so it is looked up by name. A failed lookup converts to 0,
        // and the check for a positive number catches that.
        const int category = value("SELECT ID FROM [Категории товаров] WHERE NAMED = 'Фильтры'").toInt();
        QVERIFY(category > 0);

        // Without a producer the card cannot take an article.
        TFormGoodsList *list = p.openCategory(category);
        QVERIFY(list);
        // The start value of -1 tells a card that never opened from a card that opened with no
        // producers to offer.
        int producersOffered = -1;
        runCard(prompt, list, [&](TFormGoods *card) {
            producersOffered = card->cbProducer->count();
            card->edNamed->setText(QStringLiteral("Масляный фильтр"));
            card->edPrice->setText(QStringLiteral("150"));
            // Name and price are filled in, so the missing producer is the one thing left to
            // refuse. The message must appear and no article may be stored.
            card->sbYes->click();
        });
        QCOMPARE(producersOffered, 0);
        QVERIFY(messageTexts(prompt).contains(QStringLiteral("Производитель не задан!")));
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар"), 0);

        // The country, then its producer.
        TFormCountry *countries = showProducers();
        QVERIFY(countries->isVisible());
        countries->edCountry->setText(QStringLiteral("Германия"));
        countries->edCountryShort->setText(QStringLiteral("Германия"));
        countries->edAbbr->setText(QStringLiteral("DE"));
        // The country has to be added before the producer, because the producer's country is
        // chosen from a combo box that was empty until this command.
        countries->AddCountry->trigger();
        countries->edProducer->setText(QStringLiteral("Mann"));
        chooseText(countries->cbCountry, QStringLiteral("Германия"));
        countries->AddProducer->trigger();
        // Rows are compared as their cells joined by bars, so the closing bar stands before an
        // empty comment.
        QCOMPARE(shownRows(countries->LVProducer), QStringList{"Mann | Германия | "});
        countries->close();

        // The supplier.
        TFormMakers *suppliers = showSuppliers();
        QVERIFY(suppliers->isVisible());
        suppliers->edNamed->setText(QStringLiteral("Автодеталь"));
        suppliers->edPhone->setText(QStringLiteral("8-800-100"));
        suppliers->AddMakers->trigger();
        QCOMPARE(shownRows(suppliers->LVMaker), QStringList{"Автодеталь |  |  | 8-800-100 | "});
        suppliers->close();

        const int producer = value("SELECT ID FROM [Производители] WHERE NAMED = 'Mann'").toInt();
        const int supplier = value("SELECT ID FROM [Поставщики] WHERE NAMED = 'Автодеталь'").toInt();
        QVERIFY(producer > 0 && supplier > 0);

        // The article, and its first delivery from that supplier.
        int article = 0;
        runCard(prompt, list, [&](TFormGoods *card) {
            card->edNamed->setText(QStringLiteral("Масляный фильтр"));
            // Chosen by database ID and not by the text shown, the same way as the supplier
            // further down.
            TFormGoods::selectId(card->cbProducer, producer);
            card->edPrice->setText(QStringLiteral("150,00"));
            card->sbYes->click();
            // The card stays open after saving and now knows the ID of its article. The delivery
            // below is booked on that ID, so the order of save and delivery cannot be swapped.
            article = card->goodsId;
            card->edQuantity->setText(QStringLiteral("5"));
            card->edIncomePrice->setText(QStringLiteral("100,00"));
            TFormGoods::selectId(card->cbMakers, supplier);
            card->sbIncome->click();
        });
        // The refusal for the missing producer was shown through the same prompt, but it is a
        // plain message and does not count among the errors.
        QCOMPARE(prompt.errors(), QStringList());
        QVERIFY(article > 0);
        QCOMPARE(value(QStringLiteral("SELECT id_producer FROM Товар WHERE ID = %1").arg(article)).toInt(), producer);
        QCOMPARE(value(QStringLiteral("SELECT remainder FROM Товар WHERE ID = %1").arg(article)).toInt(), 5);
        QCOMPARE(value(QStringLiteral("SELECT id_maker FROM Приход WHERE id_goods = %1").arg(article)).toInt(),
                 supplier);
        QCOMPARE(
            p.count(QStringLiteral("SELECT COUNT(*) FROM Товар_категория_товара WHERE id_category = %1").arg(category)),
            1);
        // The list was opened while the category was empty, and it has to show the new article
        // without being opened again.
        QCOMPARE(rowIds(list->ListView), QList<int>{article});
    }

    // The reference windows outlive a login: a new one hides them and makes them forget the old
    // database, its rows and the records loaded from it.
    void newLoginHidesBothWindows_data() { TestDatabase::addEngineRows(); }
    void newLoginHidesBothWindows()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        p.start(engine, true);
        const QString firstShop = p.cs;
        TFormCountry *countries = showProducers();
        TFormMakers *suppliers = showSuppliers();
        // Loads one record into each group of fields, so the login below has something to forget.
        // Without this step the later checks for zero would prove nothing.
        doubleClickRow(countries->LVProducer, rowCaptioned(countries->LVProducer, QStringLiteral("Bosch")));
        doubleClickRow(countries->LVCountry, 0);
        doubleClickRow(suppliers->LVMaker, rowCaptioned(suppliers->LVMaker, QStringLiteral("Запчасть-М")));
        QVERIFY(countries->EditedProducerID > 0 && countries->EditedCountryID > 0 && suppliers->EditedMakerID > 0);

        // A clerk's login on another shop's database.
        p.cs = TestDatabase::create(engine);
        // The producer refers to country 1, which relies on the first country of a fresh database
        // getting that ID.
        TestDatabase::exec(p.cs, {"INSERT INTO [Страны] (NAMED, NAMED_SHORT, ABR) VALUES ('Япония', 'Япония', 'JP')",
                                  "INSERT INTO [Производители] (NAMED, ID_COUNTRY) VALUES ('Denso', 1)",
                                  "INSERT INTO [Поставщики] (NAMED) VALUES ('Восток')"});
        p.login(false);
        // The pointers taken before the login are still used: the windows were hidden, not
        // destroyed. Both commands that could bring them back are disabled for the clerk.
        QVERIFY(!countries->isVisible());
        QVERIFY(!suppliers->isVisible());
        QVERIFY(!p.w->main->AddProducer->isEnabled());
        QVERIFY(!p.w->main->Makers->isEnabled());
        for (const QLineEdit *e : {countries->edProducer, countries->edCountry, suppliers->edNamed})
            QCOMPARE(e->text(), QString());
        QCOMPARE(countries->EditedProducerID + countries->EditedCountryID + suppliers->EditedMakerID, 0);
        // The new database already holds a country, a producer and a supplier, so a total of zero
        // shows that the lists were emptied and not yet filled from it. Counts cannot be negative,
        // so each one must be zero.
        QCOMPARE(countries->LVProducer->rowCount() + countries->LVCountry->rowCount() + countries->cbCountry->count() +
                     suppliers->LVMaker->rowCount(),
                 0);

        // The administrator on the new database: the windows read it, and write into it.
        p.login(true);
        showProducers();
        showSuppliers();
        QCOMPARE(shownRows(countries->LVProducer), QStringList{"Denso | Япония | "});
        QCOMPARE(shownRows(suppliers->LVMaker), QStringList{"Восток |  |  |  | "});
        // Rows are listed again but no record is loaded, so there is nothing to change until a row
        // is double-clicked.
        QVERIFY(!countries->UpdProducer->isEnabled());
        QVERIFY(!suppliers->UpdMakers->isEnabled());
        suppliers->edNamed->setText(QStringLiteral("Запад"));
        suppliers->AddMakers->trigger();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Поставщики] WHERE NAMED = 'Запад'"), 1);
        // The same count is taken in both databases: 1 in the new one and 0 in the first shop. A
        // window still bound to its old connection would fail here even if its list looked right.
        QCOMPARE(TestDatabase::scalar(firstShop, "SELECT COUNT(*) FROM [Поставщики] WHERE NAMED = 'Запад'").toInt(), 0);
        QCOMPARE(TestDatabase::scalar(firstShop, "SELECT NAMED FROM [Производители] WHERE ID = 1").toString(),
                 QStringLiteral("Bosch"));
        QCOMPARE(prompt.errors(), QStringList());
    }
};

QTEST_MAIN(TestNewStore)
#include "tst_new_store.moc"
