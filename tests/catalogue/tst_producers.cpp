// "Производители и страны" on the shop fixture, through the window as the administrator uses it.
#include "data/connection/db_command.h"
#include "reference_windows.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace GoodsFixture;

// The tests share the program and a pointer to its window. start() sets both up, the load helpers
// put a record into the fields, and the checks compare what the window shows with what the
// database holds.
class TestProducers : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    // Borrowed from the program, which owns the window; cleanup() resets it before the program
    // stops, so it never points to a window that is gone.
    TFormCountry *win = nullptr;

    // The shop, with more rows when a case needs them, and the window shown by its command.
    void start(const QString &engine, const QStringList &moreRows = {})
    {
        // Extra rows are written after the program has started and before the window is first
        // shown, so its first listing already includes them.
        p.start(engine, true);
        if (!moreRows.isEmpty())
            TestDatabase::exec(p.cs, moreRows);
        showWindow();
    }
    void showWindow()
    {
        p.w->main->AddProducer->trigger();
        win = p.w->country;
        QVERIFY(win->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(win));
    }
    // Hiding first makes the command a real new showing, which is the moment at which the window
    // empties its fields.
    void reshow()
    {
        win->hide();
        showWindow();
    }
    // Finds the row by its caption, double-clicks it and checks that the window now holds that
    // row's ID. The change command works on this ID, so tests of a change begin here.
    void loadProducer(const QString &name)
    {
        const int row = rowCaptioned(win->LVProducer, name);
        QVERIFY2(row >= 0, qPrintable(name));
        doubleClickRow(win->LVProducer, row);
        QCOMPARE(win->EditedProducerID, win->LVProducer->rowId(row));
    }
    // The same path for a country. The two loaded IDs are kept apart, so a producer and a country
    // can be loaded at the same time.
    void loadCountry(const QString &name)
    {
        const int row = rowCaptioned(win->LVCountry, name);
        QVERIFY2(row >= 0, qPrintable(name));
        doubleClickRow(win->LVCountry, row);
        QCOMPARE(win->EditedCountryID, win->LVCountry->rowId(row));
    }
    // Reads the database directly, past the window, so a row that was only changed on screen
    // cannot satisfy a check.
    QVariant value(const QString &query) const { return TestDatabase::scalar(p.cs, query); }
    QString producerName(int id) const
    {
        return value(QStringLiteral("SELECT NAMED FROM [Производители] WHERE ID = %1").arg(id)).toString();
    }
    int producerCountry(int id) const
    {
        return value(QStringLiteral("SELECT ID_COUNTRY FROM [Производители] WHERE ID = %1").arg(id)).toInt();
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // The listener set in addProducer() writes into a local list of that test, so it has to be
        // removed before the program stops and may run more statements. Doing it here also covers
        // a test that ended early on a failed check.
        DbTrace::setListener({});
        win = nullptr;
        p.stop();
    }

    void showsBothListsBesideTheFrame()
    {
        ScriptedPrompt prompt;
        // One engine is enough here, since captions, labels and button states are under test.
        start(QStringLiteral("sqlite"));
        QCOMPARE(win->windowTitle(), QStringLiteral("Производители и страны"));
        // An ordinary window: the frame stays usable and holds no child window for it.
        QCOMPARE(win->windowModality(), Qt::NonModal);
        QVERIFY(p.w->main->childWindows().isEmpty());
        QCOMPARE(columnCaptions(win->LVProducer), (QStringList{"Производитель", "Страна", "Комментарий"}));
        QCOMPARE(columnCaptions(win->LVCountry), (QStringList{"Наименование", "Краткое", "Аббр"}));
        QStringList labels;
        for (const QLabel *l : win->findChildren<QLabel *>())
            labels << l->text();
        for (const char *label :
             {"Производитель", "Страна", "Комментарий", "Наим. страны", "Наим. краткое", "Аббевиатура"})
            QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
        // Mann has ID 2 but comes last, so the list follows the names and not the IDs.
        QCOMPARE(shownRows(win->LVProducer),
                 (QStringList{"Bosch | Германия | ", "Febi | Германия | ", "Mann | Германия | "}));
        QCOMPARE(shownRows(win->LVCountry), QStringList{"Германия | Германия | DE"});
        QCOMPARE(comboTexts(win->cbCountry), QStringList{"Германия"});
        // No country is preselected. The user has to choose one, and a forgotten choice is noticed
        // instead of being filled in silently.
        QCOMPARE(win->cbCountry->currentIndex(), -1);
        // With empty fields there is no name to add and no record to change, so all four commands
        // are disabled.
        for (const QAction *a : {win->AddProducer, win->UpdProducer, win->AddCountry, win->UpdCountry})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(prompt.errors(), QStringList());
    }

    void addProducer_data()
    {
        // The same test body serves accepted and refused input. A row with a message has an empty
        // stored name, and the body then checks only that nothing was added.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("countryChosen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // empty: nothing added
        for (const QString &e : TestDatabase::engines()) {
            // The literals are UTF-8 and are converted here once, so the rows below can stay plain
            // text. The engine's name goes in front of each title to keep the titles distinct.
            auto row = [&e](const char *name, const char *typed, bool country, const char *message,
                            const char *stored) {
                QTest::newRow(qPrintable(e + u' ' + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(typed) << country << QString::fromUtf8(message)
                    << QString::fromUtf8(stored);
            };
            row("new name, stored without its blanks", "  Denso  ", true, "", "Denso");
            // The quote would end a string literal if the name were pasted into a statement, so
            // this row would break on any such code.
            row("a quote and an ampersand", "Д'Артаньян & Ко", true, "", "Д'Артаньян & Ко");
            // Names that differ in letter case are different producers, and this has to hold on
            // every engine, whatever its own comparison rules are.
            row("differs only by letter case", "bosch", true, "", "bosch");
            // The comparison ignores the blanks around the name, but the message repeats the text
            // exactly as it was typed.
            row("differs only by blanks", " Bosch ", true, "Производитель \" Bosch \" уже существует!", "");
            row("no country chosen", "Denso", false, "Страна не задана!", "");
        }
    }
    void addProducer()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, countryChosen);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        ScriptedPrompt prompt;
        start(engine);
        QStringList statements;
        // Set only after start(), so the list holds statements caused by the window's commands and
        // none from the program's start.
        DbTrace::setListener([&](const QString &sql) { statements << sql; });
        win->edProducer->setText(typed);
        win->edComment->setText(QStringLiteral(" свечи "));
        if (countryChosen)
            chooseText(win->cbCountry, QStringLiteral("Германия"));
        // The add command is enabled by the name alone, even when no country is chosen; that case
        // is refused with a message. Changing stays disabled, because no record was loaded.
        QVERIFY(win->AddProducer->isEnabled());
        QVERIFY(!win->UpdProducer->isEnabled());
        win->AddProducer->trigger();
        QCOMPARE(messageTexts(prompt), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(prompt.errors(), QStringList());
        const int producers = p.count("SELECT COUNT(*) FROM [Производители]");
        if (stored.isEmpty()) {
            QCOMPARE(producers, 3);
            QCOMPARE(win->LVProducer->rowCount(), 3);
            // After the missing country is reported, the focus goes to the combo box. It may
            // arrive only after further events, so the check is retried for a while instead of
            // being made once.
            if (!countryChosen)
                QTRY_VERIFY(win->cbCountry->hasFocus());
            return;
        }
        QCOMPARE(producers, 4);
        // The shop starts with three producers, so the new one gets ID 4. Country 1 is the only
        // one in the fixture, and the comment is stored without its outer blanks.
        QCOMPARE(producerName(4), stored);
        QCOMPARE(producerCountry(4), 1);
        QCOMPARE(value("SELECT DESCRIPTION FROM [Производители] WHERE ID = 4").toString(), QStringLiteral("свечи"));
        // Typed text reaches the database as a parameter, never inside the statement.
        for (const QString &sql : statements)
            QVERIFY2(!sql.contains(stored), qPrintable(sql));
        QVERIFY(shownRows(win->LVProducer).contains(stored + QStringLiteral(" | Германия | свечи")));
    }

    void addedCountryCanBeChosenAtOnce_data() { TestDatabase::addEngineRows(); }
    void addedCountryCanBeChosenAtOnce()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine);
        win->edCountry->setText(QStringLiteral(" Япония "));
        win->edCountryShort->setText(QStringLiteral("Япония"));
        win->edAbbr->setText(QStringLiteral(" JP"));
        win->AddCountry->trigger();
        QCOMPARE(shownRows(win->LVCountry), (QStringList{"Германия | Германия | DE", "Япония | Япония | JP"}));
        // The combo box has to offer the new country without the window being shown again, because
        // the producer added next is assigned to it.
        QCOMPARE(comboTexts(win->cbCountry), (QStringList{"Германия", "Япония"}));
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Страны] WHERE NAMED = 'Япония' AND ABR = 'JP'"), 1);

        win->edProducer->setText(QStringLiteral("Denso"));
        chooseText(win->cbCountry, QStringLiteral("Япония"));
        win->AddProducer->trigger();
        // Producer 4 refers to country 2, the IDs that follow the fixture's three producers and
        // one country.
        QCOMPARE(producerCountry(4), 2);
        QVERIFY(shownRows(win->LVProducer).contains(QStringLiteral("Denso | Япония | ")));

        // The same country again, with blanks around it, is refused.
        win->edCountry->setText(QStringLiteral("Германия "));
        win->AddCountry->trigger();
        QCOMPARE(messageTexts(prompt), QStringList{"Страна \"Германия \" уже существует!"});
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Страны]"), 2);
        QCOMPARE(prompt.errors(), QStringList());
    }

    void changeProducer_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // Mann's name afterwards
        QTest::addColumn<int>("country");    // and its country
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&e](const char *name, const char *typed, const char *message, const char *stored, int country) {
                QTest::newRow(qPrintable(e + u' ' + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(typed) << QString::fromUtf8(message) << QString::fromUtf8(stored)
                    << country;
            };
            row("new name and country, stored without blanks", " Mann-Filter ", "", "Mann-Filter", 2);
            // The search for an equal name must leave out the record being changed; otherwise a
            // producer could not get a new country without also getting a new name.
            row("its own name kept", "Mann", "", "Mann", 2);
            // A refused change is refused as a whole: the name stays Mann, and the country stays 1
            // although another was chosen.
            row("another producer's name", "Bosch", "Производитель \"Bosch\" уже существует!", "Mann", 1);
            row("another's name but for blanks", "Febi  ", "Производитель \"Febi  \" уже существует!", "Mann", 1);
        }
    }
    void changeProducer()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(int, country);
        ScriptedPrompt prompt;
        start(engine, {"INSERT INTO [Страны] (ID, NAMED, NAMED_SHORT, ABR) VALUES (2, 'Япония', 'Япония', 'JP')"});
        // Loading fills the fields from the record, and this enables the change command. The
        // values are checked before they are overwritten, so the test knows which record it is
        // about to change.
        loadProducer(QStringLiteral("Mann"));
        QCOMPARE(win->edProducer->text(), QStringLiteral("Mann"));
        QCOMPARE(win->cbCountry->currentText(), QStringLiteral("Германия"));
        QVERIFY(win->UpdProducer->isEnabled());
        win->edProducer->setText(typed);
        win->edComment->setText(QStringLiteral("  фильтры"));
        chooseText(win->cbCountry, QStringLiteral("Япония"));
        win->UpdProducer->trigger();
        QCOMPARE(messageTexts(prompt), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(producerName(Mann), stored);
        QCOMPARE(producerCountry(Mann), country);
        // The comment and the listed row are compared only after an accepted change. Name and
        // country were compared above in both cases.
        if (message.isEmpty()) {
            QCOMPARE(value("SELECT DESCRIPTION FROM [Производители] WHERE ID = 2").toString(),
                     QStringLiteral("фильтры"));
            QVERIFY(shownRows(win->LVProducer).contains(stored + QStringLiteral(" | Япония | фильтры")));
        }
        // Still three producers: a change rewrites its row and never adds one.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Производители]"), 3);
        QCOMPARE(prompt.errors(), QStringList());
    }

    // The ID of a loaded record does not outlive the fields: a new showing empties them, and a name
    // typed then is a new record, never a rename of the one loaded before.
    void emptiedFieldsThenChangeChangesNothing_data() { TestDatabase::addEngineRows(); }
    void emptiedFieldsThenChangeChangesNothing()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine);
        loadProducer(QStringLiteral("Bosch"));
        loadCountry(QStringLiteral("Германия"));
        QVERIFY(win->UpdProducer->isEnabled());
        QVERIFY(win->UpdCountry->isEnabled());
        reshow();
        QCOMPARE(win->edProducer->text(), QString());
        // An ID of 0 stands for no loaded record, and both IDs have to return to it when the
        // fields are emptied.
        QCOMPARE(win->EditedProducerID, 0);
        QCOMPARE(win->EditedCountryID, 0);

        win->edProducer->setText(QStringLiteral("Denso"));
        chooseText(win->cbCountry, QStringLiteral("Германия"));
        win->edCountry->setText(QStringLiteral("Франция"));
        // A typed name alone does not enable a change; a record must be loaded as well. Otherwise
        // Denso would overwrite Bosch.
        QVERIFY(!win->UpdProducer->isEnabled());
        QVERIFY(!win->UpdCountry->isEnabled());
        // Even a change that got through changes nothing without a loaded record.
        win->UpdProducerExecute();
        win->UpdCountryExecute();
        QCOMPARE(producerName(Bosch), QStringLiteral("Bosch"));
        QCOMPARE(value("SELECT NAMED FROM [Страны] WHERE ID = 1").toString(), QStringLiteral("Германия"));

        // The same text that could not change a record is accepted as a new producer, which makes
        // four.
        win->AddProducer->trigger();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Производители] WHERE NAMED = 'Denso'"), 1);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Производители]"), 4);
        // Only messages that speak of an existing name are ruled out here; other texts would not
        // fail this line.
        QCOMPARE(prompt.texts().filter(QStringLiteral("уже")), QStringList());
    }

    void producerWithoutItsCountryIsListed_data() { TestDatabase::addEngineRows(); }
    void producerWithoutItsCountryIsListed()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        // Two kinds of missing country: producer 4 points to one that does not exist, and producer
        // 5 has none at all. Both have to be listed, with an empty country cell.
        start(engine, {"INSERT INTO [Производители] (ID, NAMED, ID_COUNTRY) VALUES (4, 'Lost Co', 99)",
                       "INSERT INTO [Производители] (ID, NAMED) VALUES (5, 'Nowhere Co')"});
        QCOMPARE(shownRows(win->LVProducer), (QStringList{"Bosch | Германия | ", "Febi | Германия | ", "Lost Co |  | ",
                                                          "Mann | Германия | ", "Nowhere Co |  | "}));
        // Chosen before loading on purpose, so the empty selection below proves that loading
        // cleared it.
        chooseText(win->cbCountry, QStringLiteral("Германия"));
        loadProducer(QStringLiteral("Lost Co"));
        // No country to show: none is selected, rather than the one chosen before.
        QCOMPARE(win->cbCountry->currentIndex(), -1);
        win->UpdProducer->trigger();
        QCOMPARE(messageTexts(prompt), QStringList{"Страна не задана!"});
        // The refused change leaves even the dangling country number as it was.
        QCOMPARE(producerCountry(4), 99);

        chooseText(win->cbCountry, QStringLiteral("Германия"));
        // The record is still loaded after the refusal, so choosing a country and repeating the
        // command is enough.
        win->UpdProducer->trigger();
        QCOMPARE(producerCountry(4), 1);
        QVERIFY(shownRows(win->LVProducer).contains(QStringLiteral("Lost Co | Германия | ")));
        QCOMPARE(prompt.errors(), QStringList());
    }

    // Two countries with one short name, and one without: the producer keeps its own.
    void countryIsChosenByItsId_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("producer");
        QTest::addColumn<int>("country");
        for (const QString &e : TestDatabase::engines()) {
            // A lookup by the short name would stop at the first "Корея" and give country 2
            // instead of 3. The Kia row guards the opposite mistake, taking the last match, and
            // the third row has no text to look for at all.
            QTest::newRow(qPrintable(e + " the second of two alike")) << e << "Hyundai" << 3;
            QTest::newRow(qPrintable(e + " the first of two alike")) << e << "Kia" << 2;
            QTest::newRow(qPrintable(e + " a country without a short name")) << e << "Mystery" << 4;
        }
    }
    void countryIsChosenByItsId()
    {
        QFETCH(QString, engine);
        QFETCH(QString, producer);
        QFETCH(int, country);
        ScriptedPrompt prompt;
        start(engine, {"INSERT INTO [Страны] (ID, NAMED, NAMED_SHORT, ABR) VALUES (2, 'Корея Южная', 'Корея', 'KR')",
                       "INSERT INTO [Страны] (ID, NAMED, NAMED_SHORT, ABR) VALUES (3, 'Корея Северная', 'Корея', 'KP')",
                       "INSERT INTO [Страны] (ID, NAMED, NAMED_SHORT, ABR) VALUES (4, 'Атлантида', '', '')",
                       "INSERT INTO [Производители] (ID, NAMED, ID_COUNTRY) VALUES (4, 'Hyundai', 3)",
                       "INSERT INTO [Производители] (ID, NAMED, ID_COUNTRY) VALUES (5, 'Kia', 2)",
                       "INSERT INTO [Производители] (ID, NAMED, ID_COUNTRY) VALUES (6, 'Mystery', 4)"});
        loadProducer(producer);
        // Each entry carries its country's ID as item data, and this is what tells the two equal
        // captions apart.
        QCOMPARE(win->cbCountry->currentData().toInt(), country);
        // Only the comment is edited, so a change of the stored country could come only from the
        // combo box having picked the wrong entry.
        win->edComment->setText(QStringLiteral("проверено"));
        win->UpdProducer->trigger();
        QCOMPARE(producerCountry(win->EditedProducerID), country);
        QCOMPARE(prompt.texts(), QStringList());
    }

    void blankNamesAreRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("producer"); // the producer's name, else the country's
        QTest::addColumn<QString>("typed");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " producer of blanks")) << e << true << "   ";
            // A tab counts as blank too, so a check for spaces alone would not be enough.
            QTest::newRow(qPrintable(e + " producer of a tab")) << e << true << "\t";
            QTest::newRow(qPrintable(e + " country of blanks")) << e << false << "  ";
        }
    }
    void blankNamesAreRefused()
    {
        QFETCH(QString, engine);
        QFETCH(bool, producer);
        QFETCH(QString, typed);
        ScriptedPrompt prompt;
        start(engine);
        // With a country chosen, the blank name is the only reason left for refusing.
        chooseText(win->cbCountry, QStringLiteral("Германия"));
        if (producer) {
            loadProducer(QStringLiteral("Febi"));
            win->edProducer->setText(typed);
            QVERIFY(!win->AddProducer->isEnabled());
            QVERIFY(!win->UpdProducer->isEnabled());
            // Run past the disabled actions, as the methods have to refuse a blank name on their
            // own. For the change a record really is loaded, so its absence cannot be what stops
            // it.
            win->AddProducerExecute();
            win->UpdProducerExecute();
        } else {
            loadCountry(QStringLiteral("Германия"));
            win->edCountry->setText(typed);
            QVERIFY(!win->AddCountry->isEnabled());
            QVERIFY(!win->UpdCountry->isEnabled());
            win->AddCountryExecute();
            win->UpdCountryExecute();
        }
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Производители]"), 3);
        QCOMPARE(producerName(Febi), QStringLiteral("Febi"));
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Страны]"), 1);
        QCOMPARE(value("SELECT NAMED FROM [Страны] WHERE ID = 1").toString(), QStringLiteral("Германия"));
        // Blank names are refused silently, unlike duplicates and missing countries, which are
        // reported.
        QCOMPARE(prompt.texts(), QStringList());
    }

    void changedCountryReachesTheProducersOnTheirNextListing_data() { TestDatabase::addEngineRows(); }
    void changedCountryReachesTheProducersOnTheirNextListing()
    {
        QFETCH(QString, engine);
        ScriptedPrompt prompt;
        start(engine, {"INSERT INTO [Страны] (ID, NAMED, NAMED_SHORT, ABR) VALUES (2, 'Япония', 'Япония', 'JP')"});
        loadCountry(QStringLiteral("Германия"));
        // The name is the country's own except for a leading blank, so it must neither count as a
        // duplicate nor be stored with the blank.
        win->edCountry->setText(QStringLiteral(" Германия"));
        win->edCountryShort->setText(QStringLiteral("ФРГ "));
        win->UpdCountry->trigger();
        QCOMPARE(value("SELECT NAMED_SHORT FROM [Страны] WHERE ID = 1").toString(), QStringLiteral("ФРГ"));
        QCOMPARE(value("SELECT NAMED FROM [Страны] WHERE ID = 1").toString(), QStringLiteral("Германия"));
        // The combo box shows the new short name at once, while the producer list keeps the old
        // text until it is listed again. Row 0 is Bosch, and column 1 is the country.
        QCOMPARE(comboTexts(win->cbCountry), (QStringList{"ФРГ", "Япония"}));
        QCOMPARE(win->LVProducer->cellText(0, 1), QStringLiteral("Германия"));
        win->ListProducers->trigger();
        QCOMPARE(win->LVProducer->cellText(0, 1), QStringLiteral("ФРГ"));

        // Another country's name is refused for it.
        win->edCountry->setText(QStringLiteral("Япония"));
        // The country is still loaded after the first change, so this is a second change of the
        // same record, refused because Япония belongs to country 2.
        win->UpdCountry->trigger();
        QCOMPARE(messageTexts(prompt), QStringList{"Страна \"Япония\" уже существует!"});
        QCOMPARE(value("SELECT NAMED FROM [Страны] WHERE ID = 1").toString(), QStringLiteral("Германия"));
    }

    void clickedRowIsSelectedAgainAfterListing()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        clickRow(win->LVProducer, rowCaptioned(win->LVProducer, QStringLiteral("Febi")));
        // The click stores the producer's ID, not its row number, which is what lets the selection
        // follow the producer when rows move.
        QCOMPARE(win->LastClickedProducerID, int(Febi));
        win->edProducer->setText(QStringLiteral("Aisin"));
        chooseText(win->cbCountry, QStringLiteral("Германия"));
        win->AddProducer->trigger(); // Aisin comes first and moves Febi down
        QCOMPARE(win->LVProducer->selectedRow(), rowCaptioned(win->LVProducer, QStringLiteral("Febi")));
        // Before the addition the order was Bosch, Febi, Mann, with Febi in row 1. With Aisin in
        // front Febi is in row 2, so a remembered row number would now select Bosch.
        QCOMPARE(win->LVProducer->selectedRow(), 2);
    }

    void failingStatementShowsTheDatabaseMessage()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        // Removes the table under the running window, so the next listing has to fail inside the
        // database. SQLite ignores letter case only for ASCII, so the spelling of this Cyrillic
        // name matters.
        sessionConnection(p.cs)->runScript(QStringLiteral("DROP TABLE \"производители\";"));
        win->ListProducers->trigger();
        // Exactly one error is reported, and it carries the database's own text, recognised by the
        // name of the missing table. The failed listing must not empty the list or close the
        // window.
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors()[0].contains(QStringLiteral("производители")), qPrintable(prompt.errors()[0]));
        QCOMPARE(win->LVProducer->rowCount(), 3); // the rows it had
        QVERIFY(win->isVisible());
    }
};

QTEST_MAIN(TestProducers)
#include "tst_producers.moc"
