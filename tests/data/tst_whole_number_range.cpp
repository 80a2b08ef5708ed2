/*
 * Checks the limits of whole-number columns by running one statement per data row against a new
 * database on SQLite and on PostgreSQL. The test body first inserts an article whose counters
 * stand at the upper bound, then runs the row's statement, catches a DbError if there is one, and
 * finally compares what the table holds with the expected text. Rows are independent of one
 * another because each has its own database.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_error.h"
#include "test_databases.h"
#include "test_env.h"

#include <QTest>

// Whole numbers are 32-bit on every engine: a statement that would store one beyond the range
// fails alike on SQLite and PostgreSQL, with a plain message instead of the driver's words, and
// the row keeps its value; the bounds themselves are stored.
class TestWholeNumberRange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void wholeNumbersKeepTo32Bits_data();
    void wholeNumbersKeepTo32Bits();
};

void TestWholeNumberRange::wholeNumbersKeepTo32Bits_data()
{
    // The engine travels as an int and is turned back into an Engine in the test body.
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("parameter"); // bound to the statement's '?', if it has one
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("check"); // what the table holds afterwards
    QTest::addColumn<QString>("held");
    // The three counters come back as one row, which the test joins with vertical bars:
    // 2147483647|0|2147483647 is the untouched article.
    const QString counters = QStringLiteral("SELECT [in], [out], remainder FROM Товар WHERE ID = 1");
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        // Returns a pointer because a lambda without a declared return type would copy the
        // QTestData that addRow() returns by reference; the rows below dereference it to stream
        // their values.
        auto row = [&](const char *name) { return &QTest::addRow("%s: %s", qPrintable(engineName(e)), name); };
        *row("a second delivery of the largest whole number")
            << int(e) << "UPDATE Товар SET [in] = [in] + 2147483647, remainder = remainder + 2147483647 WHERE ID = 1"
            << QVariant() << false << counters << "2147483647|0|2147483647";
        *row("the largest whole number") << int(e) << "UPDATE Товар SET [in] = 2147483647 WHERE ID = 1" << QVariant()
                                         << true << counters << "2147483647|0|2147483647";
        *row("below the smallest whole number") << int(e) << "UPDATE Товар SET [out] = -2147483648 - 1 WHERE ID = 1"
                                                << QVariant() << false << counters << "2147483647|0|2147483647";
        *row("the smallest whole number") << int(e) << "UPDATE Товар SET [out] = -2147483648 WHERE ID = 1" << QVariant()
                                          << true << counters << "2147483647|-2147483648|2147483647";
        *row("a quantity beyond 32 bits")
            << int(e) << "INSERT INTO [Приход] (id_goods, quantity) VALUES (1, 2147483648)" << QVariant() << false
            << "SELECT COUNT(*) FROM [Приход]"
            << "0";
        *row("a bound number beyond 32 bits")
            << int(e) << "INSERT INTO [Корзина] (id_goods, num) VALUES (1, ?)" << QVariant(qint64(2147483648)) << false
            << "SELECT COUNT(*) FROM [Корзина]"
            << "0";
        *row("a key beyond 32 bits") << int(e) << "INSERT INTO [Страны] (ID, NAMED) VALUES (2147483648, 'Где-то')"
                                     << QVariant() << false << "SELECT COUNT(*) FROM [Страны]"
                                     << "0";
    }
}

void TestWholeNumberRange::wholeNumbersKeepTo32Bits()
{
    QFETCH(int, engine);
    QFETCH(QString, statement);
    QFETCH(QVariant, parameter);
    QFETCH(bool, stored);
    QFETCH(QString, check);
    QFETCH(QString, held);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    // Starting at the bound makes a second delivery of 2147483647 come to 4294967294, which does
    // not fit, while setting the same value again does.
    command.setCommandText(QStringLiteral("INSERT INTO Товар (Named, [in], [out], remainder) VALUES ('Фильтр', "
                                          "2147483647, 0, 2147483647)"));
    command.execute();

    command.setCommandText(statement);
    // A default QVariant is invalid and means the statement has no placeholder to bind.
    if (parameter.isValid())
        command.addParameter(parameter);
    // Both stay empty when nothing is thrown, which is what the stored rows expect of the message.
    QString message, driverText;
    try {
        command.execute();
    } catch (const DbError &e) {
        message = e.message();
        driverText = e.driverText();
    }
    if (stored) {
        QCOMPARE(message, QString());
    } else {
        QCOMPARE(message, QStringLiteral("Число вне допустимого диапазона: целые числа в базе данных — от "
                                         "-2 147 483 648 до 2 147 483 647. Запрос не выполнен."));
        QVERIFY(!driverText.isEmpty()); // kept for diagnostics
    }

    // Runs after success and failure alike: a refused update must leave the old counters, and a
    // refused insert a count of 0.
    DbRecordSet rows;
    command.setCommandText(check);
    command.open(rows);
    QStringList values;
    for (int i = 0; i < rows.fieldCount(); ++i)
        values << rows.field(i).asString();
    QCOMPARE(values.join(u'|'), held);
}

QTEST_GUILESS_MAIN(TestWholeNumberRange)
#include "tst_whole_number_range.moc"
