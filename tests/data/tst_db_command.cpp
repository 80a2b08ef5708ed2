/*
 * Runs commands and record sets against real SQLite and PostgreSQL databases and checks what comes
 * back. Each test builds its own FreshDatabase, so row counts and generated ids start from nothing
 * and no test depends on another. A DbCommand is given its text, then its parameters in
 * placeholder order, and then execute() for a change or open() for rows that a DbRecordSet steps
 * through. Data-driven tests receive the engine as a number from their data slot and skip when
 * that engine is not available, while the tests without an engine column use SQLite alone.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/typed_text.h"
#include "test_databases.h"
#include "test_env.h"

#include <QTest>

// Commands and record sets as the windows use them: bound user text, fields by name and position,
// typed reads, the end-of-rows flag, the statement trace.
class TestDbCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void userTextIsStoredAndReadBackExactly_data();
    void userTextIsStoredAndReadBackExactly();
    void fieldsByNameIgnoreLetterCase_data() { enginesData(); }
    void fieldsByNameIgnoreLetterCase();
    void typedReads_data() { enginesData(); }
    void typedReads();
    void textViewsReadAsTheFieldsText_data() { enginesData(); }
    void textViewsReadAsTheFieldsText();
    void moneyStaysExact_data() { enginesData(); }
    void moneyStaysExact();
    void endOfRows_data() { enginesData(); }
    void endOfRows();
    void lastInsertId_data() { enginesData(); }
    void lastInsertId();
    void changesAreCounted_data() { enginesData(); }
    void changesAreCounted();
    void wrongParameterCountFails_data() { enginesData(); }
    void wrongParameterCountFails();
    void typedColumnsRefuseWrongValues_data();
    void typedColumnsRefuseWrongValues();
    void traceSeesEveryStatementAsWritten();
    void sqliteOrdersNamesAsReadersExpect();
    void searchFindsBackslashesAndOtherCase_data() { enginesData(); }
    void searchFindsBackslashesAndOtherCase();
    void reopeningClosesThePreviousRows();
    void controlCharactersInTypedTextAreRefused_data();
    void controlCharactersInTypedTextAreRefused();

private:
    // Qt Test calls a slot named like the test plus _data first, then runs the test once for each
    // row it added. That is how one body reports a separate result per engine. A new engine-wide
    // test needs both slots, because QFETCH(int, engine) has nothing to read without the column.
    static void enginesData() { addEngineColumnRows(); }
};

void TestDbCommand::userTextIsStoredAndReadBackExactly_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("text");
    // Each text holds something a careless layer would alter: quotes that end a literal, brackets
    // and # dates that look like the statement dialect, question marks that look like
    // placeholders, and an empty string that could turn into null.
    const QList<QPair<const char *, QString>> texts = {
        {"quotes", QStringLiteral("Фильтр 'масляный' \"W 712\"")},
        {"statement in the text", QStringLiteral("x'); DELETE FROM [Товар]; --")},
        {"wildcards", QStringLiteral("100% _скидка_ [шт]")},
        {"hash date and question mark", QStringLiteral("#2024-03-01# ? ?")},
        {"cyrillic with ё", QStringLiteral("Ёжик, щётка, ЪЫЬ")},
        {"backslash and newline", QStringLiteral("a\\b\nc\td")},
        {"empty", QString(u""_qs)},
    };
    // Seven texts on two engines give fourteen rows, with names such as "sqlite: quotes". The
    // engine travels as int because the column was declared with that type.
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql})
        for (const auto &[name, text] : texts)
            QTest::addRow("%s: %s", qPrintable(engineName(e)), name) << int(e) << text;
}

// Sends the text through three places where it could be damaged: two inserted columns, and a WHERE
// comparison that finds the row only if the stored and the bound text agree.
void TestDbCommand::userTextIsStoredAndReadBackExactly()
{
    QFETCH(int, engine);
    QFETCH(QString, text);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named, N1) VALUES (?, ?)"));
    command.addParameter(text);
    command.addParameter(text);
    QCOMPARE(command.execute(), 1);

    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT Named, N1 FROM Товар WHERE Named = ?"));
    // The same command is used again after an insert that had two parameters. This statement has
    // one placeholder, so the test also relies on the earlier values not being carried over.
    command.addParameter(text);
    command.open(rows);
    QVERIFY(!rows.eof());
    QCOMPARE(rows.field(QStringLiteral("Named")).asString(), text);
    QCOMPARE(rows.field(1).asString(), text);
    rows.next();
    QVERIFY(rows.eof());

    // The row "statement in the text" contains a DELETE. Had it run as SQL, the count would not be
    // 1.
    command.setCommandText(QStringLiteral("SELECT count(*) FROM Товар"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 1); // nothing else ran
}

// Looks fields up by alias, by column name and by position, with Cyrillic as well as Latin
// letters. Cyrillic matters here because ASCII-only case folding would find PRICE but not
// НАИМЕНОВАНИЕ.
void TestDbCommand::fieldsByNameIgnoreLetterCase()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named, Price) VALUES ('Свеча', 10.00)"));
    command.execute();
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT Named AS Наименование, Price, ID FROM Товар"));
    command.open(rows);
    QCOMPARE(rows.fieldCount(), 3);
    QCOMPARE(rows.field(QStringLiteral("НАИМЕНОВАНИЕ")).asString(), QStringLiteral("Свеча"));
    QCOMPARE(rows.field(QStringLiteral("наименование")).asString(), QStringLiteral("Свеча"));
    QCOMPARE(rows.field(QStringLiteral("PRICE")).asMoney(), Money::fromWhole(10));
    QCOMPARE(rows.field(QStringLiteral("id")).asInteger(), 1);
    QCOMPARE(rows.field(QStringLiteral("Id")).asInteger(), rows.field(2).asInteger());
    // The alias replaces the column's own name in the result, so asking for Named is an error and
    // not an empty value. The next check does the same for positions: three fields are numbered 0
    // to 2, so 3 is out of range.
    QVERIFY_THROWS_EXCEPTION(DbError, rows.field(QStringLiteral("Named")));
    QVERIFY_THROWS_EXCEPTION(DbError, rows.field(3));
}

// Writes one receipt with both dates and one with none, then reads the same fields as several
// types. The first row checks conversion, the second what null turns into.
void TestDbCommand::typedReads()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    // Two spellings of a date are stored here: quoted text with a 12-hour clock, where 03:45 PM
    // must read back as 15:45, and a literal between # signs.
    command.setCommandText(QStringLiteral("INSERT INTO [Товарный чек] (named, [date], date_payed) VALUES ('Иванов', "
                                          "'2024-03-01 03:45 PM', #2024-03-02#)"));
    command.execute();
    command.setCommandText(QStringLiteral("INSERT INTO [Товарный чек] (named) VALUES (?)"));
    command.addParameter(QStringLiteral("Петров"));
    command.execute();

    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT ID, named, [date], date_payed FROM [Товарный чек] ORDER BY ID"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 1);
    QCOMPARE(rows.field(2).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(15, 45)));
    QCOMPARE(rows.field(2).asDate(), QDate(2024, 3, 1));
    QCOMPARE(rows.field(3).asDate(), QDate(2024, 3, 2));
    QCOMPARE(rows.field(3).asString(), QStringLiteral("02.03.2024")); // the locale's short date
    QVERIFY(!rows.field(3).isNull());
    rows.next();
    // A null field does not throw on typed reads. It gives an invalid date, empty text, 0 and a
    // default Money, so a caller who must tell null from zero has to ask isNull().
    QVERIFY(rows.field(2).isNull());
    QVERIFY(!rows.field(3).asDate().isValid());
    QCOMPARE(rows.field(3).asString(), QString());
    QCOMPARE(rows.field(3).asInteger(), 0);
    QCOMPARE(rows.field(3).asMoney(), Money());

    // A date bound as a parameter compares with the literals of the statements.
    command.setCommandText(
        QStringLiteral("SELECT named FROM [Товарный чек] WHERE date_payed = ? AND date_payed BETWEEN "
                       "#2024-03-01# AND #2024-03-31#"));
    // The bound date has to match both the equality and the # range. If parameters were stored in
    // another form than the literals, one of the two conditions would miss the row.
    command.addParameter(QDate(2024, 3, 2));
    command.open(rows);
    QVERIFY(!rows.eof());
    QCOMPARE(rows.field(0).asString(), QStringLiteral("Иванов"));
}

// The lists read texts as views where the engine allows: whatever a column holds, the view reads
// as the field's text would.
void TestDbCommand::textViewsReadAsTheFieldsText()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    // The values cover what a view could render differently: Cyrillic, plain ASCII, an accented
    // Latin letter, a money amount with one decimal and a negative number. The rows added after
    // this one bring in empty text, null columns and a date.
    command.setCommandText(
        QStringLiteral("INSERT INTO Товар (Named, N1, N2, Price, remainder) VALUES (?, ?, ?, ?, ?)"));
    command.addParameter(QStringLiteral("Фильтр масляный Ёж"));
    command.addParameter(QStringLiteral("W712/80"));
    command.addParameter(QStringLiteral("Café"));
    command.addParameter(QVariant::fromValue(Money::fromDecimalText(u"1234.5")));
    command.addParameter(-7);
    command.execute();
    command.setCommandText(QStringLiteral("INSERT INTO Товар (Named) VALUES ('')"));
    command.execute();
    command.setCommandText(
        QStringLiteral("INSERT INTO [Товарный чек] (named, [date]) VALUES ('Иванов', #2024-03-01#)"));
    command.execute();

    DbRecordSet rows;
    for (const char *sql : {"SELECT Named, N1, N2, N3, Price, remainder, ID FROM Товар ORDER BY ID",
                            "SELECT named, [date], date_payed, ID FROM [Товарный чек]"}) {
        command.setCommandText(QString::fromUtf8(sql));
        command.open(rows);
        // Counts the rows visited, since a query that returned nothing would skip the comparisons
        // and let the test pass without checking a field.
        int read = 0;
        for (; !rows.eof(); rows.next(), ++read)
            for (int f = 0; f < rows.fieldCount(); ++f) {
                const DbTextView view = rows.textView(f);
                // A view carries its text in one of two forms, and isUtf8 says which member to
                // read. Both forms are brought to QString and compared with asString() while the
                // same row is still current.
                const QString text = view.isUtf8 ? QString::fromUtf8(view.utf8) : view.text;
                QCOMPARE(text, rows.field(f).asString());
            }
        QVERIFY(read > 0);
    }
}

// Adds up amounts that binary floating point cannot hold. Ten times 0.10 summed as doubles gives
// 0.9999999999999999, so equality with a whole amount holds only if the sum stays exact or is
// brought back to an exact value.
void TestDbCommand::moneyStaysExact()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    for (int i = 0; i < 10; ++i) {
        command.setCommandText(QStringLiteral("INSERT INTO [Уход] (id_goods, quantity, price) VALUES (1, 3, ?)"));
        command.addParameter(QVariant::fromValue(Money::fromDecimalText(u"0.10")));
        command.execute();
    }
    command.setCommandText(QStringLiteral("INSERT INTO [Уход] (id_goods, quantity, price) VALUES (2, 1, 1234.5678)"));
    command.execute();
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT SUM(price), SUM(quantity * price) FROM [Уход] WHERE id_goods = 1"));
    command.open(rows);
    // Ten rows of 0.10 make 1.00, and with quantity 3 they make 3.00. The id_goods = 1 condition
    // keeps the 1234.5678 row out of both sums.
    QCOMPARE(rows.field(0).asMoney(), Money::fromWhole(1));
    QCOMPARE(rows.field(1).asMoney(), Money::fromWhole(3));
    QCOMPARE(rows.field(0).asString(), QStringLiteral("1.00"));
    command.setCommandText(QStringLiteral("SELECT price FROM [Уход] WHERE id_goods = 2"));
    command.open(rows);
    QCOMPARE(rows.field(0).asMoney(), Money::fromDecimalText(u"1234.5678"));
    // Display rounds to two decimals, 1234.5678 to 1234,57, while the line above shows that all
    // four decimals are still stored. The separators are no-break spaces, so an ordinary space in
    // the expected text would not match.
    QCOMPARE(rows.field(0).asMoney().display(), QStringLiteral("1\u00a0234,57\u00a0₽"));
}

// Walks a record set through its states: never opened, opened without rows, and closed. eof() is
// true in the first two, so only isOpen() tells them apart.
void TestDbCommand::endOfRows()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    QVERIFY(!rows.isOpen());
    QVERIFY(rows.eof());
    command.setCommandText(QStringLiteral("SELECT * FROM Товар"));
    command.open(rows);
    QVERIFY(rows.isOpen());
    QVERIFY(rows.eof());
    // The article's ten columns and the normalised part numbers the search keeps beside them.
    int ownColumns = 0;
    for (int i = 0; i < rows.fieldCount(); ++i)
        ownColumns += rows.fieldName(i).startsWith(QLatin1String("numbers"), Qt::CaseInsensitive) ? 0 : 1;
    QCOMPARE(ownColumns, 10);
    QVERIFY_THROWS_EXCEPTION(DbError, rows.field(0)); // no current row
    // Stepping past the end is an error and not a silent no-op, so loops have to test eof() before
    // they call next().
    QVERIFY_THROWS_EXCEPTION(DbError, rows.next());
    rows.close();
    QVERIFY(!rows.isOpen());
}

// Checks the generated key after inserts into a new table, where ids run 1, 2, 3, and then the
// cases in which there is no such key to report.
void TestDbCommand::lastInsertId()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    for (int expected = 1; expected <= 3; ++expected) {
        command.setCommandText(QStringLiteral("INSERT INTO [Товарный чек] (named) VALUES (?)"));
        command.addParameter(QStringLiteral("Чек %1").arg(expected));
        command.execute();
        QCOMPARE(command.lastInsertId(), qint64(expected));
    }
    // Asked inside a sale, after an insert into a table without a generated key: the transaction survives.
    FreshDatabase other{Engine(engine)};
    // A second new database gives a connection on which no key has been generated yet. In
    // PostgreSQL, asking for the last sequence value in that state is an error, and an error
    // inside a transaction blocks the statements after it.
    DbCommand fresh(other.connectionString());
    DbTransaction transaction(fresh.connection());
    fresh.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"));
    fresh.execute();
    // The result is ignored on purpose. What counts is that the insert after this call still runs
    // and the commit succeeds.
    fresh.lastInsertId();
    fresh.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (2, 1)"));
    QCOMPARE(fresh.execute(), 1);
    transaction.commit();
    fresh.setCommandText(QStringLiteral("UPDATE [Корзина] SET num = 2"));
    fresh.execute();
    QCOMPARE(fresh.lastInsertId(), qint64(-1)); // not an insert
}

// Compares the return value of execute() with the rows touched: 1 for each insert, 2 for the
// update of articles 1 and 3 out of three, and 3 for the delete that empties the table.
void TestDbCommand::changesAreCounted()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    for (int i = 0; i < 3; ++i) {
        command.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (%1, 1)").arg(i + 1));
        QCOMPARE(command.execute(), 1);
    }
    command.setCommandText(QStringLiteral("UPDATE [Корзина]  SET [num] = 5 WHERE id_goods in (1,3)"));
    QCOMPARE(command.execute(), 2);
    // Neither SQLite nor PostgreSQL accepts DELETE with a star, so this statement can only work if
    // it is rewritten before it reaches the engine.
    command.setCommandText(QStringLiteral("DELETE * FROM [Корзина] "));
    QCOMPARE(command.execute(), 3);
}

// Binds one value to two placeholders. The call must throw, and the count afterwards shows that no
// row was stored with the second column left empty.
void TestDbCommand::wrongParameterCountFails()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named, N1) VALUES (?, ?)"));
    command.addParameter(QStringLiteral("только одно"));
    QVERIFY_THROWS_EXCEPTION(DbError, command.execute());
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM Товар"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0);
}

// The accepted column separates values that fit a whole-number column from those that do not. Text
// "5" and null go in, while words, "1,5" and empty text must be refused. SQLite by itself would
// store such text in an integer column of an ordinary table, which is why both engines are listed.
void TestDbCommand::typedColumnsRefuseWrongValues_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        const QString n = engineName(e);
        QTest::addRow("%s: whole number as text", qPrintable(n))
            << int(e) << "num" << QVariant(QStringLiteral("5")) << true;
        QTest::addRow("%s: words for a number", qPrintable(n))
            << int(e) << "num" << QVariant(QStringLiteral("пять")) << false;
        QTest::addRow("%s: fraction for a number", qPrintable(n))
            << int(e) << "num" << QVariant(QStringLiteral("1,5")) << false;
        QTest::addRow("%s: empty text for a number", qPrintable(n)) << int(e) << "num" << QVariant(QString()) << false;
        QTest::addRow("%s: null", qPrintable(n)) << int(e) << "num" << QVariant() << true;
    }
}

void TestDbCommand::typedColumnsRefuseWrongValues()
{
    QFETCH(int, engine);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    // The column name is put into the text with arg() because a placeholder can stand for a value
    // but not for an identifier.
    command.setCommandText(
        QStringLiteral("INSERT INTO [Чек_товар] (id_check, id_goods, %1) VALUES (1, 1, ?)").arg(column));
    // Keeps null and empty text apart. In Qt 6 a QVariant holding a null QString is not itself
    // null, so the "empty text" row takes the second branch and is bound as a non-null empty
    // string, while QVariant() is bound as null.
    command.addParameter(value.isNull() ? QVariant()
                                        : QVariant(value.toString().isNull() ? QStringLiteral("") : value.toString()));
    if (accepted) {
        QCOMPARE(command.execute(), 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, command.execute());
    }
}

// Checks that sorting follows the alphabet and not the character codes. By code the order would be
// Denso, bosch, Ёрш, Ель, ЖУК, жаба, як: capitals before small letters, and Ё before the rest of
// the Cyrillic letters.
void TestDbCommand::sqliteOrdersNamesAsReadersExpect()
{
    FreshDatabase db(Engine::Sqlite);
    DbCommand command(db.connectionString());
    for (const char *name : {"жаба", "Ёрш", "Denso", "ЖУК", "bosch", "Ель", "як"}) {
        command.setCommandText(QStringLiteral("INSERT INTO [Производители] (NAMED) VALUES (?)"));
        command.addParameter(QString::fromUtf8(name));
        command.execute();
    }
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT NAMED, ID FROM [Производители] ORDER BY 1 ASC"));
    command.open(rows);
    QStringList names;
    for (; !rows.eof(); rows.next())
        names << rows.field(0).asString();
    // Ё counts as Е here, so Ель comes before Ёрш because л precedes р. Likewise жаба precedes ЖУК
    // once case is ignored.
    QCOMPARE(names, QStringList({"bosch", "Denso", "Ель", "Ёрш", "жаба", "ЖУК", "як"}));
}

// Brings LIKE to the same behaviour on both engines. SQLite by default ignores case for ASCII
// letters only, and PostgreSQL's LIKE respects case and treats a backslash as an escape character.
void TestDbCommand::searchFindsBackslashesAndOtherCase()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    for (const char *name : {"Фильтр W\\712", "фильтр W712", "Свеча"}) {
        command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named) VALUES (?)"));
        command.addParameter(QString::fromUtf8(name));
        command.execute();
    }
    // Runs one search and returns the names in insertion order. ORDER BY ID makes the result lists
    // comparable, since without it the engine may return the rows in another order.
    auto found = [&](const QString &pattern) {
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT Named FROM Товар WHERE Named LIKE ? ORDER BY ID"));
        command.addParameter(pattern);
        command.open(rows);
        QStringList names;
        for (; !rows.eof(); rows.next())
            names << rows.field(0).asString();
        return names;
    };
    QCOMPARE(found(QStringLiteral("%ФИЛЬТР%")), QStringList({"Фильтр W\\712", "фильтр W712"}));
    // If the backslash were taken as an escape, this pattern would mean W712 and find the other
    // article. The next search is the reverse: w712 must not find the name with the backslash.
    QCOMPARE(found(QStringLiteral("%W\\712%")), QStringList({"Фильтр W\\712"}));
    QCOMPARE(found(QStringLiteral("%w712%")), QStringList({"фильтр W712"}));
    QCOMPARE(found(QStringLiteral("%")).size(), 3);
}

// The trace must report the statement as the caller wrote it, with brackets, the star after
// DELETE, the semicolon and the trailing space, and not the form sent to the engine.
void TestDbCommand::traceSeesEveryStatementAsWritten()
{
    FreshDatabase db(Engine::Sqlite);
    QStringList seen;
    // Set after the database is created, so no setup statement can land in the list. The listener
    // refers to the local list and therefore must be removed before this function returns.
    DbTrace::setListener([&](const QString &sql) { seen << sql; });
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT * FROM [Товар];"));
    command.open(rows);
    command.setCommandText(QStringLiteral("DELETE * FROM [Уход] "));
    command.execute();
    // An empty listener switches the trace off. The execute() below repeats the DELETE with the
    // text still set, and the expected list has two entries because this third run is not
    // recorded.
    DbTrace::setListener({});
    command.execute();
    QCOMPARE(seen, QStringList({QStringLiteral("SELECT * FROM [Товар];"), QStringLiteral("DELETE * FROM [Уход] ")}));
}

// Opens a second query into a record set that is still open. Two fields afterwards show that the
// new result has replaced the first, which had one.
void TestDbCommand::reopeningClosesThePreviousRows()
{
    FreshDatabase db(Engine::Sqlite);
    DbCommand command(db.connectionString());
    command.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"));
    command.execute();
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT num FROM [Корзина]"));
    command.open(rows);
    command.setCommandText(QStringLiteral("SELECT id_goods, num FROM [Корзина]"));
    command.open(rows);
    QCOMPARE(rows.fieldCount(), 2);
    // The lent command runs another statement while the rows are open, as a refreshing window does.
    command.setCommandText(QStringLiteral("UPDATE [Корзина] SET num = 2"));
    QCOMPARE(command.execute(), 1);
    // The record set keeps its current row although the command that opened it has since run an
    // UPDATE. Field 0 is id_goods, which the UPDATE does not touch.
    QCOMPARE(rows.field(0).asInteger(), 1);
}

// Each row gives the typed text, the text as the message shows it, the position of the character
// counted from 1, and its code. For "N-", bell, "300" that is position 3 and code 7.
void TestDbCommand::controlCharactersInTypedTextAreRefused_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("code");
    // Built from a QChar because a C string ends at its first NUL, so the character would be lost
    // in an ordinary literal.
    const QString nul(QChar(0));
    const QList<std::tuple<const char *, QString, QString, int, int>> texts = {
        {"NUL inside a name", "Фильтр" + nul + "W 712", "Фильтр�W 712", 7, 0},
        {"NUL at the end of a part number", "N-300" + nul, "N-300�", 6, 0},
        {"NUL alone", nul, "�", 1, 0},
        {"bell", QStringLiteral("N-\a300"), "N-�300", 3, 7},
        {"escape", QStringLiteral("\x1b[0mN-300"), "�[0mN-300", 1, 27},
        {"delete", QStringLiteral("N-300\x7f"), "N-300�", 6, 127},
        {"next line of the second control block", QStringLiteral("N-300") + QChar(0x85), "N-300�", 6, 133},
    };
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql})
        for (const auto &[name, text, shown, position, code] : texts)
            QTest::addRow("%s: %s", qPrintable(engineName(e)), name) << int(e) << text << shown << position << code;
}

// Expects the refusal to come as a TypedTextError that names the character, not as whatever the
// database would say. The try block spans both binding and execution, so the test does not fix
// which of them refuses.
void TestDbCommand::controlCharactersInTypedTextAreRefused()
{
    QFETCH(int, engine);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, position);
    QFETCH(int, code);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    try {
        command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named, N1) VALUES (?, ?)"));
        command.addParameter(QStringLiteral("Фильтр"));
        command.addParameter(text);
        command.execute();
        QFAIL("the text was taken");
    } catch (const TypedTextError &e) {
        // The whole message is compared, so a change to its wording, the replacement character or
        // the counting from 1 has to be made in the data rows or here as well.
        QCOMPARE(e.message(), QStringLiteral("В тексте «") + shown + QStringLiteral("» знак № ") +
                                  QString::number(position) + QStringLiteral(" — управляющий символ (код ") +
                                  QString::number(code) +
                                  QStringLiteral("): в названии или номере ему не место. Уберите его и повторите."));
    } catch (const DbError &e) {
        QFAIL(qPrintable(QStringLiteral("the database refused it with its own text: ") + e.message()));
    }
    // The first parameter was acceptable, so the empty table shows that the refusal covers the
    // whole statement and not just the bad value.
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM Товар"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0);
}

// Makes a main() with a QCoreApplication and no GUI. The include below it is needed because the
// Q_OBJECT class is defined in this .cpp, so its moc code has to be compiled here.
QTEST_GUILESS_MAIN(TestDbCommand)
#include "tst_db_command.moc"
