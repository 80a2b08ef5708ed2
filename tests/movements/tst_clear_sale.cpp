/*
 * Tests the three ways of clearing sales, first by calling the clearing functions directly and
 * then through the dialog in the running program. The direct tests fill a new database with Stock,
 * run one Branch through runBranch(), and compare counters or a whole snapshot() from before and
 * after. They cover success, a delete refused by the database, and a cancel between statements.
 * The dialog test scripts its answers in advance and also watches a goods list that was open all
 * along.
 */
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/stock/sales_clearing.h"
#include "goods_fixture.h"
#include "movements/clear_sale.h"
#include "recording_progress.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Goods 1: in 10, sales of 2 and 3 in March 2024 and 4 in April; goods 2: in 5, a sale of 1 in
// March; goods 3: in 3, no sales. The deliveries add up to each in.
const QStringList Stock = {
    "INSERT INTO Товар (Named, [in], [out], remainder) VALUES ('Фильтр', 10, 9, 1)",
    "INSERT INTO Товар (Named, [in], [out], remainder) VALUES ('Ремень', 5, 1, 4)",
    "INSERT INTO Товар (Named, [in], [out], remainder) VALUES ('Свеча', 3, 0, 3)",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (1, 10, 1.00, '2024-01-05')",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (2, 5, 1.00, '2024-01-05')",
    "INSERT INTO [Приход] (id_goods, quantity, price, [date]) VALUES (3, 3, 1.00, '2024-01-05')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 2, 1.00, '2024-03-01')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 3, 1.00, '2024-03-31')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 4, 1.00, '2024-04-01')",
    "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (2, 1, 1.00, '2024-03-15')",
};

// Lets one test body cover all three clearing functions; runBranch() turns the value into the
// call.
enum class Branch { Period, AllSales, Reset };

void runBranch(DbCommand &command, Branch branch)
{
    switch (branch) {
    case Branch::Period:
        // Both ends belong to the period: the fixture has sales on 1 March and 31 March that must
        // go, and one on 1 April that must stay.
        ClearSalesOfPeriod(command, QDate(2024, 3, 1), QDate(2024, 3, 31));
        break;
    case Branch::AllSales:
        ClearAllSales(command);
        break;
    case Branch::Reset:
        ResetStockBook(command);
        break;
    }
}

// Makes the database refuse any delete from the table, as a failing statement half way.
void refuseDeletesFrom(const QString &cs, const QString &table)
{
    const std::shared_ptr<DbConnection> connection = sessionConnection(cs);
    if (connection->engine() == Engine::Sqlite) {
        // SQLite triggers fire per row, so the table needs at least one row for the refusal to
        // happen; Stock fills both tables used here. ABORT undoes the failing statement but leaves
        // the transaction open, so undoing the earlier statements is left to the code under test.
        const QByteArray sql = "CREATE TRIGGER refuse BEFORE DELETE ON \"" + table.toUtf8() +
                               "\" BEGIN SELECT RAISE(ABORT, 'refused'); END";
        QCOMPARE(sqlite3_exec(connection->sqliteHandle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        return;
    }
    QSqlQuery q(connection->database());
    // PostgreSQL wants the function to exist before a trigger can name it. The trigger below fires
    // once per statement, whether or not there are rows to delete.
    QVERIFY2(q.exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                    "'refused'; END $$"),
             qPrintable(q.lastError().text()));
    QVERIFY2(
        q.exec("CREATE TRIGGER refuse BEFORE DELETE ON \"" + table + "\" FOR EACH STATEMENT EXECUTE FUNCTION refuse()"),
        qPrintable(q.lastError().text()));
}

// Writes the counters, sales and deliveries as one string, so that before and after compare in a
// single step. With Stock it begins 1,10,9,1 2,5,1,4 3,3,0,3 and a bar closes each table. Ordering
// by ID keeps the text the same between calls; prices and dates are not part of it.
QString snapshot(const QString &cs)
{
    QStringList out;
    DbCommand c(cs);
    DbRecordSet rows;
    for (const char *sql : {"SELECT ID, [in], [out], remainder FROM Товар ORDER BY ID",
                            "SELECT ID, id_goods, quantity FROM [Уход] ORDER BY ID",
                            "SELECT ID, id_goods, quantity FROM [Приход] ORDER BY ID"}) {
        c.setCommandText(QString::fromUtf8(sql));
        c.open(rows);
        for (; !rows.eof(); rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.fieldCount(); ++i)
                fields << rows.field(i).asString();
            out << fields.join(u',');
        }
        out << QStringLiteral("|");
    }
    return out.join(u' ');
}

int scalar(const QString &cs, const QString &sql)
{
    return TestDatabase::scalar(cs, sql).toInt();
}

} // namespace

// Lets a QVariant carry the enum, which the Branch columns and QFETCH rely on. The macro belongs
// at global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(Branch)

class TestClearSale : public QObject
{
    Q_OBJECT
    GoodsProgram program;

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // The program stops before the session state it shares is replaced with a fresh one. This
        // runs after the tests that never started the program as well.
        program.stop();
        SessionState = SessionStateData();
    }

    // Each branch keeps remainder = in - out and out = the sum of the sales left.
    void branchesKeepTheCounters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Branch>("branch");
        // Written as article:quantity pairs separated by spaces, in the order of the sales' IDs;
        // empty when no sale is left.
        QTest::addColumn<QString>("salesLeft");
        QTest::addColumn<QList<int>>("outLeft");
        for (const QString &e : TestDatabase::engines()) {
            // Article 1 had 9 out and loses 2 and 3, which leaves the 4 sold in April; article 2
            // loses its single sale and goes from 1 to 0.
            QTest::newRow(qPrintable(e + " period: 2 and 3 inside, 4 outside"))
                << e << Branch::Period << QString("1:4") << QList<int>{4, 0, 0};
            QTest::newRow(qPrintable(e + " all sales")) << e << Branch::AllSales << QString() << QList<int>{0, 0, 0};
            QTest::newRow(qPrintable(e + " reset")) << e << Branch::Reset << QString() << QList<int>{0, 0, 0};
        }
    }
    void branchesKeepTheCounters()
    {
        QFETCH(QString, engine);
        QFETCH(Branch, branch);
        QFETCH(QString, salesLeft);
        QFETCH(QList<int>, outLeft);
        const QString cs = TestDatabase::create(engine);
        TestDatabase::exec(cs, Stock);
        DbCommand command(cs);
        runBranch(command, branch);

        QStringList left;
        DbRecordSet rows;
        command.setCommandText("SELECT id_goods, quantity FROM [Уход] ORDER BY ID");
        command.open(rows);
        for (; !rows.eof(); rows.next())
            left << rows.field(0).asString() + ":" + rows.field(1).asString();
        rows.close();
        QCOMPARE(left.join(u' '), salesLeft);
        // IDs count from 1 and the expected list from 0, hence the id - 1 below.
        for (int id = 1; id <= 3; ++id) {
            const QString g = QString::number(id);
            QCOMPARE(scalar(cs, "SELECT [out] FROM Товар WHERE ID = " + g), outLeft.at(id - 1));
            // Both sides are read back from the database, so the rule is tested on its own and not
            // through expected numbers; the next comparison does the same for the sum of the
            // sales.
            QCOMPARE(scalar(cs, "SELECT remainder FROM Товар WHERE ID = " + g),
                     scalar(cs, "SELECT [in] - [out] FROM Товар WHERE ID = " + g));
            QCOMPARE(scalar(cs, "SELECT [out] FROM Товар WHERE ID = " + g),
                     scalar(cs, "SELECT COALESCE(SUM(quantity), 0) FROM [Уход] WHERE id_goods = " + g));
        }
        // The reset alone touches the deliveries: it empties their table and sets the incoming
        // count to 0, while the other two branches leave 10 and all three deliveries.
        const int expectedIn = branch == Branch::Reset ? 0 : 10;
        QCOMPARE(scalar(cs, "SELECT [in] FROM Товар WHERE ID = 1"), expectedIn);
        QCOMPARE(scalar(cs, "SELECT COUNT(*) FROM [Приход]"), branch == Branch::Reset ? 0 : 3);
    }

    // A statement refused half way leaves every record and counter as it was; running it again
    // after the cause is gone subtracts once.
    void failureChangesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Branch>("branch");
        QTest::addColumn<QString>("refusingTable");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " period, the delete fails")) << e << Branch::Period << QString("уход");
            QTest::newRow(qPrintable(e + " all sales, the delete fails")) << e << Branch::AllSales << QString("уход");
            QTest::newRow(qPrintable(e + " reset, the second delete fails")) << e << Branch::Reset << QString("приход");
        }
    }
    void failureChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(Branch, branch);
        QFETCH(QString, refusingTable);
        const QString cs = TestDatabase::create(engine);
        TestDatabase::exec(cs, Stock);
        refuseDeletesFrom(cs, refusingTable);
        // Taken after the fixture is filled and before the branch runs, so it is the state a
        // complete rollback has to restore.
        const QString before = snapshot(cs);
        DbCommand command(cs);
        QVERIFY_THROWS_EXCEPTION(DbError, runBranch(command, branch));
        QCOMPARE(snapshot(cs), before);
        // A transaction left open would take in whatever the connection ran next, so a correct
        // snapshot alone is not enough.
        QVERIFY(!command.connection().inTransaction());
    }

    // A cancel between the statements rolls back what the ones before did; uncancelled, each
    // statement is one step.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Branch>("branch");
        // How many finished statements to let through before cancelling, out of three in each
        // branch.
        QTest::addColumn<int>("cancelAfter");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " period, after the counters")) << e << Branch::Period << 1;
            QTest::newRow(qPrintable(e + " all sales, after the delete")) << e << Branch::AllSales << 2;
            // Here all three statements have run and the cancel must still undo them, which means
            // it has to be noticed before the commit.
            QTest::newRow(qPrintable(e + " reset, after the last statement")) << e << Branch::Reset << 3;
        }
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(Branch, branch);
        QFETCH(int, cancelAfter);
        const QString cs = TestDatabase::create(engine);
        TestDatabase::exec(cs, Stock);
        const QString before = snapshot(cs);
        DbCommand command(cs);
        // Nothing hands this object to runBranch(), so it has to exist before the call in order to
        // record the steps and cancel them.
        RecordingProgress progress;
        progress.cancelAfter = cancelAfter;
        QVERIFY_THROWS_EXCEPTION(Progress::Cancelled, runBranch(command, branch));
        QCOMPARE(snapshot(cs), before);
        QVERIFY(!command.connection().inTransaction());
        // The number of steps is announced at the start, and the end is reported once even though
        // the run was cut short by an exception.
        QCOMPARE(progress.begun.first().total, 3);
        QCOMPARE(progress.ended, 1);

        // Switches the cancelling off for a second run with the same recorder and command; the
        // advances are cleared so that those of the cancelled run do not mix in.
        progress.cancelAfter = -1;
        progress.advances.clear();
        runBranch(command, branch);
        QCOMPARE(progress.advances, QList<qint64>({1, 2, 3}));
        // Shows that the branch does change this data, so the equal snapshots after the cancel
        // mean a rollback and not a run with nothing to do.
        QVERIFY(snapshot(cs) != before);
    }

    // The dialog's questions and checks, and what the other windows see afterwards.
    void dialogAsksAndRefuses_data() { TestDatabase::addEngineRows(); }
    void dialogAsksAndRefuses()
    {
        QFETCH(QString, engine);
        program.start(engine, true);
        // Opened before any clearing, so the last part can tell whether an already open list takes
        // up the new stock.
        TFormGoodsList *goods = program.openCategory(GoodsFixture::Filters);
        QVERIFY(goods);
        // The same dialog object serves all the steps below, so its dates and ticks carry over
        // from one opening to the next unless a step changes them.
        TFormClearSale *dialog = program.w->clearSale;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Удаление проданных товарахх"));
        QCOMPARE(dialog->DateTimePickerStart->date(), QDate(2002, 6, 9));
        auto accept = [](QDialog *) { return int(QDialog::Accepted); };
        const QString before = snapshot(program.cs);

        // A start after the end is refused with a message; nothing is deleted.
        ScriptedPrompt prompt;
        dialog->DateTimePickerStart->setDate(QDate(2024, 3, 1));
        dialog->DateTimePickerStop->setDate(QDate(2024, 2, 1));
        // Answers are queued before the menu action is triggered, because the dialog and its
        // questions come up while the action is being handled.
        prompt.answerDialog(accept);
        program.w->main->ClearSale->trigger();
        settle();
        QCOMPARE(messageTexts(prompt).size(), 1);
        QVERIFY(messageTexts(prompt).at(0).contains(QStringLiteral("позже")));
        QCOMPARE(snapshot(program.cs), before);

        // "Удалить за все время" asks first; No changes nothing.
        dialog->cbClearAll->setChecked(true);
        // The two answers are given in the order they are needed: the dialog is accepted first,
        // then the question that follows it is declined.
        prompt.answerDialog(accept);
        prompt.answer(UserPrompt::No);
        program.w->main->ClearSale->trigger();
        settle();
        QCOMPARE(snapshot(program.cs), before);
        // With the reset ticked too only the reset runs, after its own question.
        dialog->cbInitialization->setChecked(true);
        prompt.answerDialog(accept);
        prompt.answer(UserPrompt::No);
        program.w->main->ClearSale->trigger();
        settle();
        // Looking at the last text shown tells which question was asked: with both boxes ticked it
        // has to be the reset's.
        QCOMPARE(
            prompt.shown.last().text,
            QStringLiteral("Информация по приходу товаров и продажам будет удалена. Товарные остатки будут обнулены."));
        QCOMPARE(snapshot(program.cs), before);

        // All sales cleared: the open goods list shows the new stock (the article without sale
        // records keeps its counters).
        dialog->cbInitialization->setChecked(false);
        // The tick for clearing all sales is still set from the earlier step, so taking away the
        // reset's tick is enough to choose that branch.
        prompt.answerDialog(accept);
        prompt.answer(UserPrompt::Ok);
        program.w->main->ClearSale->trigger();
        settle();
        // Checked before the data, so that an error message raised by the clearing becomes the
        // failure text.
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(program.count("SELECT COUNT(*) FROM [Уход]"), 0);
        // Rows are found by the article's ID, so the check does not depend on how the list is
        // sorted.
        const int row = goods->ListView->findRowById(GoodsFixture::Charlie);
        QCOMPARE(goods->ListView->cellText(row, TFormGoodsList::ColRemainder), QStringLiteral("2"));
        const int bravo = goods->ListView->findRowById(GoodsFixture::Bravo);
        QCOMPARE(goods->ListView->cellText(bravo, TFormGoodsList::ColRemainder), QStringLiteral("3"));
        dialog->cbClearAll->setChecked(false);
    }
};

QTEST_MAIN(TestClearSale)
#include "tst_clear_sale.moc"
