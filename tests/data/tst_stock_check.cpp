/*
 * Breaks stock counters on purpose and checks that FindStockDisagreements names each difference
 * and RepairStock mends just what it is given. Most tests load the same small stock with run(),
 * whose counters agree with its deliveries and sales, then apply one edit or one operation and
 * look again. The found articles travel as a list: texts() turns it into readable lines to
 * compare, idsOf() into the IDs the repair takes. contents() photographs the tables, so that a
 * test can show what stayed untouched. A RecordingProgress is handed to no function, so it has to
 * exist before the call it is meant to observe.
 */
#include "core/progress.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/schema/demo_catalogue.h"
#include "data/stock/money.h"
#include "data/stock/sale_change.h"
#include "data/stock/sales_clearing.h"
#include "data/stock/stock_check.h"
#include "data/stock/stock_ops.h"
#include "recording_progress.h"
#include "scripted_prompt.h"
#include "test_databases.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Фильтр (1): deliveries of 6 and 4, a sale of 3; Ремень (2): a delivery of 5, sales of 2 and 3 in
// March 2024; Свеча (3): no movements. The counters agree with the movements.
const QStringList Stock = {
    "INSERT INTO Товар (ID, Named, [in], [out], remainder) VALUES (1, 'Фильтр', 10, 3, 7)",
    "INSERT INTO Товар (ID, Named, [in], [out], remainder) VALUES (2, 'Ремень', 5, 5, 0)",
    "INSERT INTO Товар (ID, Named, [in], [out], remainder) VALUES (3, 'Свеча', 0, 0, 0)",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (1, 6, 1.00, '2024-01-05')",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (1, 4, 1.00, '2024-01-09')",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (2, 5, 1.00, '2024-01-05')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 3, 1.00, '2024-02-01')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (2, 2, 1.00, '2024-03-01')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (2, 3, 1.00, '2024-03-31')",
};

// Executes the statements in list order on the caller's command, replacing its text each time.
// Nothing is caught here: an exception leaves the later statements unrun and reaches the test.
void run(DbCommand &command, const QStringList &statements)
{
    for (const QString &sql : statements) {
        command.setCommandText(sql);
        command.execute();
    }
}

// Every column of every article, and the movements, as text: what "nothing else changed" compares.
QStringList contents(DbCommand &command)
{
    // A line is the fields joined by '|', such as "1|Фильтр|NULL|10|3|7" for an article and
    // "1|1|6" for a delivery. NULL is spelled out so that an emptied counter cannot pass for 0 or
    // for empty text. Articles come first and each table is sorted by ID, so two snapshots can be
    // compared as plain lists.
    QStringList lines;
    DbRecordSet rows;
    for (const QString &sql : {QStringLiteral("SELECT ID, Named, Price, [in], [out], remainder FROM Товар ORDER BY ID"),
                               QStringLiteral("SELECT ID, id_goods, quantity FROM [Приход] ORDER BY ID"),
                               QStringLiteral("SELECT ID, id_goods, quantity FROM [Уход] ORDER BY ID")}) {
        command.setCommandText(sql);
        for (command.open(rows); !rows.eof(); rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.fieldCount(); ++i)
                fields.append(rows.field(i).isNull() ? QStringLiteral("NULL") : rows.field(i).asString());
            lines.append(fields.join(u'|'));
        }
        rows.close();
    }
    return lines;
}

// Keeps the order of the check, so a comparison also fixes the order in which articles are
// reported.
QStringList texts(const QList<StockDisagreement> &found)
{
    QStringList lines;
    for (const StockDisagreement &d : found)
        lines.append(StockDisagreementText(d));
    return lines;
}

QList<int> idsOf(const QList<StockDisagreement> &found)
{
    QList<int> ids;
    for (const StockDisagreement &d : found)
        ids.append(d.goodsId);
    return ids;
}

// Travels through the test rows as int and is cast back in the switch that carries it out.
enum class Operation { Sale, SaleRaised, SaleToZero, ClearPeriod, ClearAll, Reset, Delivery };

} // namespace

class TestStockCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void findsWhatWasChangedByHand_data();
    void findsWhatWasChangedByHand();
    void theProgramsOwnOperationsKeepTheCounters_data();
    void theProgramsOwnOperationsKeepTheCounters();
    void theDemoCatalogueAgrees_data() { addEngineColumnRows(); }
    void theDemoCatalogueAgrees();
    void repairLeavesArticlesItWasNotGiven_data() { addEngineColumnRows(); }
    void repairLeavesArticlesItWasNotGiven();
    void cancelledRepairChangesNothing_data() { addEngineColumnRows(); }
    void cancelledRepairChangesNothing();
    // Has no _data partner and therefore runs once, on SQLite.
    void checkCanBeCancelled();
};

// Each row is one edit to the stock above and the text expected for it: the stored counter, an
// arrow, then what the movements give. Columns must be declared before the first row, and values
// are streamed in that order.
void TestStockCheck::findsWhatWasChangedByHand_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("found");
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        // Kept in a variable because constData() points into it, and each addRow below needs the
        // bytes alive.
        const QByteArray n = engineName(e).toUtf8();
        // Only out is reported, although in - out of the edited row would be 5 - 1 = 4. The stored
        // remainder 0 is held against the movements, 5 - 5 = 0, and not against the other two
        // counters.
        QTest::addRow("%s: out changed by hand", n.constData())
            << int(e) << "UPDATE Товар SET [out] = 1 WHERE ID = 2" << QStringList{"«Ремень» (ID 2): расход 1 → 5"};
        QTest::addRow("%s: in and remainder raised by hand", n.constData())
            << int(e) << "UPDATE Товар SET [in] = 8, remainder = 3 WHERE ID = 2"
            << QStringList{"«Ремень» (ID 2): приход 8 → 5, остаток 3 → 0"};
        QTest::addRow("%s: remainder alone", n.constData())
            << int(e) << "UPDATE Товар SET remainder = 9 WHERE ID = 1" << QStringList{"«Фильтр» (ID 1): остаток 9 → 7"};
        // Here the counters are untouched and the movements change: deliveries now add up to 6,
        // and 6 - 3 leaves 3 where 7 is stored.
        QTest::addRow("%s: a delivery deleted outside the program", n.constData())
            << int(e) << "DELETE FROM [Приход] WHERE quantity = 4"
            << QStringList{"«Фильтр» (ID 1): приход 10 → 6, остаток 7 → 3"};
        // The article has to be named, since Фильтр also has a sale of 3.
        QTest::addRow("%s: a sale deleted outside the program", n.constData())
            << int(e) << "DELETE FROM [Уход] WHERE quantity = 3 AND id_goods = 2"
            << QStringList{"«Ремень» (ID 2): расход 5 → 2, остаток 0 → 3"};
        // Empty is a disagreement even where the movements add up to 0; it is not read as zero.
        QTest::addRow("%s: a counter emptied", n.constData()) << int(e) << "UPDATE Товар SET [out] = NULL WHERE ID = 3"
                                                              << QStringList{"«Свеча» (ID 3): расход пусто → 0"};
        QTest::addRow("%s: stock without deliveries", n.constData())
            << int(e) << "UPDATE Товар SET [in] = 2, remainder = 2 WHERE ID = 3"
            << QStringList{"«Свеча» (ID 3): приход 2 → 0, остаток 2 → 0"};
        // Counters a clerk's user may write: in - out does not fit 32 bits, above and below.
        QTest::addRow("%s: out at the lowest whole number", n.constData())
            << int(e) << "UPDATE Товар SET [out] = -2147483648 WHERE ID = 1"
            << QStringList{"«Фильтр» (ID 1): расход -2147483648 → 3"};
        QTest::addRow("%s: in at the lowest whole number", n.constData())
            << int(e) << "UPDATE Товар SET [in] = -2147483648 WHERE ID = 2"
            << QStringList{"«Ремень» (ID 2): приход -2147483648 → 5"};
        // In 32 bits in - out would overflow: 2147483647 + 2147483648 is 4294967295. With no
        // movements, all three counters are expected back at 0.
        QTest::addRow("%s: in and out at both ends, remainder at the highest", n.constData())
            << int(e) << "UPDATE Товар SET [in] = 2147483647, [out] = -2147483648, remainder = 2147483647 WHERE ID = 3"
            << QStringList{"«Свеча» (ID 3): приход 2147483647 → 0, расход -2147483648 → 0, остаток 2147483647 → 0"};
        QTest::addRow("%s: two articles", n.constData())
            << int(e) << "UPDATE Товар SET [out] = [out] + 1 WHERE ID <> 2"
            << QStringList{"«Фильтр» (ID 1): расход 4 → 3", "«Свеча» (ID 3): расход 1 → 0"};
    }
}

// The check names exactly the article edited and what is wrong with it; the repair mends that and
// leaves every other value as it was.
void TestStockCheck::findsWhatWasChangedByHand()
{
    QFETCH(int, engine);
    QFETCH(QString, edit);
    QFETCH(QStringList, found);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    run(command, Stock);
    // Proves the starting stock agrees, so whatever is found later comes from the edit.
    QVERIFY(FindStockDisagreements(command).isEmpty());
    run(command, {edit});
    // Taken after the edit, so a row the edit deleted is not blamed on the repair. The pattern
    // wants exactly three numeric fields, which picks the movements; article lines have six fields
    // and a name.
    const QStringList movements = contents(command).filter(QRegularExpression(QStringLiteral("^\\d+\\|\\d+\\|\\d+$")));

    const QList<StockDisagreement> disagreements = FindStockDisagreements(command);
    QCOMPARE(texts(disagreements), found);
    // The repair returns how many articles it mended, not how many counters: a row with three
    // wrong counters still counts as 1.
    QCOMPARE(RepairStock(command, idsOf(disagreements)), int(found.size()));
    QVERIFY(FindStockDisagreements(command).isEmpty());

    // The counters are the movements' again; the movements and the names stay as they were.
    QStringList expected = {"1|Фильтр|NULL|10|3|7", "2|Ремень|NULL|5|5|0", "3|Свеча|NULL|0|0|0"};
    const QStringList now = contents(command);
    QCOMPARE(now.filter(QRegularExpression(QStringLiteral("^\\d+\\|\\d+\\|\\d+$"))), movements);
    // Deleting a movement changes the truth itself, so the repaired article does not return to its
    // first values: Фильтр ends at 6 - 3 = 3, Ремень at 5 - 2 = 3. After the other edits the
    // original counters are expected back.
    for (const StockDisagreement &d : disagreements) {
        if (d.goodsId == 1 && edit.startsWith(QStringLiteral("DELETE FROM [Приход]")))
            expected[0] = QStringLiteral("1|Фильтр|NULL|6|3|3");
        if (d.goodsId == 2 && edit.startsWith(QStringLiteral("DELETE FROM [Уход]")))
            expected[1] = QStringLiteral("2|Ремень|NULL|5|2|3");
    }
    // The first three lines are the articles, because contents() reads that table first.
    QCOMPARE(now.mid(0, 3), expected);
}

void TestStockCheck::theProgramsOwnOperationsKeepTheCounters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("operation");
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        const QByteArray n = engineName(e).toUtf8();
        QTest::addRow("%s: a sale", n.constData()) << int(e) << int(Operation::Sale);
        QTest::addRow("%s: a sale raised", n.constData()) << int(e) << int(Operation::SaleRaised);
        QTest::addRow("%s: a sale changed to nothing", n.constData()) << int(e) << int(Operation::SaleToZero);
        QTest::addRow("%s: the sales of March cleared", n.constData()) << int(e) << int(Operation::ClearPeriod);
        QTest::addRow("%s: every sale cleared", n.constData()) << int(e) << int(Operation::ClearAll);
        QTest::addRow("%s: the stock book reset", n.constData()) << int(e) << int(Operation::Reset);
        QTest::addRow("%s: a delivery", n.constData()) << int(e) << int(Operation::Delivery);
    }
}

// A cleared database is no broken one: the clearing lowers out by what it deletes.
void TestStockCheck::theProgramsOwnOperationsKeepTheCounters()
{
    QFETCH(int, engine);
    QFETCH(int, operation);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    run(command, Stock);
    ScriptedPrompt prompt;
    switch (Operation(operation)) {
    // Takes 2 of the 7 Фильтр in stock, so out should go from 3 to 5 and the remainder from 7 to
    // 5.
    case Operation::Sale:
        QVERIFY(SellGoods(command, rows, 1, 2, Money::fromWhole(5), QDate(2024, 3, 5)));
        break;
    // Price and date repeat the stored ones, leaving the quantity as the only change, from 3 to 5.
    case Operation::SaleRaised:
        QCOMPARE(ChangeRecordedSale(command, rows, 1, 5, Money::fromWhole(1), QDate(2024, 2, 1)), SaleChange::Written);
        break;
    // Zero is accepted for a recorded sale and reported as Written, while SellGoods refuses to
    // make a new sale of nothing.
    case Operation::SaleToZero:
        QCOMPARE(ChangeRecordedSale(command, rows, 2, 0, Money::fromWhole(1), QDate(2024, 3, 1)), SaleChange::Written);
        break;
    // The two March sales lie exactly on the bounds, the 1st and the 31st; the February sale of
    // Фильтр lies outside.
    case Operation::ClearPeriod:
        ClearSalesOfPeriod(command, QDate(2024, 3, 1), QDate(2024, 3, 31));
        break;
    case Operation::ClearAll:
        ClearAllSales(command);
        break;
    case Operation::Reset:
        ResetStockBook(command);
        break;
    case Operation::Delivery:
        // The movement and the counters are separate statements, and both must take effect to
        // agree: deliveries of Свеча rise from 0 to 4, and so do in and remainder. The guard text
        // is appended to the WHERE clause; if it held the UPDATE back, the check below would
        // report the article.
        run(command, {"INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (3, 4, 1.00, '2024-03-02')",
                      QStringLiteral("UPDATE Товар SET [in] = [in] + 4, [remainder] = [remainder] + 4 WHERE ID = 3") +
                          DeliveryGuardSql(4)});
        break;
    }
    // Compared as text instead of with isEmpty(), so a failure prints which counters differ.
    QCOMPARE(texts(FindStockDisagreements(command)), QStringList());
}

void TestStockCheck::theDemoCatalogueAgrees()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    {
        DbTransaction transaction(command.connection());
        // The catalogue hands over its SQL and values one statement at a time. The values are
        // added in list order, since they are matched to the placeholders by position.
        WriteDemoCatalogue(MakeDemoCatalogue(QDate(2024, 3, 1)), [&command](const QString &sql, const QVariantList &p) {
            command.setCommandText(sql);
            for (const QVariant &v : p)
                command.addParameter(v);
            command.execute();
        });
        transaction.commit();
    }
    // Created after the catalogue is written, so the counts below belong to the check alone: one
    // begin, matched by one end.
    RecordingProgress progress;
    QCOMPARE(texts(FindStockDisagreements(command)), QStringList());
    QCOMPARE(progress.begun.size(), 1);
    QCOMPARE(progress.ended, 1);
}

void TestStockCheck::repairLeavesArticlesItWasNotGiven()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    run(command, Stock);
    // Свеча has no sales, so 0 is already right for it and only articles 1 and 2 become wrong.
    run(command, {"UPDATE Товар SET [out] = 0"});
    QCOMPARE(idsOf(FindStockDisagreements(command)), QList<int>({1, 2}));
    // What was shown is what is mended: an article broken since is left for the next check.
    QCOMPARE(RepairStock(command, {2, 3}), 1);
    // Article 2 was mended and article 3 needed nothing, hence the count of 1. Article 1 was not
    // in the list and keeps its wrong 0.
    QCOMPARE(texts(FindStockDisagreements(command)), QStringList{"«Фильтр» (ID 1): расход 0 → 3"});
}

// More articles than one statement of the repair takes: a cancel after the first leaves all as it was.
void TestStockCheck::cancelledRepairChangesNothing()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    {
        // One transaction for all 700 inserts; SQLite would otherwise commit each by itself, which
        // is far slower.
        DbTransaction transaction(command.connection());
        // These articles have no movements, so counters of 1 are wrong in each of them and all 700
        // go to the repair.
        for (int i = 1; i <= 700; ++i)
            run(command,
                {QStringLiteral("INSERT INTO Товар (ID, Named, [in], [out], remainder) VALUES (%1, 'Шайба', 1, 1, 1)")
                     .arg(i)});
        transaction.commit();
    }
    const QStringList before = contents(command);
    const QList<int> ids = idsOf(FindStockDisagreements(command));
    QCOMPARE(ids.size(), 700);

    RecordingProgress progress;
    // Cancels at the first advance. The repair reports 500 of 700 there, so 200 articles are still
    // waiting when the exception is thrown.
    progress.cancelAfter = 1;
    QVERIFY_THROWS_EXCEPTION(Progress::Cancelled, RepairStock(command, ids));
    QCOMPARE(progress.advances, QList<qint64>({500}));
    QCOMPARE(progress.begun.first().total, 700);
    // The end is reported although the repair left by an exception, so a progress display is not
    // left open.
    QCOMPARE(progress.ended, 1);
    // The first 500 were already updated inside the transaction; it must be over and rolled back
    // for the snapshot to match again.
    QVERIFY(!command.connection().inTransaction());
    QCOMPARE(contents(command), before);

    // Switches cancelling off. The same IDs on the same command then go through, which shows that
    // the cancelled run left the connection usable.
    progress.cancelAfter = -1;
    QCOMPARE(RepairStock(command, ids), 700);
    QVERIFY(FindStockDisagreements(command).isEmpty());
}

void TestStockCheck::checkCanBeCancelled()
{
    FreshDatabase db{Engine::Sqlite};
    DbCommand command(db.connectionString());
    run(command, Stock);
    // The movements give 3, 5 and 0, so all three articles are wrong and the check has something
    // to report when it is cancelled.
    run(command, {"UPDATE Товар SET [out] = 7"});
    RecordingProgress progress;
    progress.cancelAfter = 1;
    QVERIFY_THROWS_EXCEPTION(Progress::Cancelled, FindStockDisagreements(command));
    QCOMPARE(progress.ended, 1);
    QVERIFY(progress.begun.first().cancellable);
}

// The moc file is included after this because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStockCheck)
#include "tst_stock_check.moc"
