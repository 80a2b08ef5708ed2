/*
 * Runs the tarvin-db program as a separate process and checks its exit code, its messages and what
 * it leaves on disk or on the server. A typical test makes a database of its own, calls tool() for
 * the action in question and then opens the result through DbConnection or SqliteFile, so the work
 * is not judged by the tool's own report alone. Exit code 0 stands for success, 1 for work that
 * was refused, failed or found a mismatch, and 2 for arguments that do not fit together. Several
 * tests also check that a password stays out of the output.
 */
#include "core/clock.h"
#include "data/connection/connection_string.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/copies/sqlite_backup.h"
#include "data/schema/schema.h"
#include "data/sqlite/case_folding.h"
#include "data/sqlite/sqlite_file.h"
#include "data/stock/goods_search.h"
#include "data/stock/sale_token.h"
#include "data/stock/stock_ops.h"
#include "odbc_sandbox.h"
#include "test_databases.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

// build/tarvin-db as the store's administrator runs it.
class TestDatabaseTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void createsAnEmptySqliteDatabase();
    void refusesToOverwriteUnlessForced();
    void saysWhyItFailed_data();
    void saysWhyItFailed();
    void upgradesAnOlderDatabase();
    void upgradeAddsTheSaleTokens_data() { addEngineColumnRows(); }
    void upgradeAddsTheSaleTokens();
    void demoCatalogueAgreesWithItself_data();
    void demoCatalogueAgreesWithItself();
    void registersTheDataSource_data();
    void registersTheDataSource();
    void createsAPostgresDatabaseOnTheServer();
    void refusesADatabaseThatCannotFoldRussianLetters_data();
    void refusesADatabaseThatCannotFoldRussianLetters();
    // Copies by hand.
    void backsUpAndRestoresASqliteDatabase();
    void refusesToRestore_data();
    void refusesToRestore();
    void refusesToRestoreWhatIsNoCompleteDatabase_data();
    void refusesToRestoreWhatIsNoCompleteDatabase();
    void restoresACopyOfAnEarlierVersion_data();
    void restoresACopyOfAnEarlierVersion();
    void checkLeavesAVerifiedCopyAsItWas_data();
    void checkLeavesAVerifiedCopyAsItWas();
    void refusesToBackUpOverAnExistingFile_data() { addEngineColumnRows(); }
    void refusesToBackUpOverAnExistingFile();
    void dumpsAPostgresDatabaseWithPgDump();
    void dumpsWithThePasswordLibpqFinds_data();
    void dumpsWithThePasswordLibpqFinds();
    void saysWhenPgDumpIsMissing();
    void checksAndRepairsTheStockCounters_data();
    void checksAndRepairsTheStockCounters();

private:
    // What one run of the tool left behind, with both streams decoded as UTF-8 so that Russian
    // messages can be searched. The order of the fields matters: tool() fills them by position.
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    // The default environment is read anew at each call, so variables that a test has set in its
    // own process reach the tool as well.
    Result tool(const QStringList &arguments,
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    // Returns a name and creates nothing. A test that needs the file to exist beforehand makes it
    // itself; the UUID keeps tests from meeting each other's files.
    QString newFile()
    {
        return testEnvironment().path(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db"));
    }
    // A failed QVERIFY or QCOMPARE in here marks the test as failed but returns from this helper
    // alone. The caller goes on, so a PostgreSQL database made for the check is still dropped.
    void checkDemo(const QString &connectionString);
};

TestDatabaseTool::Result TestDatabaseTool::tool(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVIN_DB_TOOL), arguments);
    // The wait is limited to 60 seconds and also fails if the program could not be started. qFatal
    // then ends the whole test program, since there is no result for a test to judge.
    if (!p.waitForFinished(60000))
        qFatal("tarvin-db did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

void TestDatabaseTool::createsAnEmptySqliteDatabase()
{
    const QString file = newFile();
    // Without --demo the tool makes the tables and puts no articles in them, which the count at
    // the end confirms.
    const Result r = tool({QStringLiteral("--sqlite"), file});
    QCOMPARE(r.exitCode, 0);
    auto connection = DbConnection::open(sqliteConnectionString(file));
    // Whole lists are compared, so a table too many fails here just as a missing one does.
    QCOMPARE(existingTables(*connection), schemaTables());
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM Товар"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0);
}

// A database made before the search: --upgrade adds the normalised numbers and the index for the
// articles it holds, and the articles added afterwards are found too.
void TestDatabaseTool::upgradesAnOlderDatabase()
{
    const QString file = newFile();
    {
        QFile created(file);
        // A file of no bytes is a valid empty SQLite database, so the older schema can be run into
        // it.
        QVERIFY(created.open(QIODevice::WriteOnly));
    }
    const QString cs = sqliteConnectionString(file);
    {
        auto connection = DbConnection::open(cs);
        const QString script = schemaScript(Engine::Sqlite);
        // Everything from the search marker on is left out, and with it the sale tokens, which
        // come later in the script. If the marker were not found, left(-1) would return the whole
        // script, and the first upgrade would then not report that it added the search.
        connection->runScript(script.left(script.indexOf(QStringLiteral("\n-- search:\n"))));
        DbCommand command(connection);
        // This article exists before the upgrade, so its normalised number can come from nothing
        // but the upgrade itself.
        command.setCommandText(QStringLiteral("INSERT INTO Товар (Named, N1) VALUES ('Свеча', 'BKR 6E-11')"));
        command.execute();
    }
    Result r = tool({QStringLiteral("--sqlite"), file, QStringLiteral("--upgrade")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Добавлен поиск")), qPrintable(r.out + r.err));
    // A second upgrade must succeed too and say that the search is there already, so the
    // administrator may repeat the command.
    r = tool({QStringLiteral("--sqlite"), file, QStringLiteral("--upgrade")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("уже есть")), qPrintable(r.out + r.err));

    auto connection = DbConnection::open(cs);
    DbCommand command(connection);
    command.setCommandText(QStringLiteral("INSERT INTO Товар (Named, N1) VALUES ('Свеча иридиевая', 'BKR6EIX')"));
    command.execute();
    DbRecordSet rows;
    // The query has no space and is in small letters, while the stored numbers are "BKR 6E-11" and
    // "BKR6EIX". The first is found if the upgrade processed the rows it met, the second if
    // articles inserted later are indexed as well.
    PrepareGoodsSearch(command, QStringLiteral("bkr6e"), 0, QStringLiteral(" ORDER BY 8"));
    command.open(rows);
    QStringList found;
    for (; !rows.eof(); rows.next())
        found << rows.field(0).asString();
    QCOMPARE(found, (QStringList{QStringLiteral("Свеча"), QStringLiteral("Свеча иридиевая")}));
}

// A database made before the sale tokens: it sells without them, --upgrade adds the column on either
// engine, the sales it held keep none, and no two sales may share one.
void TestDatabaseTool::upgradeAddsTheSaleTokens()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    const QString script = schemaScript(Engine(engine));
    // The part before the sale token marker still contains the search, which is why the upgrade
    // below reports the search as present and the tokens as added.
    const QString older = script.left(script.indexOf(schemaPartMarker(SchemaPart::SaleTokens)));
    // Declared outside the branch so that the PostgreSQL database lives until the end of the test;
    // the SQLite branch leaves it null.
    std::unique_ptr<FreshDatabase> server;
    QString cs;
    QStringList target;
    if (Engine(engine) == Engine::Sqlite) {
        const QString file = newFile();
        QFile created(file);
        QVERIFY(created.open(QIODevice::WriteOnly));
        created.close();
        cs = sqliteConnectionString(file);
        target = {QStringLiteral("--sqlite"), file};
        DbConnection::open(cs)->runScript(older);
    } else {
        server = std::make_unique<FreshDatabase>(Engine::PostgreSql);
        cs = server->connectionString();
        target = {QStringLiteral("--postgres"), cs};
        auto connection = DbConnection::open(cs);
        // A fresh database comes with the current schema, so its tables are dropped before the
        // older script makes them again without the token column.
        dropSchema(*connection);
        connection->runScript(older);
    }
    // Sells one piece of article 1 on a connection of its own, opened anew so that it meets the
    // schema as the tool last left it. If SellGoods throws, the commit is not reached and the sale
    // leaves nothing behind.
    const auto sellOne = [&cs](const QString &token) {
        auto connection = DbConnection::open(cs);
        DbCommand command(connection);
        DbRecordSet rows;
        DbTransaction transaction(*connection);
        QVERIFY(SellGoods(command, rows, 1, 1, Money::fromWhole(150), QDate(2024, 5, 6), nullptr, token));
        transaction.commit();
    };
    // Lists the tokens in the order of the sales. A missing token is written as "NULL", which
    // keeps it apart from an empty string.
    const auto tokens = [&cs] {
        auto connection = DbConnection::open(cs);
        DbCommand command(connection);
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT [token] FROM [Уход] ORDER BY ID"));
        command.open(rows);
        QStringList found;
        for (; !rows.eof(); rows.next())
            found << (rows.field(0).isNull() ? QStringLiteral("NULL") : rows.field(0).asString());
        return found;
    };
    {
        auto connection = DbConnection::open(cs);
        DbCommand command(connection);
        // Five pieces cover the three sales that succeed and leave two, so the fourth attempt at
        // the end fails because of its repeated token and not for want of stock.
        command.setCommandText(QStringLiteral("INSERT INTO Товар (ID, Named, Price, [in], [out], remainder) "
                                              "VALUES (1, 'Свеча', 150, 5, 0, 5)"));
        command.execute();
        QVERIFY(!hasSchemaPart(*connection, SchemaPart::SaleTokens));
        // Without the column there is nowhere to store a token, so an empty string is returned,
        // and the sale below is made with that.
        QCOMPARE(NewSaleToken(*connection), QString());
    }
    sellOne(QString());

    Result r = tool(target + QStringList{QStringLiteral("--upgrade")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Добавлены метки продаж")), qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Поиск по номерам деталей в базе уже есть")), qPrintable(r.out + r.err));
    // The repeated upgrade finds both parts in place and still exits with 0.
    r = tool(target + QStringList{QStringLiteral("--upgrade")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Метки продаж в базе уже есть")), qPrintable(r.out + r.err));

    QString token;
    {
        auto connection = DbConnection::open(cs);
        QVERIFY(hasSchemaPart(*connection, SchemaPart::SaleTokens));
        token = NewSaleToken(*connection);
    }
    QCOMPARE(token.size(), 36);
    sellOne(token);
    sellOne(QString());
    // The sale from before the upgrade and the later one without a token both hold NULL: the rule
    // against duplicates must leave missing tokens alone.
    QCOMPARE(tokens(), (QStringList{QStringLiteral("NULL"), token, QStringLiteral("NULL")}));
    // A second sale with the token of the first is refused whole.
    QVERIFY_THROWS_EXCEPTION(DbError, sellOne(token));
    // Still three rows: the refused sale was not recorded.
    QCOMPARE(tokens().size(), 3);
}

void TestDatabaseTool::refusesToOverwriteUnlessForced()
{
    const QString file = newFile();
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // The content is deliberately no database. The tool must refuse because the file exists,
    // whatever is in it, and the text makes any change easy to see.
    existing.write("данные магазина");
    existing.close();

    Result r = tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("уже существует")) && r.err.contains(QStringLiteral("--force")),
             qPrintable(r.err));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(existing.readAll()), QStringLiteral("данные магазина")); // untouched
    existing.close();

    r = tool({QStringLiteral("--sqlite"), file, QStringLiteral("--force")});
    QCOMPARE(r.exitCode, 0);
    {
        auto connection = DbConnection::open(sqliteConnectionString(file));
        // The literal is the number of tables in the schema and has to be changed together with
        // it.
        QCOMPARE(existingTables(*connection).size(), 15);

        // A database a program has open is not deleted under it, WAL and all.
        DbCommand command(sqliteConnectionString(file));
        // This connection stays open while the tool runs. In WAL mode the new row may still be in
        // the -wal file alone, so removing the files now would lose it.
        command.setCommandText(QStringLiteral("INSERT INTO [Страны] (Named) VALUES ('Япония')"));
        command.execute();
        r = tool({QStringLiteral("--sqlite"), file, QStringLiteral("--force")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("открыта другой программой")), qPrintable(r.err));
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
    // Both connections are closed by now. The row read back shows that the refused --force left
    // the database usable and its last write in place.
    SqliteFile after(file, SqliteFile::Mode::ReadOnly);
    QCOMPARE(after.column(QStringLiteral("SELECT named FROM \"страны\"")), QStringList{QStringLiteral("Япония")});
}

// Each row gives the arguments, the expected exit code and a piece of the message. Code 2 marks
// arguments the tool does not accept together or in that form, code 1 a sensible request that
// could not be carried out.
void TestDatabaseTool::saysWhyItFailed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no engine") << QStringList() << 2 << "--sqlite";
    QTest::newRow("both engines") << QStringList{"--sqlite", "a.db", "--postgres", "Server=x"} << 2 << "ровно одно";
    QTest::newRow("folder that does not exist")
        << QStringList{"--sqlite", "/nonexistent/folder/shop.db"} << 1 << "Папка /nonexistent/folder не существует";
    QTest::newRow("data source for a server database")
        << QStringList{"--postgres", "Server=x", "--register-dsn", "A"} << 2 << "только для файла SQLite";
    // The folder is missing here as well, which by itself gives exit code 1 in the row above. Code
    // 2 with the message about the name shows that the name is checked first.
    QTest::newRow("data source name the installer refuses, before any file is made")
        << QStringList{"--sqlite", "/nonexistent/folder/shop.db", "--register-dsn", "Лесная, 5"} << 2
        << "Недопустимое имя источника данных: \"Лесная, 5\"";
    // The connection must fail for this row, so the port is one where no server is expected. The
    // password in the string is the text that the test body looks for in the output.
    QTest::newRow("server that is not there, password kept secret")
        << QStringList{"--postgres", "Server=127.0.0.1;Port=1;Database=shop;UID=clerk;PWD=Секрет1"} << 1
        << "Не удалось подключиться";
    QTest::newRow("check of a file that is not there")
        << QStringList{"--check", "/nonexistent/folder/shop.db"} << 1 << "не найден: проверять нечего";
    // One database comes with the option and another as a plain argument. The tool refuses the
    // pair instead of choosing one of them.
    QTest::newRow("check of two databases")
        << QStringList{"--check", "--sqlite", "a.db", "b.db"} << 2 << "ровно одну базу";
    QTest::newRow("check of no database") << QStringList{"--repair"} << 2 << "ровно одну базу";
    QTest::newRow("check while making a database")
        << QStringList{"--check", "--sqlite", "a.db", "--demo"} << 2 << "не сочетаются с --demo";
    QTest::newRow("confirmation without a repair")
        << QStringList{"--check", "a.db", "--yes"} << 2 << "только с --repair";
    // A plain file name has a meaning for --check and --repair; without either it is reported as
    // an extra argument.
    QTest::newRow("a database named without a check") << QStringList{"a.db"} << 2 << "Лишние аргументы";
}

void TestDatabaseTool::saysWhyItFailed()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    const Result r = tool(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // Checked for every row and in both streams, so a new row that uses the same password is
    // covered without more code.
    QVERIFY(!(r.err + r.out).contains(QStringLiteral("Секрет1")));
}

void TestDatabaseTool::demoCatalogueAgreesWithItself_data()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(Engine::Sqlite);
    QTest::newRow("postgresql") << int(Engine::PostgreSql);
}

// Checks the demo data through plain queries, so it serves a SQLite file, a PostgreSQL database
// and an ODBC data source alike. Most of the queries count the rows that break a rule, and the
// count must be 0.
void TestDatabaseTool::checkDemo(const QString &connectionString)
{
    auto connection = DbConnection::open(connectionString);
    DbCommand command(connection);
    DbRecordSet rows;
    // Returns the first field of the first row as a number and closes the record set, so that the
    // shared command and rows are ready for the next query.
    auto number = [&](const QString &sql) {
        command.setCommandText(sql);
        command.open(rows);
        const int n = rows.field(0).asInteger();
        rows.close();
        return n;
    };
    // A lower bound, so the catalogue may grow without a change here. It also keeps the checks
    // below from passing on an empty table.
    QVERIFY(number(QStringLiteral("SELECT count(*) FROM Товар")) >= 20);
    // The counters agree with the deliveries and sales.
    QCOMPARE(
        number(QStringLiteral("SELECT count(*) FROM Товар WHERE [in] <> (SELECT coalesce(SUM(quantity), 0) FROM "
                              "[Приход] WHERE id_goods = Товар.ID) "
                              "OR [out] <> (SELECT coalesce(SUM(quantity), 0) FROM [Уход] WHERE id_goods = Товар.ID) "
                              "OR remainder <> [in] - [out] OR remainder < 0")),
        0);
    // With no sales at all, counters of 0 would agree trivially and the comparison of out would
    // prove nothing.
    QVERIFY(number(QStringLiteral("SELECT count(*) FROM [Уход]")) > 0);
    // Two levels: roots are their own parents, every other category hangs under a root.
    QVERIFY(number(QStringLiteral("SELECT count(*) FROM [Категории товаров] WHERE ID = PID")) >= 2);
    // Counts the categories that are not roots and whose parent is not a root either. A third
    // level would show up here: if A is a root, B under A is fine, but C under B is counted.
    QCOMPARE(number(QStringLiteral(
                 "SELECT count(*) FROM [Категории товаров] k WHERE ID <> PID AND PID not in (SELECT ID FROM "
                 "[Категории товаров] WHERE ID = PID)")),
             0);
    // Every article in exactly one category, with a producer that has a country.
    QCOMPARE(number(QStringLiteral(
                 "SELECT count(*) FROM Товар WHERE (SELECT count(*) FROM Товар_категория_товара WHERE id_goods "
                 "= Товар.ID) <> 1")),
             0);
    // The inner query joins producers with countries, so a producer whose country does not exist
    // drops out of the list and its articles are counted.
    QCOMPARE(
        number(QStringLiteral("SELECT count(*) FROM Товар WHERE id_producer not in (SELECT [Производители].ID FROM "
                              "[Производители], [Страны] WHERE [Производители].ID_COUNTRY = [Страны].ID)")),
        0);
    // The owner's details are kept in the row with ID 1, and the demo data must fill in at least
    // the name.
    command.setCommandText(QStringLiteral("SELECT * FROM Владелец WHERE ID = 1;"));
    command.open(rows);
    QVERIFY(!rows.eof());
    QVERIFY(!rows.field(QStringLiteral("Named")).asString().isEmpty());
}

void TestDatabaseTool::demoCatalogueAgreesWithItself()
{
    QFETCH(int, engine);
    if (!engineAvailable(Engine(engine)))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    if (Engine(engine) == Engine::Sqlite) {
        const QString file = newFile();
        QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
        checkDemo(sqliteConnectionString(file));
    } else {
        // No such database exists yet, so this run also shows that the tool creates it on the
        // server before filling it.
        const QString name = QStringLiteral("tarvin_demo_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const QString cs = withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), name);
        const Result r = tool({QStringLiteral("--postgres"), cs, QStringLiteral("--demo")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        checkDemo(cs);
        // PostgreSQL does not let a session drop the database it is connected to, hence the
        // maintenance connection. FORCE ends any sessions still open on it.
        DbConnection::open(testServerMaintenance())
            ->runScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(name));
    }
}

void TestDatabaseTool::registersTheDataSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short Cyrillic name") << QStringLiteral("Тарвин демо");
    // 32 characters are 61 bytes in UTF-8: the limit counts characters.
    QTest::newRow("32 characters, Cyrillic") << QStringLiteral("Демонстрационная база Автозапчас");
}

void TestDatabaseTool::registersTheDataSource()
{
    QFETCH(QString, name);
    OdbcSandbox odbc; // the tool inherits the sandbox's ODBCINI and ODBCSYSINI
    if (!odbc.hasSqliteDriver())
        QSKIP("the SQLite ODBC driver is not installed");
    const QString file = newFile();
    const Result r =
        tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo"), QStringLiteral("--register-dsn"), name});
    // One run makes the database and registers it under the name; the checks below then reach the
    // file through that name alone.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(dataSourceDriver(name), QStringLiteral("SQLite3"));
    // The string names neither an engine nor a file. The connection has to work out from the
    // registered data source that this is SQLite.
    auto connection = DbConnection::open(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;DSN=") + name);
    QCOMPARE(int(connection->engine()), int(Engine::Sqlite));
    // The same data is read again through the shorter form of the string, with nothing but the
    // DSN.
    checkDemo(QStringLiteral("DSN=") + name);
}

void TestDatabaseTool::createsAPostgresDatabaseOnTheServer()
{
    if (!engineAvailable(Engine::PostgreSql))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    const QString name = QStringLiteral("tarvin_tool_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // Without a driver in the string: the tool knows it means PostgreSQL.
    ConnectionString cs = ConnectionString::parse(withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), name));
    cs.remove(QStringLiteral("Driver"));
    Result r = tool({QStringLiteral("--postgres"), cs.toString()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The string in TARVIN_TEST_PG has to carry a password for this check to have something to
    // look for.
    QVERIFY(!r.out.contains(cs.value(QStringLiteral("PWD"))));
    // Made with a UTF-8 character type: a search finds "Фильтр" by "ФИЛЬТР".
    {
        auto made = DbConnection::open(withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), name));
        QVERIFY(foldsRussianLetters(made));
        QVERIFY2(characterType(made).contains(QStringLiteral("utf"), Qt::CaseInsensitive),
                 qPrintable(characterType(made)));
    }
    // The database now holds the tables of the first run, so a second run without --force must
    // refuse and name the option that allows it.
    r = tool({QStringLiteral("--postgres"), cs.toString()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
    // With --force the same string is accepted, although the database is already filled.
    r = tool({QStringLiteral("--postgres"), cs.toString(), QStringLiteral("--force")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    DbConnection::open(testServerMaintenance())
        ->runScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(name));
}

// --force permits replacing what a database holds, but it does not change the character type, so
// both rows expect the same refusal.
void TestDatabaseTool::refusesADatabaseThatCannotFoldRussianLetters_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("an empty database") << false;
    QTest::newRow("with --force") << true;
}

void TestDatabaseTool::refusesADatabaseThatCannotFoldRussianLetters()
{
    QFETCH(bool, force);
    if (!engineAvailable(Engine::PostgreSql))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    const QString name = QStringLiteral("tarvin_c_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // Kept open for the whole test: it creates the database here and drops it at the end, from
    // outside that database.
    auto maintenance = DbConnection::open(testServerMaintenance());
    // Made by hand with the character type C, as a server set up with that locale makes every database.
    maintenance->runScript(
        QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;")
            .arg(name));
    const QString cs = withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), name);
    QStringList arguments{QStringLiteral("--postgres"), cs, QStringLiteral("--demo")};
    if (force)
        arguments << QStringLiteral("--force");
    const Result r = tool(arguments);
    QCOMPARE(r.exitCode, 1);
    // The message must name the character type that was found, the one that is needed and the
    // database, so the administrator can tell what to make anew.
    QVERIFY2(r.err.contains(QStringLiteral("типом символов «C»")) && r.err.contains(QStringLiteral("UTF-8")) &&
                 r.err.contains(name),
             qPrintable(r.err));
    {
        auto refused = DbConnection::open(cs);
        // The refusal has to come before the first table is made, otherwise a half-made database
        // would be left behind.
        QCOMPARE(existingTables(*refused), QStringList()); // nothing was made in it
    }
    maintenance->runScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(name));
}

namespace {

// Counts the recorded sales on a connection that is closed again on return. That matters because
// the tool refuses to restore into a database another program holds open.
int salesIn(const QString &file)
{
    auto connection = DbConnection::open(sqliteConnectionString(file));
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM [Уход]"));
    command.open(rows);
    return rows.field(0).asInteger();
}

// Returns the digest as lowercase hex, the form writeChecksum() puts into the file. Comparing
// digests taken before and after a run shows whether a file's bytes changed.
QByteArray sha256Of(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// A checksum beside the file as --backup writes one: what sits beside a copy vouches for its bytes only.
void writeChecksum(const QString &file)
{
    QFile sums(checksumFileOf(file));
    // The line has the layout of the sha256sum program: the digest, two spaces, the file name
    // without its folder, a line break.
    if (sums.open(QIODevice::WriteOnly))
        sums.write(sha256Of(file) + "  " + QFileInfo(file).fileName().toUtf8() + "\n");
}

// The file and whatever begins with its name in its folder.
QStringList filesBeside(const QString &file)
{
    // The trailing star also matches companions such as FILE-wal, FILE-shm or
    // FILE.before-restore-..., so comparing this list shows whether a run left anything beside the
    // file.
    return QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
}

} // namespace

void TestDatabaseTool::backsUpAndRestoresASqliteDatabase()
{
    const QString file = newFile();
    QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
    // Remembered to recognise the restored state later. It must be above 0, or the restored
    // database could not be told from the emptied one.
    const int sales = salesIn(file);
    QVERIFY(sales > 0);

    // Without a destination: the copy of the day in "backups" beside the database.
    Result r = tool({QStringLiteral("--backup"), file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The name is built as the tool is expected to build it: for shop.db on 1 March 2024 it would
    // be backups/shop-2024-03-01.db in the database's own folder.
    const QString daily =
        QFileInfo(file).dir().filePath(QStringLiteral("backups/") + QFileInfo(file).completeBaseName() +
                                       QLatin1Char('-') + Clock::today().toString(Qt::ISODate) + QStringLiteral(".db"));
    QVERIFY2(r.out.contains(QStringLiteral("Копия базы сделана и проверена: ") + daily), qPrintable(r.out));
    QVERIFY(checkSqliteCopy(daily).ok());

    // With a destination given, the copy goes to exactly that file, which must not exist yet.
    const QString copy = newFile();
    r = tool({QStringLiteral("--backup"), file, copy});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(checkSqliteCopy(copy).ok());
    // The two names the wrong way round: the database is not overwritten.
    r = tool({QStringLiteral("--backup"), copy, file});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("уже существует")), qPrintable(r.err));

    {
        // The sales are deleted after the copy was made, so the database and its copy now differ.
        // The scope closes the connection before the tool needs the file for itself.
        auto connection = DbConnection::open(sqliteConnectionString(file));
        DbCommand command(connection);
        command.setCommandText(QStringLiteral("DELETE FROM [Уход]"));
        command.execute();
    }
    QCOMPARE(salesIn(file), 0);
    r = tool({QStringLiteral("--restore"), copy, file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("восстановлена из копии")), qPrintable(r.out));
    QCOMPARE(salesIn(file), sales);
    // The database that was replaced is not thrown away: exactly one file with this prefix must be
    // beside it, and the output must mention it by name.
    const QStringList kept = QFileInfo(file).dir().entryList(
        {QFileInfo(file).fileName() + QStringLiteral(".before-restore-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(r.out.contains(kept.first()));
    // No sales in the file set aside: it is the state from just before the restoration, not
    // another copy of the backup.
    QCOMPARE(salesIn(QFileInfo(file).dir().filePath(kept.first())), 0);
}

// situation is a key that refusesToRestore() turns into a changed copy, an open connection or
// other arguments. Its last branch takes any key it does not know as "demo", so a new situation
// needs a branch of its own.
void TestDatabaseTool::refusesToRestore_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a copy with bytes overwritten") << "damaged" << 1 << "не прошла проверку";
    QTest::newRow("a database another program holds open") << "in use" << 1 << "открыта другой программой";
    QTest::newRow("no file named to restore into") << "no file" << 2 << "--restore КОПИЯ ФАЙЛ";
    QTest::newRow("together with --demo") << "demo" << 2 << "не сочетаются с --demo";
}

void TestDatabaseTool::refusesToRestore()
{
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    const QString file = newFile();
    QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
    const QString copy = newFile();
    QCOMPARE(tool({QStringLiteral("--backup"), file, copy}).exitCode, 0);
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The complete content is kept, so that the comparison at the end covers every byte of the
    // database.
    const QByteArray before = original.readAll();
    original.close();

    // Declared outside the branches so that the connection opened for "in use" lasts until the
    // tool has finished.
    std::shared_ptr<DbConnection> holder;
    QStringList arguments{QStringLiteral("--restore"), copy, file};
    if (situation == QLatin1String("damaged")) {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // 64 bytes in the middle are overwritten and the size stays the same, so the damage can be
        // noticed from the content alone. The end of the block closes the file and with it writes
        // the bytes out before the tool reads them.
        f.seek(f.size() / 2);
        f.write(QByteArray(64, '\xA5'));
    } else if (situation == QLatin1String("in use")) {
        holder = DbConnection::open(sqliteConnectionString(file));
    } else if (situation == QLatin1String("no file")) {
        // Leaves --restore with the copy alone, so the tool does not know which database to
        // replace.
        arguments.removeLast();
    } else {
        arguments << QStringLiteral("--demo");
    }
    const Result r = tool(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // The other connection is closed before the bytes are read, so the comparison sees the file
    // with nobody holding it.
    holder.reset();
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    // A FILE.before-restore-... would match this pattern. A refusal must come before the old
    // database is set aside.
    QVERIFY(
        QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + QStringLiteral(".*")}, QDir::Files).isEmpty());
}

void TestDatabaseTool::refusesToRestoreWhatIsNoCompleteDatabase_data()
{
    QTest::addColumn<QString>("copy");
    QTest::addColumn<bool>("checksumBeside");
    QTest::addColumn<QString>("reason");
    // Each kind of file is tried without and with a matching checksum. A checksum says that the
    // bytes are those that were written, not that they are a database of this program, so the
    // expected reason is the same.
    for (const bool checksum : {false, true}) {
        const char *beside = checksum ? "its checksum beside" : "no checksum";
        QTest::addRow("a file of no bytes, %s", beside) << "zero" << checksum << "нет ни одной таблицы программы";
        QTest::addRow("an empty SQLite database, %s", beside)
            << "empty" << checksum << "нет ни одной таблицы программы";
        QTest::addRow("another program's database, %s", beside)
            << "foreign" << checksum << "нет ни одной таблицы программы";
        QTest::addRow("this program's database without a table, %s", beside)
            << "no table" << checksum << "нет таблицы «корзина»";
        QTest::addRow("this program's database without a column, %s", beside)
            << "no column" << checksum << "в таблице «владелец» нет столбца «phone»";
    }
}

// A sound SQLite file is not yet a database to put in place of the store's: the copy must hold every
// table and column the program's schema makes. A refusal leaves the database and its folder as they were.
void TestDatabaseTool::refusesToRestoreWhatIsNoCompleteDatabase()
{
    QFETCH(QString, copy);
    QFETCH(bool, checksumBeside);
    QFETCH(QString, reason);
    const QString file = newFile();
    QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
    const QString source = newFile();
    if (copy == QLatin1String("zero")) {
        QFile f(source);
        // Opening the file for writing is enough: it is created with no bytes, and closed at the
        // end of the block.
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (copy == QLatin1String("empty")) {
        SqliteFile(source, SqliteFile::Mode::Create).exec(QStringLiteral("PRAGMA user_version = 1"));
    } else if (copy == QLatin1String("foreign")) {
        // A sound database with a table and a row in it, so neither damage nor emptiness explains
        // the refusal, just the lack of the program's tables.
        SqliteFile db(source, SqliteFile::Mode::Create);
        db.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"));
        db.exec(QStringLiteral("INSERT INTO notes (body) VALUES ('купить масло')"));
    } else {
        // Starts from a complete demo database and takes away one table or one column, so the
        // missing part is the sole reason to refuse it.
        QCOMPARE(tool({QStringLiteral("--sqlite"), source, QStringLiteral("--demo")}).exitCode, 0);
        SqliteFile(source, SqliteFile::Mode::ReadWrite)
            .exec(copy == QLatin1String("no table") ? QStringLiteral("DROP TABLE \"корзина\"")
                                                    : QStringLiteral("ALTER TABLE \"владелец\" DROP COLUMN \"phone\""));
    }
    // No -wal file may be left beside the source: the changes made above have to be in the file
    // itself, since the checksum and the digest below cover that file alone.
    QCOMPARE(filesBeside(source), QStringList{QFileInfo(source).fileName()});
    // Written after the last change to the source, so it matches. The refusal then cannot be
    // blamed on the checksum.
    if (checksumBeside)
        writeChecksum(source);
    const QByteArray before = sha256Of(file);
    const QByteArray copied = sha256Of(source);

    const Result r = tool({QStringLiteral("--restore"), source, file});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("не прошла проверку")) && r.err.contains(reason) &&
                 r.err.contains(QStringLiteral("не изменена")),
             qPrintable(r.err));
    // The store's database, its folder and the rejected copy must all be as before: a refusal
    // neither sets a file aside nor touches what it read.
    QCOMPARE(sha256Of(file), before);
    QCOMPARE(filesBeside(file), QStringList{QFileInfo(file).fileName()});
    QCOMPARE(sha256Of(source), copied);
}

// A copy made before the search over all goods or before the sale tokens is one of this program's: it
// is put back, and the tool says how to add what it lacks.
void TestDatabaseTool::restoresACopyOfAnEarlierVersion_data()
{
    // madeBefore is the marker line at which the schema script is cut, and added is what the later
    // --upgrade must report.
    QTest::addColumn<QString>("madeBefore");
    QTest::addColumn<QString>("added");
    QTest::newRow("the search") << "\n-- search:\n"
                                << "Добавлен поиск";
    QTest::newRow("the sale tokens") << "\n-- sale tokens:\n"
                                     << "Добавлены метки продаж";
}

void TestDatabaseTool::restoresACopyOfAnEarlierVersion()
{
    QFETCH(QString, madeBefore);
    QFETCH(QString, added);
    const QString file = newFile();
    QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
    const QString copy = newFile();
    {
        SqliteFile db(copy, SqliteFile::Mode::Create);
        const QString script = schemaScript(Engine::Sqlite);
        // Cutting at the search marker also removes the sale tokens that follow it; cutting at the
        // token marker leaves the search in. The result is a copy that lacks just the newer parts.
        db.runScript(script.left(script.indexOf(madeBefore)));
        db.exec(QStringLiteral("INSERT INTO \"товар\" (\"named\", \"n1\") VALUES ('Свеча', 'BKR 6E-11')"));
    }
    Result r = tool({QStringLiteral("--restore"), copy, file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The hint must contain the very arguments for this file, so the administrator can type them
    // as they are shown.
    QVERIFY2(r.out.contains(QStringLiteral("--sqlite ") + file + QStringLiteral(" --upgrade")), qPrintable(r.out));
    // Follows the hint. The part reported as added shows that the restored file really is the
    // older copy: the demo database it replaced had the complete schema.
    r = tool({QStringLiteral("--sqlite"), file, QStringLiteral("--upgrade")});
    QVERIFY2(r.out.contains(added), qPrintable(r.out + r.err));
}

// The three ways to name the same copy. A file opened through a connection string has to be left
// as untouched as one given by its path.
void TestDatabaseTool::checkLeavesAVerifiedCopyAsItWas_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("FILE") << "file";
    QTest::newRow("--sqlite FILE") << "option";
    QTest::newRow("connection string") << "string";
}

// A check reads a copy without changing a byte of it, so the copy still passes its checksum.
void TestDatabaseTool::checkLeavesAVerifiedCopyAsItWas()
{
    QFETCH(QString, form);
    const QString file = newFile();
    QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
    const QString copy = newFile();
    QCOMPARE(tool({QStringLiteral("--backup"), file, copy}).exitCode, 0);
    // Digest and file list are taken right after the backup, before anything else opens the copy,
    // so they describe it as the tool delivered it.
    const QByteArray made = sha256Of(copy);
    const QStringList beside = filesBeside(copy);

    const QStringList database = form == QLatin1String("option") ? QStringList{QStringLiteral("--sqlite"), copy}
                                 : form == QLatin1String("file") ? QStringList{copy}
                                                                 : QStringList{sqliteConnectionString(copy)};
    Result r = tool(QStringList{QStringLiteral("--check")} + database);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sha256Of(copy), made);
    // Opening a database the usual way could leave -wal or -shm files beside it; after a check the
    // list must be what it was.
    QCOMPARE(filesBeside(copy), beside);
    QVERIFY(checkSqliteCopy(copy).ok());

    // Restoring is the last proof: after having been checked, the copy must still be accepted.
    r = tool({QStringLiteral("--restore"), copy, file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

// An existing file named for a copy is refused before anything runs (a pg_dump on the PATH that
// leaves a mark shows it never started), and stays as it was.
void TestDatabaseTool::refusesToBackUpOverAnExistingFile()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    const QString existing = newFile();
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("копия прошлой недели");
    }
    const QByteArray before = sha256Of(existing);
    const QString programs = testEnvironment().path(QUuid::createUuid().toString(QUuid::Id128));
    QVERIFY(QDir().mkpath(programs));
    const QString mark = programs + QStringLiteral("/pg_dump-ran");
    {
        QFile fake(programs + QStringLiteral("/pg_dump"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // A shell script that creates the mark file and then fails. If the tool started it at all,
        // the mark would exist, whatever the tool made of the exit code.
        fake.write("#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\nexit 1\n");
        fake.close();
        // Without the right to execute, the script would be passed over in the search along the
        // PATH, and the missing mark would prove nothing.
        QVERIFY(fake.setPermissions(fake.permissions() | QFile::ExeOwner));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder goes in front, so the script is found before a pg_dump installed on the machine.
    env.insert(QStringLiteral("PATH"), programs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));

    QStringList arguments;
    if (Engine(engine) == Engine::Sqlite) {
        const QString file = newFile();
        QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
        arguments = {QStringLiteral("--backup"), file, existing};
    } else {
        // The shared test database can be named here, because the tool has to refuse before it
        // reads anything from it.
        arguments = {QStringLiteral("--postgres"), qEnvironmentVariable("TARVIN_TEST_PG"), QStringLiteral("--backup"),
                     existing};
    }
    const Result r = tool(arguments, env);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Файл ") + existing +
                            QStringLiteral(" уже существует: укажите для копии новый файл")),
             qPrintable(r.err));
    // Unchanged content and no companion files: the refused backup neither wrote into the existing
    // file nor put a checksum beside it.
    QCOMPARE(sha256Of(existing), before);
    QCOMPARE(filesBeside(existing), QStringList{QFileInfo(existing).fileName()});
    QVERIFY(!QFile::exists(mark));
}

// source says where the password is put; the test body sets up exactly that place. The last two
// rows cover a string that has its own password and a run with no password at all.
void TestDatabaseTool::dumpsWithThePasswordLibpqFinds_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("PGPASSWORD") << "PGPASSWORD" << 0;
    QTest::newRow("a passfile named by PGPASSFILE") << "PGPASSFILE" << 0;
    QTest::newRow("~/.pgpass") << "HOME" << 0;
    QTest::newRow("the string's password over a wrong PGPASSWORD") << "string" << 0;
    // This row expects a failure, so the server in TARVIN_TEST_PG has to ask for a password.
    QTest::newRow("no password anywhere") << "none" << 1;
}

// A connection string without PWD: pg_dump finds the password where libpq looks, as --check does.
void TestDatabaseTool::dumpsWithThePasswordLibpqFinds()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    if (!engineAvailable(Engine::PostgreSql))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    if (QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty())
        QSKIP("pg_dump is not installed here");
    const ConnectionString server = ConnectionString::parse(qEnvironmentVariable("TARVIN_TEST_PG"));
    const QString password = server.value(QStringLiteral("PWD"));
    ConnectionString cs = server;
    // The string handed to the tool lacks its password unless the row is "string", which puts the
    // complete one back further down.
    cs.remove(QStringLiteral("PWD"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = testEnvironment().path(QUuid::createUuid().toString(QUuid::Id128));
    QVERIFY(QDir().mkpath(home));
    // The home folder is replaced and both variables are removed in every row. Otherwise a
    // ~/.pgpass or PGPASSWORD of whoever runs the tests could supply the password, and the row
    // would pass for the wrong reason.
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("PGPASSWORD"));
    env.remove(QStringLiteral("PGPASSFILE"));
    // Writes one line in the order libpq expects: host, port, database, user, password. The first
    // four must match the connection, or libpq passes over the line, so they are taken from the
    // same string.
    const auto writePassfile = [&](const QString &path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                    .arg(server.value(QStringLiteral("Server")), server.value(QStringLiteral("Port")),
                         server.value(QStringLiteral("Database")), server.value(QStringLiteral("UID")), password)
                    .toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)); // libpq reads no other
    };
    if (source == QLatin1String("PGPASSWORD")) {
        env.insert(QStringLiteral("PGPASSWORD"), password);
    } else if (source == QLatin1String("PGPASSFILE")) {
        // The file has another name than .pgpass, so it can be found through PGPASSFILE alone.
        const QString passfile = home + QStringLiteral("/shop.pgpass");
        writePassfile(passfile);
        env.insert(QStringLiteral("PGPASSFILE"), passfile);
    } else if (source == QLatin1String("HOME")) {
        writePassfile(home + QStringLiteral("/.pgpass"));
    } else if (source == QLatin1String("string")) {
        // The string has the right password and the environment a wrong one. The dump succeeds
        // just when the string takes precedence.
        cs = server;
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("Неверный7"));
    }
    const QString dump = newFile();
    const Result r = tool({QStringLiteral("--postgres"), cs.toString(), QStringLiteral("--backup"), dump}, env);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
    QVERIFY(!(r.out + r.err).contains(password));
    if (exitCode == 0) {
        QFile f(dump);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The custom format of pg_dump begins with these five bytes, so the file is a real dump
        // and not an error text or a plain script.
        QCOMPARE(f.read(5), QByteArray("PGDMP"));
    } else {
        QVERIFY2(r.err.contains(QStringLiteral("pg_dump не сделал копию")), qPrintable(r.err));
        // A failed dump must not leave a file that could be mistaken for a copy.
        QVERIFY(!QFile::exists(dump));
    }
}

void TestDatabaseTool::dumpsAPostgresDatabaseWithPgDump()
{
    if (!engineAvailable(Engine::PostgreSql))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    // pg_dump is a program apart from the server, so a machine can have TARVIN_TEST_PG set and
    // still lack it.
    if (QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty())
        QSKIP("pg_dump is not installed here");
    const QString server = qEnvironmentVariable("TARVIN_TEST_PG");
    const QString password = ConnectionString::parse(server).value(QStringLiteral("PWD"));
    const QString dump = newFile();
    Result r = tool({QStringLiteral("--postgres"), server, QStringLiteral("--backup"), dump});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QFile f(dump);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("PGDMP")); // the custom format
    QVERIFY(!(r.out + r.err).contains(password));

    // A refused password is told without the password.
    ConnectionString wrong = ConnectionString::parse(server);
    // The rest of the string stays the same, so the password is the one thing the server can
    // object to.
    wrong.set(QStringLiteral("PWD"), QStringLiteral("Неверный7"));
    r = tool({QStringLiteral("--postgres"), wrong.toString(), QStringLiteral("--backup"), newFile()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("pg_dump не сделал копию")), qPrintable(r.err));
    QVERIFY(!(r.out + r.err).contains(QStringLiteral("Неверный7")));
}

void TestDatabaseTool::saysWhenPgDumpIsMissing()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder holds no programs, so pg_dump cannot be found even on a machine that has it. The
    // expected message is about the program and not about the connection.
    env.insert(QStringLiteral("PATH"), testEnvironment().path(QStringLiteral("no-programs-here")));
    const QString dump = newFile();
    const Result r =
        tool({QStringLiteral("--postgres"), QStringLiteral("Server=127.0.0.1;Database=shop;UID=a;PWD=Секрет1"),
              QStringLiteral("--backup"), dump},
             env);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("pg_dump не установлена")), qPrintable(r.err));
    QVERIFY(!(r.out + r.err).contains(QStringLiteral("Секрет1")));
    QVERIFY(!QFile::exists(dump));
}

// A SQLite database can be named in three ways and a PostgreSQL one in two, since a server
// database has no file to give.
void TestDatabaseTool::checksAndRepairsTheStockCounters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("form"); // how the database is named: the option or the one argument
    QTest::newRow("sqlite, --sqlite FILE") << int(Engine::Sqlite) << "option";
    QTest::newRow("sqlite, FILE") << int(Engine::Sqlite) << "file";
    QTest::newRow("sqlite, connection string") << int(Engine::Sqlite) << "string";
    QTest::newRow("postgresql, --postgres STRING") << int(Engine::PostgreSql) << "option";
    QTest::newRow("postgresql, connection string") << int(Engine::PostgreSql) << "string";
}

// The demo database with one article's out changed by hand: --check names that article alone and
// exits 1; --repair without a terminal changes nothing until --yes; then it mends that article and
// nothing else.
void TestDatabaseTool::checksAndRepairsTheStockCounters()
{
    QFETCH(int, engine);
    QFETCH(QString, form);
    if (!engineAvailable(Engine(engine)))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
    QString cs;
    QStringList database;
    QString pgName;
    if (Engine(engine) == Engine::Sqlite) {
        const QString file = newFile();
        QCOMPARE(tool({QStringLiteral("--sqlite"), file, QStringLiteral("--demo")}).exitCode, 0);
        cs = sqliteConnectionString(file);
        // The plain connection string is spelled out with its driver, so this form depends on how
        // the tool reads a string and not on how a helper builds one.
        database = form == QLatin1String("option") ? QStringList{QStringLiteral("--sqlite"), file}
                   : form == QLatin1String("file") ? QStringList{file}
                                                   : QStringList{QStringLiteral("Driver=SQLite3;Database=") + file};
    } else {
        pgName = QStringLiteral("tarvin_check_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        cs = withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), pgName);
        const Result made = tool({QStringLiteral("--postgres"), cs, QStringLiteral("--demo")});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        database = form == QLatin1String("option") ? QStringList{QStringLiteral("--postgres"), cs} : QStringList{cs};
    }
    // Gives one line of text per article with its three counters, in the order of the ids.
    // Comparing two such lists shows a change to any article, not just to the one that was
    // altered.
    const auto dump = [&cs] {
        auto connection = DbConnection::open(cs);
        DbCommand command(connection);
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT ID, [in], [out], remainder FROM Товар ORDER BY ID"));
        QStringList lines;
        for (command.open(rows); !rows.eof(); rows.next())
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(rows.field(0).asString(), rows.field(1).asString(), rows.field(2).asString(),
                              rows.field(3).asString());
        return lines;
    };
    // Taken while everything agrees; the repair has to bring back exactly this.
    const QStringList agreed = dump();
    Result r = tool(QStringList{QStringLiteral("--check")} + database);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("сходятся")), qPrintable(r.out));

    {
        auto connection = DbConnection::open(cs);
        DbCommand command(connection);
        // Only out is changed. For an article with in 10, out 3 and remainder 7 it would become 5,
        // which fits neither its sales nor in - out = 7, so the check has a mismatch to report.
        command.setCommandText(QStringLiteral("UPDATE Товар SET [out] = [out] + 2 WHERE ID = 7"));
        // Exactly one row must change; the demo catalogue therefore has to keep an article with ID
        // 7.
        QCOMPARE(command.execute(), 1);
    }
    const QStringList broken = dump();
    r = tool(QStringList{QStringLiteral("--check")} + database);
    QCOMPARE(r.exitCode, 1);
    // The report has a line with "(ID " for an article that disagrees. One such line means that
    // the sound articles are not mentioned.
    const QStringList named = r.out.split(u'\n').filter(QStringLiteral("(ID "));
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().contains(QStringLiteral("(ID 7): расход ")), qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("PWD")));

    // The tool runs as a child process without a terminal and cannot ask for confirmation. It has
    // to stop and point to --yes instead of repairing unasked.
    r = tool(QStringList{QStringLiteral("--repair")} + database);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("--yes")), qPrintable(r.err));
    QCOMPARE(dump(), broken);

    r = tool(QStringList{QStringLiteral("--repair"), QStringLiteral("--yes")} + database);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Исправлены счётчики товаров: 1")), qPrintable(r.out));
    // No progress line into a log: standard error is no terminal here.
    QVERIFY2(!r.err.contains(u'\r'), qPrintable(r.err));
    // Equal to the first list: the altered counter has its old value again and the other articles
    // were not touched.
    QCOMPARE(dump(), agreed);
    // A last check through the tool must agree too, so what --repair writes is what --check
    // expects.
    QCOMPARE(tool(QStringList{QStringLiteral("--check")} + database).exitCode, 0);

    // pgName is filled in the PostgreSQL branch alone, so there is nothing to drop after a SQLite
    // row.
    if (!pgName.isEmpty())
        DbConnection::open(testServerMaintenance())
            ->runScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(pgName));
}

QTEST_GUILESS_MAIN(TestDatabaseTool)
#include "tst_database_tool.moc"
