/*
 * Compares, character by character, the SQL that translateSql produces for SQLite and PostgreSQL
 * with the text expected, without opening a database. It also checks which statements are refused,
 * that text for ODBC passes through unchanged, and the two text functions for ordering and for
 * LIKE matching. Each function ending in _data feeds its rows to the test of the same name, so a
 * new rule is usually covered by adding a row.
 */
#include "data/connection/db_error.h"
#include "data/connection/sql_dialect.h"
#include "data/sqlite/sqlite_functions.h"
#include "test_env.h"

#include <QTest>

// How statements of the program's dialect read on each engine. What they do on a real database
// is the business of tst_literal_statements; here the rewriting rules themselves are pinned down.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void translates_data()
    {
        // Both expected texts are written out even where they are equal, so a difference between
        // the engines shows up in the row itself. Spacing counts: gaps left by removed words are
        // part of the expectation.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgresql");
        // Folding covers Cyrillic as well as Latin. As the quoted names are all lower case, three
        // spellings of one column end up as the same identifier on an engine that compares quoted
        // names exactly.
        QTest::newRow("brackets and letter case fold to one quoted name")
            << "SELECT [Named], NAMED, named FROM [Лист Заказа]"
            << R"(select "named", "named", "named" from "лист заказа")"
            << R"(select "named", "named", "named" from "лист заказа")";
        // One semicolon at the end is dropped. Text after a semicolon is another matter, see
        // refuses_data().
        QTest::newRow("trailing semicolon") << "SELECT * FROM Товар;"
                                            << R"(select * from "товар")"
                                            << R"(select * from "товар")";
        QTest::newRow("hash dates") << "SELECT ID FROM [Уход] WHERE [date] BETWEEN #2024-03-01# AND #2024-03-31#"
                                    << R"(select "id" from "уход" where "date" between '2024-03-01' and '2024-03-31')"
                                    << R"(select "id" from "уход" where "date" between '2024-03-01' and '2024-03-31')";
        // The time is rewritten although it stands inside a text literal: 03:45 PM becomes 15:45
        // and gains seconds. The parameter mark is left alone.
        QTest::newRow("twelve-hour date-time")
            << "INSERT INTO [Товарный чек] ([named], [date]) VALUES (?, '2024-03-01 03:45 PM')"
            << R"(insert into "товарный чек" ("named", "date") values (?, '2024-03-01 15:45:00'))"
            << R"(insert into "товарный чек" ("named", "date") values (?, '2024-03-01 15:45:00'))";
        // Twelve needs care: 12:30 AM is half past midnight, 00:30, so the hour cannot simply be
        // kept for AM.
        QTest::newRow("midnight on the twelve-hour clock") << "SELECT '2024-03-01 12:30 AM'"
                                                           << "select '2024-03-01 00:30:00'"
                                                           << "select '2024-03-01 00:30:00'";
        // Neither engine accepts a star after DELETE, so it is removed. The space at the end of
        // the statement stays.
        QTest::newRow("delete star") << "DELETE * FROM [Уход] "
                                     << R"(delete from "уход" )"
                                     << R"(delete from "уход" )";
        // The limit belongs at the end of the subquery, inside its parentheses, not at the end of
        // the whole statement. Taking out TOP 1 leaves the two spaces after select. On SQLite
        // position 1 is traced to price for the sort key, and desc is repeated on both terms.
        QTest::newRow("top in a subquery becomes its limit")
            << "SELECT (SELECT TOP 1 price FROM [Приход] WHERE id_goods = 1 ORDER BY 1 DESC) as p FROM Товар"
            << R"(select (select  "price" from "приход" where "id_goods" = 1 order by tarvin_ru_key("price") desc, 1 desc limit 1) as "p" from "товар")"
            << R"(select (select  "price" from "приход" where "id_goods" = 1 order by 1 desc limit 1) as "p" from "товар")";
        // IN is a keyword elsewhere, but straight after a table name and a dot it can only be a
        // column, so it is quoted.
        QTest::newRow("bare in and out after a table")
            << "SELECT Товар.in - Товар.out AS Total FROM Товар"
            << R"(select "товар"."in" - "товар"."out" as "total" from "товар")"
            << R"(select "товар"."in" - "товар"."out" as "total" from "товар")";
        // The same words are told apart by their place: out after SET is a column, in before a
        // parenthesis is the operator and stays unquoted. Double spaces before SET and WHERE
        // become single ones here, while a select keeps its spacing.
        QTest::newRow("bare out in SET, IN before a list")
            << "UPDATE [Товар]  SET out = 0  WHERE [id] in (SELECT id_goods FROM [Уход]);"
            << R"(update "товар" set "out" = 0 where "id" in (select "id_goods" from "уход"))"
            << R"(update "товар" set "out" = 0 where "id" in (select "id_goods" from "уход"))";
        // PostgreSQL's LIKE respects letter case and treats a backslash as an escape by default,
        // so it becomes ILIKE with an empty escape. On SQLite the operator stays as written.
        QTest::newRow("like folds case and escapes nothing on postgresql")
            << "SELECT ID FROM Товар WHERE Named LIKE ?"
            << R"(select "id" from "товар" where "named" like ?)"
            << R"(select "id" from "товар" where "named" ilike ? escape '')";
        // The doubled quote does not end the literal, so the brackets, hashes and semicolon before
        // it, and the letter after it, are all left as they are. Taking that semicolon for the end
        // of a statement would make this two statements.
        QTest::newRow("text with brackets, hashes and semicolons stays text")
            << "SELECT 'a [b] #c#; d''e' FROM Товар"
            << "select 'a [b] #c#; d''e' from \"товар\""
            << "select 'a [b] #c#; d''e' from \"товар\"";
        // A single pair of brackets may enclose both table and column; it is split at the dot into
        // two quoted names. ASC is repeated on the key and the column, and a term without a
        // direction gets none.
        QTest::newRow("bracketed table.column")
            << "SELECT 1 FROM Товар ORDER BY lo.[date],[Товар.Named] ASC"
            << R"(select 1 from "товар" order by tarvin_ru_key("lo"."date"), "lo"."date",tarvin_ru_key("товар"."named") asc, "товар"."named" asc)"
            << R"(select 1 from "товар" order by "lo"."date","товар"."named" asc)";
        // Neither engine allows a table name before the column being assigned in SET, so the
        // qualifier is dropped there.
        QTest::newRow("qualified SET target") << "UPDATE [Товар] SET [Товар].[in] = 1 WHERE ID = 2"
                                              << R"(update "товар" set "in" = 1 where "id" = 2)"
                                              << R"(update "товар" set "in" = 1 where "id" = 2)";
        // Several movements may match one article and all of them must count. Each contributes its
        // change to the old value: with out at 10 and quantities 2 and 3, the changes are (10 - 2)
        // - 10 = -2 and -3, and out becomes 5. EXISTS keeps articles without a matching movement
        // out of the update, and COALESCE turns an empty sum into 0.
        QTest::newRow("update joined with another table sums per article")
            << "UPDATE [Товар], [Уход]  SET [Товар].out = [Товар].out -  [Уход].quantity WHERE [Товар].[id] = "
               "[Уход].id_goods  and [Уход].[date] between #2024-03-01# AND #2024-03-31#;"
            << R"(update "товар" set "out" = "товар"."out" + coalesce((select sum(("товар"."out" -  "уход"."quantity") - "товар"."out") from "уход" where "товар"."id" = "уход"."id_goods"  and "уход"."date" between '2024-03-01' and '2024-03-31'), 0) where exists (select 1 from "уход" where "товар"."id" = "уход"."id_goods"  and "уход"."date" between '2024-03-01' and '2024-03-31'))"
            << R"(update "товар" set "out" = "товар"."out" + coalesce((select sum(("товар"."out" -  "уход"."quantity") - "товар"."out") from "уход" where "товар"."id" = "уход"."id_goods"  and "уход"."date" between '2024-03-01' and '2024-03-31'), 0) where exists (select 1 from "уход" where "товар"."id" = "уход"."id_goods"  and "уход"."date" between '2024-03-01' and '2024-03-31'))";
    }
    void translates()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgresql);
        QCOMPARE(translateSql(sql, Engine::Sqlite), sqlite);
        QCOMPARE(translateSql(sql, Engine::PostgreSql), postgresql);
    }

    // On SQLite a term that is one column gets its key before it, which sorts by memcmp; any other
    // term, and every term of a compound query, the collation. PostgreSQL keeps the terms as written.
    void readersOrderOnSqlite_data()
    {
        // There is no PostgreSQL column: for that engine the test only checks that neither the key
        // function nor the collation appears.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("column") << "SELECT Named FROM Товар ORDER BY Named"
                                << R"(select "named" from "товар" order by tarvin_ru_key("named"), "named")";
        // The position is looked up in the select list to find the column for the key, while the
        // second term keeps the number. Both need desc, or rows with equal keys would run the
        // other way.
        QTest::newRow("position of a column, descending")
            << "SELECT ID, [Товар].Named FROM Товар ORDER BY 2 DESC"
            << R"(select "id", "товар"."named" from "товар" order by tarvin_ru_key("товар"."named") desc, 2 desc)";
        QTest::newRow("position of an expression")
            << "SELECT count(*) AS n FROM Товар ORDER BY 1"
            << R"(select count(*) as "n" from "товар" order by 1 collate tarvin_ru)";
        // A position with no matching entry is not refused here; it is passed on with the
        // collation, and judging it is left to the database.
        QTest::newRow("position past the list") << "SELECT Named FROM Товар ORDER BY 2"
                                                << R"(select "named" from "товар" order by 2 collate tarvin_ru)";
        // The text alone does not say which columns a star stands for, so position 2 cannot be
        // traced to a column.
        QTest::newRow("position in a list with a star") << "SELECT * FROM Товар ORDER BY 2"
                                                        << R"(select * from "товар" order by 2 collate tarvin_ru)";
        // Counting the entries as written would make position 3 N1, but t.* may expand to several
        // columns and shift it. Any position after a star therefore gets the collation.
        QTest::newRow("position after a table's star")
            << "SELECT Named, t.*, N1 FROM Товар t ORDER BY 3"
            << R"(select "named", "t".*, "n1" from "товар" "t" order by 3 collate tarvin_ru)";
        // The key is taken from the column behind the alias, and the alias itself remains as the
        // second term.
        QTest::newRow("name given by AS to a column")
            << "SELECT N1, Named AS n FROM Товар ORDER BY n ASC"
            << R"(select "n1", "named" as "n" from "товар" order by tarvin_ru_key("named") asc, "n" asc)";
        // An alias without AS has to be recognised too, otherwise n would pass for a column of its
        // own.
        QTest::newRow("name following a column")
            << "SELECT t.Named n FROM Товар t ORDER BY n"
            << R"(select "t"."named" "n" from "товар" "t" order by tarvin_ru_key("t"."named"), "n")";
        QTest::newRow("name given to an expression")
            << "SELECT upper(Named) AS n FROM Товар ORDER BY n"
            << R"(select upper("named") as "n" from "товар" order by "n" collate tarvin_ru)";
        // The exception to the rule for single columns: ID gets the collation and no key, whether
        // it is named or, as in the next row, given by position.
        QTest::newRow("integer key") << "SELECT t.ID FROM Товар t ORDER BY t.ID"
                                     << R"(select "t"."id" from "товар" "t" order by "t"."id" collate tarvin_ru)";
        // Terms are judged one by one, so a single ORDER BY can mix both forms.
        QTest::newRow("integer key by position")
            << "SELECT ID, Named FROM Товар ORDER BY 1, 2"
            << R"(select "id", "named" from "товар" order by 1 collate tarvin_ru, tarvin_ru_key("named"), 2)";
        QTest::newRow("expression") << "SELECT Named FROM Товар ORDER BY Named || N1"
                                    << R"(select "named" from "товар" order by "named" || "n1" collate tarvin_ru)";
        // SQLite requires the ORDER BY terms of a compound query to match its result columns, so
        // an added key term would be rejected.
        QTest::newRow("compound query")
            << "SELECT Named FROM Товар UNION SELECT Named FROM Поставщики ORDER BY 1"
            << R"(select "named" from "товар" union select "named" from "поставщики" order by 1 collate tarvin_ru)";
        // Only the query in FROM is compound. The outer one that does the sorting is simple, so
        // its column gets a key.
        QTest::newRow("compound query in FROM")
            << "SELECT u.Named FROM (SELECT Named FROM Товар UNION ALL SELECT Named FROM Поставщики) u ORDER BY u.Named"
            << R"(select "u"."named" from (select "named" from "товар" union all select "named" from "поставщики") "u" order by tarvin_ru_key("u"."named"), "u"."named")";
        QTest::newRow("grouped")
            << "SELECT Named, count(*) FROM Товар GROUP BY Named ORDER BY Named DESC"
            << R"(select "named", count(*) from "товар" group by "named" order by tarvin_ru_key("named") desc, "named" desc)";
        QTest::newRow("distinct") << "SELECT DISTINCT Named FROM Товар ORDER BY 1"
                                  << R"(select distinct "named" from "товар" order by tarvin_ru_key("named"), 1)";
        // The choice goes by the form of the term, not by its type: price gets a key like a text
        // column does. The limit comes after the last of the added terms.
        QTest::newRow("two terms before a limit")
            << "SELECT TOP 5 Named, price FROM Товар ORDER BY price DESC, Named"
            << R"(select  "named", "price" from "товар" order by tarvin_ru_key("price") desc, "price" desc, tarvin_ru_key("named"), "named" limit 5)";
        // Each position is counted in the list of its own query. The inner 1 is the date column
        // and gets a key; the outer 2 is the whole subquery, an expression, and gets the
        // collation.
        QTest::newRow("subquery's position is its own")
            << "SELECT Named, (SELECT TOP 1 [date] FROM Приход WHERE id_goods = Товар.ID ORDER BY 1 DESC) FROM Товар "
               "ORDER BY 2"
            << R"(select "named", (select  "date" from "приход" where "id_goods" = "товар"."id" order by tarvin_ru_key("date") desc, 1 desc limit 1) from "товар" order by 2 collate tarvin_ru)";
    }
    void readersOrderOnSqlite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sqlite);
        QCOMPARE(translateSql(sql, Engine::Sqlite), sqlite);
        // The shorter name is contained in tarvin_ru_key as well, so one search covers both the
        // function and the collation.
        QVERIFY(!translateSql(sql, Engine::PostgreSql).contains(QLatin1String("tarvin_ru")));
    }

    void otherDataSourcesGetTheTextAsItStands()
    {
        // Holds several things that the other engines have rewritten: TOP, brackets, a hash date
        // and the final semicolon.
        const QString sql = QStringLiteral("SELECT TOP 1 * FROM [Товар] WHERE [date] = #2024-03-01#;");
        QCOMPARE(translateSql(sql, Engine::Odbc), sql);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("sql");
        // Unlike a semicolon at the very end, one followed by more text is an error, so the second
        // statement can neither run nor be silently dropped.
        QTest::newRow("two statements") << "DELETE FROM Товар; DELETE FROM Уход";
        QTest::newRow("unclosed quote") << "SELECT 'abc FROM Товар";
        QTest::newRow("unclosed bracket") << "SELECT [Named FROM Товар";
        // February has no 31st day, and the refusal comes from the translation, before any
        // database sees the statement.
        QTest::newRow("date that is not a date") << "SELECT * FROM Уход WHERE [date] = #31.02.2024#";
        // The rewriting of a joined update covers one further table; with two of them it refuses
        // rather than guess.
        QTest::newRow("update of three tables") << "UPDATE A, B, C SET A.x = 1";
    }
    void refuses()
    {
        QFETCH(QString, sql);
        QVERIFY_THROWS_EXCEPTION(DbError, translateSql(sql, Engine::Sqlite));
    }

    void readersOrder_data()
    {
        // In each row the first text must sort before the second.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("letter case does not matter") << "bosch"
                                                     << "Denso";
        // By character code the capital Ж precedes the small one and ЖУК would come first. With
        // case set aside, the second letter decides: а before у.
        QTest::newRow("cyrillic letter case does not matter") << "жаба"
                                                              << "ЖУК";
        // Here ё is a letter of its own after е, not a variant of it. If the two were equal, ж
        // before л would put ёж first.
        QTest::newRow("ё after е") << "ель"
                                   << "ёж";
        QTest::newRow("Ё before Ж") << "Ёж"
                                    << "жук";
        // The code of ё lies after that of я, so a comparison by code would get this pair wrong.
        QTest::newRow("ё before я") << "ёж"
                                    << "як";
        QTest::newRow("latin before cyrillic") << "Zeta"
                                               << "Альфа";
        // The texts differ in the case of their first letter, yet this does not decide; the
        // shorter one comes first because it is the beginning of the other.
        QTest::newRow("shorter first") << "Фильтр"
                                       << "фильтр масляный";
        // Case matters only when nothing else differs. The result is then still not 0, so such a
        // pair has a fixed order.
        QTest::newRow("capitals first between equals") << "Фильтр"
                                                       << "фильтр";
        // Dates written year first sort by time when compared as text: the first difference is the
        // month's 2 against 3.
        QTest::newRow("digits as written") << "2024-02-28"
                                           << "2024-03-01";
    }
    void readersOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Exactly -1, 1 and 0 are expected, not just any negative or positive number, and swapping
        // the arguments must flip the sign.
        QCOMPARE(compareForReaders(first, second), -1);
        QCOMPARE(compareForReaders(second, first), 1);
        QCOMPARE(compareForReaders(first, first), 0);
    }

    void unicodeLike_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("cyrillic other case") << "%ФИЛЬТР%"
                                             << "Фильтр масляный" << true;
        QTest::newRow("ё and Ё") << "%ЁЛКА%"
                                 << "ёлка" << true;
        QTest::newRow("latin other case") << "bosch%"
                                          << "BOSCH 0 986" << true;
        QTest::newRow("underscore is one character") << "W_712"
                                                     << "W 712" << true;
        QTest::newRow("underscore is not two") << "W_712"
                                               << "W  712" << false;
        // The leading percent stands for nothing and the second one for the single letter я.
        QTest::newRow("percent matches nothing too") << "%масл%ный"
                                                     << "масляный" << true;
        QTest::newRow("no match") << "%свеча%"
                                  << "Фильтр" << false;
        // Without percent signs the pattern has to cover the whole text, not just its beginning.
        QTest::newRow("anchored at both ends") << "фильтр"
                                               << "фильтр масляный" << false;
        // The last percent has to stretch over "XbY", past another b, before it reaches the final
        // c.
        QTest::newRow("backtracking") << "%a%b%c"
                                      << "aXbXbYc" << true;
        QTest::newRow("empty pattern") << ""
                                       << "" << true;
    }
    void unicodeLike()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        // The leading colons are needed because this test has the same name and would hide the
        // function. The null QChar stands for a pattern without an escape character.
        QCOMPARE(::unicodeLike(pattern, text, QChar()), matches);
    }

    void likeEscape()
    {
        // After the escape character the percent is an ordinary character, so only a text that
        // really ends in a percent sign matches. As a wildcard it would also accept the 1000
        // below.
        QVERIFY(::unicodeLike(QStringLiteral("100!%"), QStringLiteral("100%"), u'!'));
        QVERIFY(!::unicodeLike(QStringLiteral("100!%"), QStringLiteral("1000"), u'!'));
    }
};

// A core application is enough for these tests, as they open no window.
QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sql_dialect.moc"
