/*
 * Checks a combo box and a list box that fill themselves with the names and keys of a database
 * table. Each test builds a fresh database with fixture(), fills a control from it, and compares
 * the control's items with the rows and, where it matters, with the SQL that was recorded. Tests
 * of reading run on both controls through BoundControl; tests of adding, renaming and deleting use
 * the list box alone. A scripted prompt stands in for the user, so an answer has to be queued
 * before the call that asks for it. Rows are repeated for each database engine unless a test is
 * tied to SQLite.
 */
#include "controls/combo_box_ado.h"
#include "controls/list_box_ado.h"
#include "core/command_guard.h"
#include "core/tarvin_error.h"
#include "data/connection/db_command.h"
#include "data/connection/db_error.h"
#include "scripted_prompt.h"
#include "test_database.h"
#include "test_env.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// The brackets belong to the value, because the names contain blanks and are put into SQL text as
// they are.
const QString Sheets = QStringLiteral("[Список листов заказа]");
const QString Receipts = QStringLiteral("[Товарный чек]");
// The write a data row asks for. The tables carry it as an int, and the tests compare that int
// with these values.
enum Write { Add, Rename, Delete };

// A prompt that lets something happen while its box is open, as a modal box lets other
// windows' handlers run.
class BusyPrompt : public ScriptedPrompt
{
public:
    // Left empty, it makes this class behave just like ScriptedPrompt.
    std::function<void()> whileAsking;
    UserPrompt::Button question(const QString &title, const QString &text, UserPrompt::Icon icon,
                                UserPrompt::Buttons buttons, UserPrompt::Button defaultButton) override
    {
        // Runs before the answer is returned, so the code that asked is still in the middle of its
        // operation when the change happens.
        if (whileAsking)
            whileAsking();
        return ScriptedPrompt::question(title, text, icon, buttons, defaultButton);
    }
};

// Either control behind the operations both have.
struct BoundControl
{
    // Owns the control. The table pointer and the functions below refer to the same object and are
    // valid only while this pointer holds it. Moving the struct keeps them valid, as the control
    // itself stays where it is on the heap.
    std::unique_ptr<QWidget> widget;
    BoundTable *table = nullptr;
    std::function<QStringList()> texts;
    std::function<QList<int>()> ids;
    std::function<int(int)> idOfIndex;
    std::function<int()> selectedID;
    std::function<void(int)> select;

    // Makes a combo box for "combo" and a list box for any other kind. Nothing is read yet: the
    // caller still has to set a connection string and then call ReadItems() or setActive(true).
    static BoundControl make(const QString &kind)
    {
        BoundControl c;
        if (kind == QLatin1String("combo")) {
            auto *combo = new TComboBoxAdo;
            c.widget.reset(combo);
            c.table = combo;
            c.texts = [combo] {
                QStringList out;
                for (int i = 0; i < combo->count(); ++i)
                    out << combo->itemText(i);
                return out;
            };
            c.ids = [combo] {
                QList<int> out;
                for (int i = 0; i < combo->count(); ++i)
                    out << combo->IDOfIndex(i);
                return out;
            };
            c.idOfIndex = [combo](int i) { return combo->IDOfIndex(i); };
            c.selectedID = [combo] { return combo->SelectedID(); };
            c.select = [combo](int i) { combo->setCurrentIndex(i); };
        } else {
            auto *list = new TListBoxAdo;
            c.widget.reset(list);
            c.table = list;
            c.texts = [list] {
                QStringList out;
                for (int i = 0; i < list->count(); ++i)
                    out << list->item(i)->text();
                return out;
            };
            c.ids = [list] {
                QList<int> out;
                for (int i = 0; i < list->count(); ++i)
                    out << list->IDOfIndex(i);
                return out;
            };
            c.idOfIndex = [list](int i) { return list->IDOfIndex(i); };
            c.selectedID = [list] { return list->SelectedID(); };
            c.select = [list](int i) { list->setItemIndex(i); };
        }
        // A default for the tests on order sheets. A test on another table replaces it before the
        // first read, since the statement is built from it then.
        c.table->TableName = Sheets;
        return c;
    }
};
} // namespace

// The bound combo box and list box on a real database. Fixture of order sheets (keys given by
// the program): 1 Зима, 2 Весна, 5 Лето; receipts (keys given by the database): Иванов, Петров
// unpaid, Сидоров paid.
class TestBoundControls : public QObject
{
    Q_OBJECT
    QString m_cs;
    // The SQL reported since the last clear(). Tests clear it right before the step they examine,
    // so that earlier reads do not count.
    QStringList statements;

    void fixture(const QString &engine)
    {
        m_cs = TestDatabase::create(engine);
        // The data is chosen to tell things apart. By name the sheets come as Весна, Зима, Лето,
        // with keys 2, 1, 5, so neither the position nor the key order can pass for the other. The
        // gap before 5 keeps the largest key different from the number of rows.
        TestDatabase::exec(m_cs, {
                                     "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (1, 'Зима')",
                                     "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (2, 'Весна')",
                                     "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (5, 'Лето')",
                                     "INSERT INTO [Товарный чек] (NAMED) VALUES ('Иванов')",
                                     "INSERT INTO [Товарный чек] (NAMED) VALUES ('Петров')",
                                     "INSERT INTO [Товарный чек] (NAMED, date_payed) VALUES ('Сидоров', #2024-03-01#)",
                                 });
        // Cleared after the rows are in place, so the log starts with the statements of the test
        // itself.
        statements.clear();
        DbTrace::setListener([this](const QString &sql) { statements << sql; });
    }

    // The keys of the rows of exactly that name, smallest first.
    QList<int> idsNamed(const QString &table, const QString &name) const
    {
        // Reads the table directly, independent of the control under test. The name goes in as a
        // parameter and is compared with "=", so quotes and wildcards in it have no special
        // meaning.
        DbCommand command(m_cs);
        command.setCommandText(QStringLiteral("SELECT ID FROM ") + table +
                               QStringLiteral(" WHERE NAMED = ? ORDER BY ID"));
        command.addParameter(name);
        DbRecordSet rows;
        command.open(rows);
        QList<int> out;
        for (; !rows.eof(); rows.next())
            out << rows.field(0).asInteger();
        return out;
    }
    // Here an empty string stands for a missing row: refillMeanwhileKeepsTheListTrue() relies on
    // that to leave absent keys out. The names in the fixture are never empty.
    QString nameOf(const QString &table, int id) const
    {
        return TestDatabase::scalar(m_cs, QStringLiteral("SELECT NAMED FROM %1 WHERE ID = %2").arg(table).arg(id))
            .toString();
    }
    int rowCount(const QString &table) const
    {
        return TestDatabase::scalar(m_cs, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    static QStringList texts(const TListBoxAdo &list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }
    static QList<int> ids(const TListBoxAdo &list)
    {
        QList<int> out;
        for (int i = 0; i < list.count(); ++i)
            out << list.IDOfIndex(i);
        return out;
    }
    // Returns a list box that is already filled, as setActive(true) reads the table; the
    // properties are therefore set before it. Pass autoIncrement as true for receipts, whose keys
    // the database gives, and false for sheets, whose keys the caller supplies.
    std::unique_ptr<TListBoxAdo> listOf(const QString &table, bool autoIncrement)
    {
        auto list = std::make_unique<TListBoxAdo>();
        list->TableName = table;
        list->AutoIncrement = autoIncrement;
        list->setConnectionString(m_cs);
        list->setActive(true);
        return list;
    }
    // A database the engine cannot reach: a missing file, a server that does not answer.
    static QString unreachableDatabase(const QString &engine)
    {
        if (engine == QLatin1String("postgresql"))
            return QStringLiteral("Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=1;Database=tarvin;UID=tarvin");
        // The path leads through a folder of its own, because SQLite can create a missing file but
        // not a missing folder.
        return QStringLiteral("Driver=SQLite3;Database=") + testEnvironment().path("нет/такой.db");
    }
    // Gives one row for each pair of engine and control, named like "sqlite combo". The column
    // names must match the QFETCH names in the tests that use it.
    static void addControlRows()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("control");
        for (const QString &e : TestDatabase::engines())
            for (const char *kind : {"combo", "list"})
                QTest::newRow(qPrintable(e + u' ' + QLatin1String(kind))) << e << QString::fromLatin1(kind);
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    // The listener holds a pointer to this object and writes to its log, so it is removed after
    // each row and set again by the next fixture().
    void cleanup() { DbTrace::setListener({}); }

    // ---- both controls ----

    void readsNamesInOrderWithTheirIDs_data() { addControlRows(); }
    void readsNamesInOrderWithTheirIDs()
    {
        QFETCH(QString, engine);
        QFETCH(QString, control);
        fixture(engine);
        BoundControl c = BoundControl::make(control);
        c.table->setConnectionString(m_cs);
        c.table->setActive(true);
        QVERIFY(c.table->isActive());
        // The items follow the names, and each one carries the key of its own row: Зима is second
        // in the list but has key 1.
        QCOMPARE(c.texts(), QStringList({"Весна", "Зима", "Лето"}));
        QCOMPARE(c.ids(), QList<int>({2, 1, 5}));
        // A single statement is expected, built from the table name and the default field. A
        // second read would show up here as a second entry.
        QCOMPARE(statements, QStringList{"SELECT ID,NAMED FROM [Список листов заказа] ORDER BY NAMED"});
        QCOMPARE(c.selectedID(), -1);
        // A null override cursor means that a wait cursor set for the read has been taken back.
        QVERIFY(!QApplication::overrideCursor());
    }

    void refillSelectsNothing_data() { addControlRows(); }
    void refillSelectsNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, control);
        fixture(engine);
        BoundControl c = BoundControl::make(control);
        c.table->setConnectionString(m_cs);
        c.table->ReadItems();
        // Index 1 is Зима, which also happens to have key 1.
        c.select(1);
        QCOMPARE(c.selectedID(), 1);
        TestDatabase::exec(m_cs, {"INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (7, 'Астра')"});
        // Switching the control off empties it, and switching it on reads the table again. That is
        // how the row inserted meanwhile gets into the list.
        c.table->setActive(false);
        QVERIFY(c.texts().isEmpty());
        QVERIFY(!c.table->isActive());
        c.table->setActive(true);
        QCOMPARE(c.texts(), QStringList({"Астра", "Весна", "Зима", "Лето"}));
        // The old selection is not carried over. After the refill index 1 would be Весна, so
        // keeping the bare index would select another sheet.
        QCOMPARE(c.selectedID(), -1);
    }

    void withoutConnectionStringNothingIsRead_data() { addControlRows(); }
    void withoutConnectionStringNothingIsRead()
    {
        QFETCH(QString, engine);
        QFETCH(QString, control);
        fixture(engine);
        BoundControl c = BoundControl::make(control);
        c.table->setConnectionString(m_cs);
        c.table->ReadItems();
        c.select(0);
        // The control is filled and has a selection before the string is taken away, so the test
        // can see that both survive.
        c.table->setConnectionString(QString());
        statements.clear();
        c.table->ReadItems();
        c.table->setActive(true);
        // The control still counts as active although no read took place: the flag tells what was
        // asked for, not that the items are fresh.
        QVERIFY(c.table->isActive());
        QCOMPARE(c.texts(), QStringList({"Весна", "Зима", "Лето"}));
        // Index 0 is Весна, key 2, selected before the string was removed.
        QCOMPARE(c.selectedID(), 2);
        QVERIFY(statements.isEmpty());
    }

    void indexWithoutItemHasNoID_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        for (const char *kind : {"combo", "list"}) {
            QTest::newRow(qPrintable(QLatin1String(kind) + QLatin1String(" negative")))
                << QString::fromLatin1(kind) << -1;
            // Three sheets take the indexes 0 to 2, so 3 is the first one past the end.
            QTest::newRow(qPrintable(QLatin1String(kind) + QLatin1String(" past the end")))
                << QString::fromLatin1(kind) << 3;
        }
    }
    void indexWithoutItemHasNoID()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        fixture(QStringLiteral("sqlite"));
        BoundControl c = BoundControl::make(control);
        c.table->setConnectionString(m_cs);
        c.table->ReadItems();
        // The same -1 also stands for "nothing selected", so callers can treat both cases alike.
        QCOMPARE(c.idOfIndex(index), -1);
    }

    void keptStatementIsNotRebuilt_data() { addControlRows(); }
    void keptStatementIsNotRebuilt()
    {
        QFETCH(QString, engine);
        QFETCH(QString, control);
        fixture(engine);
        BoundControl c = BoundControl::make(control);
        c.table->setConnectionString(m_cs);
        c.table->ReadItems();
        // Changing the table after the first read has no effect: the statement built by that read
        // is kept in Statement and used again. To list another table the statement has to change
        // too.
        c.table->TableName = Receipts;
        c.table->ReadItems();
        QCOMPARE(c.texts(), QStringList({"Весна", "Зима", "Лето"}));
        QCOMPARE(c.table->Statement, QStringLiteral("SELECT ID,NAMED FROM [Список листов заказа] ORDER BY NAMED"));
    }

    // The windows' own statement: unpaid receipts only.
    void windowStatementListsUnpaidReceipts_data() { addControlRows(); }
    // A statement set before the first read is used as it stands instead of one built from the
    // table name. Сидоров has a payment date and so drops out.
    void windowStatementListsUnpaidReceipts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, control);
        fixture(engine);
        BoundControl c = BoundControl::make(control);
        c.table->TableName = Receipts;
        c.table->Statement =
            QStringLiteral("SELECT ID,NAMED FROM [Товарный чек] WHERE [date_payed] is NULL  ORDER BY NAMED");
        c.table->setConnectionString(m_cs);
        c.table->setActive(true);
        QCOMPARE(c.texts(), QStringList({"Иванов", "Петров"}));
        // These keys are given by the database, so they are looked up and not written as numbers.
        // If a name is not found, value(0) gives 0 and the comparison fails in the normal way.
        QCOMPARE(c.ids(), QList<int>({idsNamed(Receipts, "Иванов").value(0), idsNamed(Receipts, "Петров").value(0)}));
    }

    // Database errors reach the window's handler, which shows them; the cursor comes back.
    void databaseErrorsReachTheHandler_data()
    {
        // An empty statement lets the control build its own from the table and field, which is how
        // the missing table and the missing column come into play. The rejected statement is
        // passed ready-made, with a valid table and field beside it.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("unreachable");
        for (const QString &e : TestDatabase::engines())
            for (const char *kind : {"combo", "list"}) {
                const QString k = QString::fromLatin1(kind);
                QTest::newRow(qPrintable(e + u' ' + k + " missing table")) << e << k << "[Нет такой]"
                                                                           << "NAMED"
                                                                           << "" << false;
                QTest::newRow(qPrintable(e + u' ' + k + " missing column")) << e << k << Sheets << "NOPE"
                                                                            << "" << false;
                QTest::newRow(qPrintable(e + u' ' + k + " rejected statement")) << e << k << Sheets << "NAMED"
                                                                                << "SELEC ID FROM" << false;
                QTest::newRow(qPrintable(e + u' ' + k + " unreachable database")) << e << k << Sheets << "NAMED"
                                                                                  << "" << true;
            }
    }
    void databaseErrorsReachTheHandler()
    {
        QFETCH(QString, engine);
        QFETCH(QString, control);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, statement);
        QFETCH(bool, unreachable);
        fixture(engine);
        ScriptedPrompt prompt;
        BoundControl c = BoundControl::make(control);
        c.table->TableName = table;
        c.table->FieldName = field;
        c.table->Statement = statement;
        c.table->setConnectionString(unreachable ? unreachableDatabase(engine) : m_cs);
        // Called directly, the read must let the error out to its caller. The cursor check after
        // it covers this way out, where the normal end of the read is not reached.
        QVERIFY_THROWS_EXCEPTION(DbError, c.table->ReadItems());
        QVERIFY(!QApplication::overrideCursor());
        // Under the guard the same failure turns into a false result and a single error message.
        // The count of 1 also shows that the direct call above put nothing in the prompt.
        QVERIFY(!runGuarded([&] { c.table->setActive(true); }));
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(!prompt.errors().first().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        // A failed read leaves no items behind.
        QVERIFY(c.texts().isEmpty());
    }

    // ---- the combo box ----

    void indexOfID_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("index");
        for (const QString &e : TestDatabase::engines()) {
            // Key 5 belongs to Лето, the third item by name, hence index 2. Key 3 lies in the gap
            // of the fixture, and -1 is what SelectedID() gives when nothing is selected.
            QTest::newRow(qPrintable(e + " known")) << e << 5 << 2;
            QTest::newRow(qPrintable(e + " unknown")) << e << 3 << -1;
            QTest::newRow(qPrintable(e + " none")) << e << -1 << -1;
        }
    }
    void indexOfID()
    {
        QFETCH(QString, engine);
        QFETCH(int, id);
        QFETCH(int, index);
        fixture(engine);
        TComboBoxAdo combo;
        combo.TableName = Sheets;
        combo.setConnectionString(m_cs);
        combo.setActive(true);
        QCOMPARE(combo.IndexOfID(id), index);
    }

    // A window runs its listing when the current sheet changes: a refill announces no sheet
    // other than none, and the user's choice still arrives.
    void refillAnnouncesNoSheet()
    {
        fixture(QStringLiteral("sqlite"));
        TComboBoxAdo combo;
        combo.TableName = Sheets;
        combo.setConnectionString(m_cs);
        QVERIFY(!combo.isEditable());
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        combo.ReadItems();
        // QComboBox by itself makes the first item put into an empty box current, which would
        // announce index 0. The fill has to end without that signal, or a window would list a
        // sheet nobody chose.
        QCOMPARE(changed.size(), 0);
        combo.setCurrentIndex(combo.IndexOfID(1));
        // Drops the signal caused by the choice of Зима, so only those of the refill are counted.
        changed.clear();
        combo.ReadItems();
        // The refill goes from the chosen sheet straight to none: one signal, with index -1, and
        // none for the items that come and go in between.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), -1);
        QCOMPARE(combo.currentIndex(), -1);
    }

    // ---- the list box ----

    void firstKeyOfAnEmptyTableIsOne_data() { TestDatabase::addEngineRows(); }
    void firstKeyOfAnEmptyTableIsOne()
    {
        QFETCH(QString, engine);
        fixture(engine);
        // The rows are deleted before listOf(), which reads the table at once. The list thus
        // starts out empty.
        TestDatabase::exec(m_cs, {"DELETE FROM [Список листов заказа]"});
        auto list = listOf(Sheets, false);
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->MaxID(), 0);
        // Shows the way a caller picks a key: MaxID() is 0 for an empty table, so the first key
        // offered is 1. AddRecord() returns the key the row was given.
        QCOMPARE(list->AddRecord(QStringLiteral("Первый"), list->MaxID() + 1), 1);
        QCOMPARE(idsNamed(Sheets, "Первый"), QList<int>{1});
        QCOMPARE(texts(*list), QStringList{"Первый"});
        QCOMPARE(ids(*list), QList<int>{1});
        QCOMPARE(list->MaxID(), 1);
    }

    void deletedLargestKeyStaysUntilRefill_data() { TestDatabase::addEngineRows(); }
    // MaxID() remembers the largest key seen since the last read, even after its row is gone. The
    // steps give 5, still 5 after the deletion, 6 for the new sheet, and still 6 once that is
    // deleted too.
    void deletedLargestKeyStaysUntilRefill()
    {
        QFETCH(QString, engine);
        fixture(engine);
        ScriptedPrompt prompt;
        auto list = listOf(Sheets, false);
        QCOMPARE(list->MaxID(), 5);
        // Queued first, because DeleteRecord() asks before it deletes.
        prompt.answer(UserPrompt::Yes);
        QVERIFY(list->DeleteRecord(2)); // Лето, key 5
        QCOMPARE(texts(*list), QStringList({"Весна", "Зима"}));
        QCOMPARE(list->MaxID(), 5);
        // The next sheet does not take the deleted sheet's key.
        QCOMPARE(list->AddRecord(QStringLiteral("Осень"), list->MaxID() + 1), 6);
        QCOMPARE(list->MaxID(), 6);
        prompt.answer(UserPrompt::Yes);
        QVERIFY(list->DeleteRecord(2)); // Осень, key 6
        QCOMPARE(list->MaxID(), 6);
        list->ReadItems();
        // A new read forgets the deleted keys: only 1 and 2 are left in the table, so the largest
        // is 2.
        QCOMPARE(list->MaxID(), 2);
    }

    // The new row's own key, whatever its name holds and whichever rows a LIKE on it would find.
    void addedNameReadsBackWithItsOwnKey_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("autoIncrement");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lookalike"); // added first: a LIKE on name finds it too
        // The first text is the name under test, the second its lookalike. Taken as a pattern,
        // "100%" also matches "1000 штук" and "a_b" also matches "axb", so finding the new row by
        // LIKE could return the key of the wrong one.
        const QList<std::pair<const char *, QStringList>> names = {
            {"percent", {"100%", "1000 штук"}},
            {"underscore", {"a_b", "axb"}},
            {"quotes", {"O'Brien \"Ко\" ''", "O'Brien \"Ко\" '' и сыновья"}},
            {"cyrillic", {"Тормозные колодки ёЁ", "тормозные колодки ёё"}},
            {"brackets and wildcard", {"[А-Я]*?", "Б"}},
        };
        for (const QString &e : TestDatabase::engines())
            for (const auto &[kind, pair] : names) {
                // Each pair runs with both ways of giving keys: supplied by the caller for sheets,
                // generated by the database for receipts.
                QTest::newRow(qPrintable(e + " sheets " + kind)) << e << Sheets << false << pair[0] << pair[1];
                QTest::newRow(qPrintable(e + " receipts " + kind)) << e << Receipts << true << pair[0] << pair[1];
            }
    }
    void addedNameReadsBackWithItsOwnKey()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(bool, autoIncrement);
        QFETCH(QString, name);
        QFETCH(QString, lookalike);
        fixture(engine);
        auto list = listOf(table, autoIncrement);
        // The same call serves both tables. For sheets the lookalike gets 6 and the name 7, as the
        // largest key grows with each addition; for receipts the offered number is ignored.
        const int lookalikeId = list->AddRecord(lookalike, list->MaxID() + 1);
        QVERIFY(lookalikeId > 0);
        const int before = list->count();
        const int id = list->AddRecord(name, list->MaxID() + 1);
        QCOMPARE(idsNamed(table, name), QList<int>{id});
        QVERIFY(id != lookalikeId);
        QCOMPARE(nameOf(table, id), name);
        QCOMPARE(list->count(), before + 1);
        // A new item goes to the end of the list, not to its place by name, so its index equals
        // the count from before.
        QCOMPARE(list->item(before)->text(), name);
        QCOMPARE(list->IDOfIndex(before), id);
        QCOMPARE(list->MaxID(), id);
        // Read again, the item carries the same key.
        list->ReadItems();
        // The refill sorts by name, so the item may have moved and is found by its text.
        QCOMPARE(list->IDOfIndex(texts(*list).indexOf(name)), id);
    }

    void sameNameTwiceGivesTwoKeys_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("autoIncrement");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " sheets")) << e << Sheets << false;
            QTest::newRow(qPrintable(e + " receipts")) << e << Receipts << true;
        }
    }
    void sameNameTwiceGivesTwoKeys()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(bool, autoIncrement);
        fixture(engine);
        auto list = listOf(table, autoIncrement);
        // Names need not be unique. For sheets the two rows get 6 and 7.
        const int first = list->AddRecord(QStringLiteral("Дубль"), list->MaxID() + 1);
        const int second = list->AddRecord(QStringLiteral("Дубль"), list->MaxID() + 1);
        // Both rows have the same name, so a key looked up by name could come back as the first
        // one twice. The comparison demands both keys in ascending order.
        QCOMPARE(idsNamed(table, "Дубль"), QList<int>({first, second}));
        QVERIFY(first < second);
        // The last two items are the added ones, in the order of adding, each with its own key.
        QCOMPARE(ids(*list).mid(list->count() - 2), QList<int>({first, second}));
    }

    void generatedKeyIgnoresTheOfferedOne_data() { TestDatabase::addEngineRows(); }
    void generatedKeyIgnoresTheOfferedOne()
    {
        QFETCH(QString, engine);
        fixture(engine);
        auto list = listOf(Receipts, true);
        const int largest = TestDatabase::scalar(m_cs, "SELECT MAX(ID) FROM [Товарный чек]").toInt();
        // The offered 77 is far from the keys in use, so it could not be mistaken for a generated
        // one. With AutoIncrement on, the returned key is the one the database gave.
        const int id = list->AddRecord(QStringLiteral("Новый"), 77);
        QCOMPARE(id, largest + 1);
        QVERIFY(idsNamed(Receipts, "Новый") == QList<int>{id});
        QCOMPARE(TestDatabase::scalar(m_cs, "SELECT COUNT(*) FROM [Товарный чек] WHERE ID = 77").toInt(), 0);
    }

    // A key the caller supplies is never given to a second row.
    void suppliedKeyInUseOrNotPositiveIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("newId");
        QTest::addColumn<QString>("message");
        for (const QString &e : TestDatabase::engines()) {
            // Key 5 is that of Лето. The message names both the key and the table, so the user can
            // tell what got in the way.
            QTest::newRow(qPrintable(e + " in use"))
                << e << 5
                << "Запись с номером 5 уже есть в таблице [Список листов заказа], новая запись не добавлена. "
                   "Обновите список и повторите.";
            QTest::newRow(qPrintable(e + " zero"))
                << e << 0 << "Номер новой записи должен быть больше нуля (задан 0). Запись не добавлена.";
        }
    }
    void suppliedKeyInUseOrNotPositiveIsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, newId);
        QFETCH(QString, message);
        fixture(engine);
        ScriptedPrompt prompt;
        auto list = listOf(Sheets, false);
        // The refusal arrives as an exception, which the guard turns into one message and a false
        // result.
        QVERIFY(!runGuarded([&] { list->AddRecord(QStringLiteral("Осень"), newId); }));
        QCOMPARE(prompt.errors(), QStringList{message});
        // The refusal must leave the table, the items and the largest key as they were. An item
        // added to the list before the check would show up here.
        QCOMPARE(rowCount(Sheets), 3);
        QCOMPARE(texts(*list), QStringList({"Весна", "Зима", "Лето"}));
        QCOMPARE(list->MaxID(), 5);
        QVERIFY(!QApplication::overrideCursor());
    }

    void renameWritesAndShowsTheName_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        for (const QString &e : TestDatabase::engines()) {
            // Two names per engine: a plain one, and one full of quotes and wildcards that would
            // break or change a statement if it were pasted into the SQL unescaped.
            QTest::newRow(qPrintable(e + " plain")) << e << "Весна-2";
            QTest::newRow(qPrintable(e + " wildcards and quotes")) << e << "50% скидка 'а_б' \"в\"";
        }
    }
    void renameWritesAndShowsTheName()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        fixture(engine);
        auto list = listOf(Sheets, false);
        list->RenameRecord(name, 0); // Весна, key 2
        QCOMPARE(nameOf(Sheets, 2), name);
        // Guards the condition of the update: the other rows keep their names.
        QCOMPARE(nameOf(Sheets, 1), QStringLiteral("Зима"));
        // The shown item changes in place and keeps its key, without a new read by the test.
        QCOMPARE(list->item(0)->text(), name);
        QCOMPARE(list->IDOfIndex(0), 2);
    }

    void deleteAsksAndDeletesOnYesOnly_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " yes")) << e << int(UserPrompt::Yes);
            QTest::newRow(qPrintable(e + " no")) << e << int(UserPrompt::No);
        }
    }
    void deleteAsksAndDeletesOnYesOnly()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        fixture(engine);
        ScriptedPrompt prompt;
        auto list = listOf(Sheets, false);
        // Index 1 is Зима. It is selected so that the "no" case can show that the selection
        // survives the question.
        list->setItemIndex(1);
        statements.clear();
        prompt.answer(UserPrompt::Button(answer));
        const bool yes = answer == UserPrompt::Yes;
        // The result tells whether the record was deleted, so a "no" gives false.
        QCOMPARE(list->DeleteRecord(1), yes);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.first().kind, QStringLiteral("question"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Удалить запись Зима из списка?"));
        QCOMPARE(prompt.shown.first().icon, UserPrompt::Icon::Question);
        if (yes) {
            // The row is deleted by key and not by name, so a sheet of the same name would be
            // spared. The log is compared before idsNamed() sends a query of its own.
            QCOMPARE(statements, QStringList{"DELETE FROM [Список листов заказа] WHERE ID=1"});
            QCOMPARE(idsNamed(Sheets, "Зима"), QList<int>{});
            QCOMPARE(texts(*list), QStringList({"Весна", "Лето"}));
        } else {
            QVERIFY(statements.isEmpty());
            QCOMPARE(rowCount(Sheets), 3);
            QCOMPARE(texts(*list), QStringList({"Весна", "Зима", "Лето"}));
            QCOMPARE(list->SelectedID(), 1);
        }
        // Holds for both answers, as the largest key belongs to Лето and not to the sheet in
        // question.
        QCOMPARE(list->MaxID(), 5);
    }

    // Without a connection string the writes do nothing and ask nothing.
    void writesWithoutConnectionStringDoNothing_data()
    {
        QTest::addColumn<int>("write");
        QTest::newRow("add") << int(Add);
        QTest::newRow("rename") << int(Rename);
        QTest::newRow("delete") << int(Delete);
    }
    void writesWithoutConnectionStringDoNothing()
    {
        QFETCH(int, write);
        fixture(QStringLiteral("sqlite"));
        ScriptedPrompt prompt;
        auto list = listOf(Sheets, false);
        // The string is removed only after the list has been filled. Index 0 is therefore a real
        // item, and the writes stop for want of a connection, not of a record.
        list->setConnectionString(QString());
        statements.clear();
        // With "yes" ready, a question would be answered and the deletion could go on. The empty
        // record of shown prompts below proves that none was asked.
        prompt.answer(UserPrompt::Yes);
        if (write == Add)
            QCOMPARE(list->AddRecord(QStringLiteral("Осень"), 6), 0);
        else if (write == Rename)
            list->RenameRecord(QStringLiteral("Осень"), 0);
        else
            QCOMPARE(list->DeleteRecord(0), false);
        QVERIFY(statements.isEmpty());
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(texts(*list), QStringList({"Весна", "Зима", "Лето"}));
    }

    // Other windows' handlers run in the pause after each write, and in the question before a
    // deletion; one of them may refill the list. Afterwards the list still shows the table.
    void refillMeanwhileKeepsTheListTrue_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("write");
        QTest::addColumn<bool>("duringQuestion");
        // The last row refills the list before the deletion is sent, the other three after their
        // write, so both moments are covered.
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " add")) << e << int(Add) << false;
            QTest::newRow(qPrintable(e + " rename")) << e << int(Rename) << false;
            QTest::newRow(qPrintable(e + " delete")) << e << int(Delete) << false;
            QTest::newRow(qPrintable(e + " delete, refill in the question")) << e << int(Delete) << true;
        }
    }
    void refillMeanwhileKeepsTheListTrue()
    {
        QFETCH(QString, engine);
        QFETCH(int, write);
        QFETCH(bool, duringQuestion);
        fixture(engine);
        BusyPrompt prompt;
        auto list = listOf(Sheets, false);
        TListBoxAdo *l = list.get();
        // A sheet another window added: it sorts first, so every item moves down by one.
        const auto otherWindow = [this, l] {
            TestDatabase::exec(m_cs, {"INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (9, 'Астра')"});
            l->ReadItems();
        };
        if (duringQuestion)
            prompt.whileAsking = otherWindow;
        else
            QMetaObject::invokeMethod(l, otherWindow, Qt::QueuedConnection);
        prompt.answer(UserPrompt::Yes);
        // Index 1 is Зима when the call is made, but after the refill Астра is at 0, Весна at 1
        // and Зима at 2. A write that went on using the index would rename or remove Весна, so the
        // record has to be followed by its key.
        if (write == Add)
            QCOMPARE(l->AddRecord(QStringLiteral("Осень"), 6), 6);
        else if (write == Rename)
            l->RenameRecord(QStringLiteral("Ясень"), 1); // Зима, key 1
        else
            QVERIFY(l->DeleteRecord(1)); // Зима, key 1

        // Астра is expected after each write, since the other window always gets its turn. The
        // write then adds key 6, renames key 1 or removes key 1.
        const QMap<int, QString> expected = [&] {
            QMap<int, QString> m{{1, "Зима"}, {2, "Весна"}, {5, "Лето"}, {9, "Астра"}};
            if (write == Add)
                m.insert(6, "Осень");
            else if (write == Rename)
                m.insert(1, "Ясень");
            else
                m.remove(1);
            return m;
        }();
        // The table is read by the expected keys only, so rows beyond them are caught by the count
        // that follows.
        QMap<int, QString> table, shown;
        for (int id : expected.keys())
            if (!nameOf(Sheets, id).isEmpty())
                table.insert(id, nameOf(Sheets, id));
        for (int i = 0; i < l->count(); ++i)
            shown.insert(l->IDOfIndex(i), l->item(i)->text());
        QCOMPARE(rowCount(Sheets), expected.size());
        QCOMPARE(table, expected);
        QCOMPARE(shown, expected);
        // The map keeps one entry per key and would hide an item listed twice, for instance one
        // read by the refill and then added again. The plain count brings that to light.
        QCOMPARE(l->count(), expected.size());
    }
};

QTEST_MAIN(TestBoundControls)
#include "tst_bound_controls.moc"
