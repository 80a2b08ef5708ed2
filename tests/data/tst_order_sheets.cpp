/*
 * Runs the order sheet functions on SQLite and PostgreSQL: adding and deleting sheets, clearing
 * lines whose sheet is gone, and filling a sheet with goods that run out. A test makes its own
 * database, inserts rows through run, calls one function and reads the tables back through scalar
 * and lines. Where the number or the timing of statements matters, a DbTrace listener sees the SQL
 * text as it is issued. That listener is shared by the whole process, so it is taken off again
 * after use.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/stock/order_sheets.h"
#include "test_databases.h"
#include "test_env.h"

#include <QTest>

namespace {

// Gives 0 when the query finds no row, so a result of 0 doesn't tell an absent row from a stored
// zero.
int scalar(DbCommand &command, const QString &sql)
{
    DbRecordSet rows;
    command.setCommandText(sql);
    command.open(rows);
    return rows.eof() ? 0 : rows.field(0).asInteger();
}

// "goods:quantity:sheet" of every line, in order of sheet and goods.
QStringList lines(DbCommand &command)
{
    DbRecordSet rows;
    command.setCommandText(
        QStringLiteral("SELECT id_goods, quantity, id_list FROM [Лист заказа] ORDER BY id_list, id_goods"));
    command.open(rows);
    QStringList out;
    for (; !rows.eof(); rows.next())
        out << QStringLiteral("%1:%2:%3")
                   .arg(rows.field(0).asString(), rows.field(1).asString(), rows.field(2).asString());
    return out;
}

// Executes the statements in order; an exception from one of them reaches the caller and the rest
// are not executed. sheetIdIsUnique relies on that.
void run(DbCommand &command, const QStringList &statements)
{
    for (const QString &sql : statements) {
        command.setCommandText(sql);
        command.execute();
    }
}

// A fixed day passed in with the request, so results don't depend on the clock. The period of two
// days starts on 9 March, and the sales of ten days ago fall on 29 February.
const QDate Today(2024, 3, 10);

// Articles 1..6 by their letters; sheet 1 "Март" and sheet 2 "Срочный".
//   1 A: remainder 0, sold 3 yesterday          2 B: remainder 1, sold 2 today and 5 ten days ago
//   3 C: remainder 2, sold 1 today              4 D: remainder 0, never sold
//   5 E: remainder 0, sold 4 ten days ago       6 F: remainder 1, sold 1 today, on sheet 1 already
QStringList runningOutFixture()
{
    QStringList sql;
    // The rows name no ID, so the order of this list decides it: in a new database A becomes 1 and
    // F becomes 6, the numbers used by the sales and the expected lines.
    const QList<std::pair<QString, int>> goods = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 0}, {"E", 0}, {"F", 1}};
    for (const auto &[name, remainder] : goods)
        sql << QStringLiteral("INSERT INTO [Товар] (Named, Price, [in], [out], remainder) VALUES ('%1', 10.00, 10, "
                              "%2, %3)")
                   .arg(name)
                   .arg(10 - remainder)
                   .arg(remainder);
    // The quantities expected later are sums over these rows. They don't add up to the [out]
    // column, which is 10 for A although 3 were sold here.
    auto sale = [](int goods, int quantity, const QDate &day) {
        return QStringLiteral("INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (%1, %2, 10.00, '%3')")
            .arg(goods)
            .arg(quantity)
            .arg(day.toString(Qt::ISODate));
    };
    sql << sale(1, 3, Today.addDays(-1)) << sale(2, 2, Today) << sale(2, 5, Today.addDays(-10)) << sale(3, 1, Today)
        << sale(5, 4, Today.addDays(-10)) << sale(6, 1, Today);
    sql << "INSERT INTO [Список листов заказа] (id, named) VALUES (1, 'Март')"
        << "INSERT INTO [Список листов заказа] (id, named) VALUES (2, 'Срочный')"
        << "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (6, '2024-03-01', 9, 1)";
    return sql;
}

} // namespace

class TestOrderSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }
    // Runs after each test and data row, also after a failed comparison has left the function
    // early. The listeners capture local variables by reference, which are gone by then.
    void cleanup() { DbTrace::setListener({}); }

    void newSheetTakesTheNextIdOfTheTable_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("expected");
        for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
            const QByteArray n = engineName(e).toLatin1();
            QTest::addRow("%s: empty table", n.constData()) << int(e) << QList<int>{} << 1;
            // The highest ID counts and gaps are not filled: after 1, 2 and 5 comes 6, not 3.
            QTest::addRow("%s: after a gap", n.constData()) << int(e) << QList<int>{1, 2, 5} << 6;
            QTest::addRow("%s: only sheets below one", n.constData()) << int(e) << QList<int>{-3, 0} << 1;
        }
    }
    void newSheetTakesTheNextIdOfTheTable()
    {
        QFETCH(int, engine);
        QFETCH(QList<int>, existing);
        QFETCH(int, expected);
        // Comes before the database is made, so an engine that isn't available here skips the row
        // and doesn't fail it.
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        DbCommand command(db.connectionString());
        DbRecordSet rows;
        for (int id : existing)
            run(command, {QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (%1, 'x')").arg(id)});
        // Quotes and a percent sign in the name must come back unchanged from the table.
        QCOMPARE(AddOrderSheet(command, rows, QStringLiteral("Заказ \"апрель\" 100%")), expected);
        command.setCommandText(QStringLiteral("SELECT named FROM [Список листов заказа] WHERE id = ") +
                               QString::number(expected));
        command.open(rows);
        QCOMPARE(rows.field(0).asString(), QStringLiteral("Заказ \"апрель\" 100%"));
        rows.close();
        QVERIFY(!db.connection().inTransaction());
    }

    void sheetIdIsUnique_data() { addEngineColumnRows(); }
    // The table itself must refuse a second 3. Taking the next ID after a clash depends on this,
    // as two sheets could otherwise share a number.
    void sheetIdIsUnique()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        DbCommand command(db.connectionString());
        run(command, {QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (3, 'Первый')")});
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            run(command, {QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (3, 'Второй')")}));
        QCOMPARE(scalar(command, QStringLiteral("SELECT COUNT(*) FROM [Список листов заказа]")), 1);
    }

    // A second workstation takes the ID between the read and the insert. SQLite's write
    // transaction locks out other writers from its start, so only PostgreSQL can meet this.
    void idTakenMeanwhileGoesToTheNextOne()
    {
        SKIP_UNAVAILABLE(int(Engine::PostgreSql));
        FreshDatabase db{Engine::PostgreSql};
        DbCommand command(db.connectionString());
        DbRecordSet rows;
        run(command, {QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (1, 'Март')")});
        auto other = DbConnection::open(db.connectionString());
        DbCommand otherCommand(other);
        bool intruded = false;
        DbTrace::setListener([&](const QString &sql) {
            // Waits for the insert with ID 2, the one that follows from the existing sheet 1, and
            // acts once.
            if (intruded || !sql.startsWith(QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (2")))
                return;
            // Set before the insert below, whose text starts the same way and could set the
            // listener off again without end.
            intruded = true;
            otherCommand.setCommandText(
                QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (2, 'С другого места')"));
            otherCommand.execute();
        });
        // The other connection puts in its 2 just before this insert reaches the server, so the
        // insert clashes and the sheet ends up as 3.
        QCOMPARE(AddOrderSheet(command, rows, QStringLiteral("Апрель")), 3);
        DbTrace::setListener({});
        // Without this the test could pass although the listener's condition never matched and no
        // clash took place.
        QVERIFY(intruded);
        QCOMPARE(scalar(command, QStringLiteral("SELECT id FROM [Список листов заказа] WHERE named = 'Апрель'")), 3);
        QCOMPARE(scalar(command, QStringLiteral("SELECT COUNT(*) FROM [Список листов заказа]")), 3);
    }

    void deletingASheetTakesItsLinesAlong_data() { addEngineColumnRows(); }
    void deletingASheetTakesItsLinesAlong()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        DbCommand command(db.connectionString());
        run(command,
            {"INSERT INTO [Список листов заказа] (id, named) VALUES (1, 'Март')",
             "INSERT INTO [Список листов заказа] (id, named) VALUES (2, 'Срочный')",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (1, #2024-03-01#, 3, 1)",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (2, #2024-03-02#, 1, 1)",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (1, #2024-03-01#, 4, 2)",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (5, #2024-03-01#, 2, -1)"});
        // Takes the two lines of sheet 1 along. Goods 1 is also on sheet 2, and that line stays,
        // so the deletion goes by sheet and not by goods.
        DeleteOrderSheet(command, 1);
        QCOMPARE(lines(command), (QStringList{"5:2:-1", "1:4:2"}));
        QCOMPARE(scalar(command, QStringLiteral("SELECT COUNT(*) FROM [Список листов заказа]")), 1);
        // The line with -1 must outlast a call with NoOrderSheet, which names no real sheet.
        DeleteOrderSheet(command, NoOrderSheet);
        QCOMPARE(lines(command), (QStringList{"5:2:-1", "1:4:2"}));
        QVERIFY(!db.connection().inTransaction());
    }

    void orphanCleanUpKeepsTheLinesOfNoSheet_data() { addEngineColumnRows(); }
    void orphanCleanUpKeepsTheLinesOfNoSheet()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        DbCommand command(db.connectionString());
        // A name row without an ID must not make every line look like it has a sheet.
        run(command,
            {"INSERT INTO [Список листов заказа] (id, named) VALUES (2, 'Срочный')",
             "INSERT INTO [Список листов заказа] (named) VALUES ('Без номера')",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (1, #2024-03-01#, 3, 7)",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (2, #2024-03-01#, 1, 2)",
             "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (3, #2024-03-01#, 2, -1)"});
        QCOMPARE(DeleteOrphanOrderLines(command), 1);
        QCOMPARE(lines(command), (QStringList{"3:2:-1", "2:1:2"}));
    }

    void runningOutGoodsAreSuggested_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("allTime");
        QTest::addColumn<QStringList>("added");
        for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
            const QByteArray n = engineName(e).toLatin1();
            // A and B sold in the two days; F is on sheet 1 already.
            QTest::addRow("%s: threshold 1, last two days", n.constData())
                << int(e) << 1 << 1 << false << QStringList{"1:3:1", "2:2:1"};
            // All time adds B's 2 and 5 to 7 and brings in E, whose 4 were sold before the two
            // days. D is at 0 as well but has no sales, so it stays out.
            QTest::addRow("%s: threshold 1, all time: the whole quantity sold", n.constData())
                << int(e) << 1 << 1 << true << QStringList{"1:3:1", "2:7:1", "5:4:1"};
            QTest::addRow("%s: threshold 0 leaves out what is still in stock", n.constData())
                << int(e) << 1 << 0 << false << QStringList{"1:3:1"};
            // The threshold is inclusive: C has a remainder of 2 and comes in with the 1 sold
            // today.
            QTest::addRow("%s: threshold 2 takes C too", n.constData())
                << int(e) << 1 << 2 << false << QStringList{"1:3:1", "2:2:1", "3:1:1"};
            // Being on sheet 1 doesn't keep F off sheet 2. Its quantity is the 1 sold in the
            // period, not the 9 ordered on sheet 1.
            QTest::addRow("%s: another sheet takes F as well", n.constData())
                << int(e) << 2 << 1 << false << QStringList{"1:3:2", "2:2:2", "6:1:2"};
        }
    }
    void runningOutGoodsAreSuggested()
    {
        QFETCH(int, engine);
        QFETCH(int, sheet);
        QFETCH(int, threshold);
        QFETCH(bool, allTime);
        QFETCH(QStringList, added);
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        DbCommand command(db.connectionString());
        run(command, runningOutFixture());
        const QStringList before = lines(command);

        RunningOutRequest request;
        request.sheetId = sheet;
        request.threshold = threshold;
        request.today = Today;
        // Leaving from and to unset is how a request asks for all sales.
        if (!allTime) {
            request.from = Today.addDays(-1);
            request.to = Today;
        }
        QStringList statements;
        DbTrace::setListener([&](const QString &sql) { statements << sql; });
        QCOMPARE(AddRunningOutGoods(command, request), int(added.size()));
        // Taken off before the table is read back, as those queries would otherwise be counted
        // too.
        DbTrace::setListener({});
        QCOMPARE(statements.size(), 1); // one statement, whatever the catalogue holds
        QVERIFY(statements.first().startsWith(QStringLiteral("INSERT INTO [Лист заказа]")));

        QStringList now = lines(command);
        // Removes the earlier lines one by one. This fails if one of them was changed or lost,
        // such as 6:9:1, and what remains must be exactly the added lines.
        for (const QString &line : before)
            QVERIFY(now.removeOne(line));
        QCOMPARE(now, added);
        // New lines carry the day of the request. The fixture's own line is dated 1 March, so it
        // isn't counted.
        QCOMPARE(scalar(command, QStringLiteral("SELECT COUNT(*) FROM [Лист заказа] WHERE [date] = #2024-03-10#")),
                 int(added.size()));
        // What is on the sheet now is not added a second time.
        QCOMPARE(AddRunningOutGoods(command, request), 0);
    }
};

QTEST_GUILESS_MAIN(TestOrderSheets)
#include "tst_order_sheets.moc"
