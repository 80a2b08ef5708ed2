/*
 * Opens connections from data sources and hand-written connection strings, then checks their
 * failures, sharing and transactions. initTestCase() registers ODBC data sources that point at
 * databases kept for the whole run and marks each database with its engine's name, so a test can
 * tell which one it reached. Tests that write create their own FreshDatabase instead. Whether
 * something was committed is judged through a second connection from DbConnection::open(), because
 * a connection sees its own uncommitted changes.
 */
#include "core/session_state.h"
#include "data/connection/connection_string.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/schema/schema.h"
#include "odbc_sandbox.h"
#include "test_databases.h"
#include "test_env.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Opening the session connection from every form of connection string, the failures and what they
// say, one connection per session, transactions, and what SQLite is told at opening.
class TestDbConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void opensEveryFormOfConnectionString_data();
    void opensEveryFormOfConnectionString();
    void otherDataSourceGoesThroughQtOdbcWithTheBareName();
    void failsWithTheReason_data();
    void failsWithTheReason();
    void masksSecrets_data();
    void masksSecrets();
    void parsesBracedValues();

    void oneConnectionPerSession_data() { enginesData(); }
    void oneConnectionPerSession();
    void transactionCoversEveryCommandOfTheSession_data() { enginesData(); }
    void transactionCoversEveryCommandOfTheSession();
    void transactionCommitsWhenAsked_data() { enginesData(); }
    void transactionCommitsWhenAsked();
    void transactionsDoNotNest_data() { enginesData(); }
    void transactionsDoNotNest();
    void failedStatementCarriesTheDriverText_data() { enginesData(); }
    void failedStatementCarriesTheDriverText();
    void failingStatementInsideATransactionFailsAlone_data();
    void failingStatementInsideATransactionFailsAlone();
    void commitOfATransactionTheDatabaseEndedFails_data() { enginesData(); }
    void commitOfATransactionTheDatabaseEndedFails();

    void sqliteIsSharedAndDurable();
    void secondProgramReadsWhileASaleIsOpen();

private:
    void enginesData();
    // These live from initTestCase() to cleanupTestCase(), because the data slots build connection
    // strings from them. m_postgres stays null when PostgreSQL is not available, so it has to be
    // tested before use.
    std::unique_ptr<OdbcSandbox> m_odbc;
    std::unique_ptr<FreshDatabase> m_sqlite;
    std::unique_ptr<FreshDatabase> m_postgres;
};

// Sets up in order of dependence: the environment, the ODBC sandbox, the databases, and then the
// data sources, which need the file path and server details taken from the databases' connection
// strings.
void TestDbConnection::initTestCase()
{
    testEnvironment();
    m_odbc = std::make_unique<OdbcSandbox>();
    m_sqlite = std::make_unique<FreshDatabase>(Engine::Sqlite);
    const QString file = ConnectionString::parse(m_sqlite->connectionString()).value(QStringLiteral("Database"));
    m_odbc->addDataSource(QStringLiteral("Магазин"), QStringLiteral("SQLite3"), {{QStringLiteral("Database"), file}});
    m_odbc->addDataSource(QStringLiteral("Other"), OdbcSandbox::otherDriverName(),
                          {{QStringLiteral("Database"), file}});
    // Registered without a Database attribute on purpose, to supply the "data source without a
    // file" failure.
    m_odbc->addDataSource(QStringLiteral("Без файла"), QStringLiteral("SQLite3"), {});
    if (engineAvailable(Engine::PostgreSql)) {
        m_postgres = std::make_unique<FreshDatabase>(Engine::PostgreSql);
        const ConnectionString pg = ConnectionString::parse(m_postgres->connectionString());
        // The attribute names the PostgreSQL ODBC driver writes into a data source.
        m_odbc->addDataSource(QStringLiteral("Склад"), QStringLiteral("PostgreSQL Unicode"),
                              {{QStringLiteral("Servername"), pg.value(QStringLiteral("Server"))},
                               {QStringLiteral("Port"), pg.value(QStringLiteral("Port"))},
                               {QStringLiteral("Database"), pg.value(QStringLiteral("Database"))},
                               {QStringLiteral("Username"), pg.value(QStringLiteral("UID"))},
                               {QStringLiteral("Password"), pg.value(QStringLiteral("PWD"))}});
    }
    // Stores the engine's name as the owner. The opening tests read it back, so a string that led
    // to the wrong database would show up as a wrong name and not merely as some row.
    for (FreshDatabase *db : {m_sqlite.get(), m_postgres.get()}) {
        if (!db)
            continue;
        DbCommand command(db->connectionString());
        command.setCommandText(QStringLiteral("INSERT INTO Владелец (ID, Named, Phone) VALUES (1, ?, '')"));
        command.addParameter(engineName(db->engine()));
        command.execute();
    }
}

// Releases in the reverse order of creation. The databases go first, while the sandbox whose data
// sources point at them still exists.
void TestDbConnection::cleanupTestCase()
{
    m_postgres.reset();
    m_sqlite.reset();
    m_odbc.reset();
}

void TestDbConnection::enginesData()
{
    addEngineColumnRows();
}

// Qt Test runs this after initTestCase(), so the file path can be taken from the live database.
// The PostgreSQL rows are added only if that database was created, and the test itself therefore
// needs no skip.
void TestDbConnection::opensEveryFormOfConnectionString_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("owner");
    const QString file = ConnectionString::parse(m_sqlite->connectionString()).value(QStringLiteral("Database"));
    QTest::newRow("data source") << "DSN=Магазин" << int(Engine::Sqlite) << "sqlite";
    QTest::newRow("data source through the provider")
        << "Provider=MSDASQL.1;Persist Security Info=False;DSN=Магазин" << int(Engine::Sqlite) << "sqlite";
    QTest::newRow("data source, keys in other case") << "dsn=Магазин" << int(Engine::Sqlite) << "sqlite";
    QTest::newRow("typed by hand") << "Driver=SQLite3;Database=" + file << int(Engine::Sqlite) << "sqlite";
    // Differs from the row above in two ways that must not matter: keys in capitals and values in
    // braces.
    QTest::newRow("typed by hand, braced driver")
        << "DRIVER={SQLite3};DATABASE={" + file + "}" << int(Engine::Sqlite) << "sqlite";
    if (m_postgres) {
        QTest::newRow("postgresql data source") << "DSN=Склад" << int(Engine::PostgreSql) << "postgresql";
        QTest::newRow("postgresql through the provider")
            << "Provider=MSDASQL.1;Persist Security Info=False;DSN=Склад" << int(Engine::PostgreSql) << "postgresql";
        QTest::newRow("postgresql typed by hand")
            << m_postgres->connectionString() << int(Engine::PostgreSql) << "postgresql";
    }
}

// Checks the engine that was chosen and then the owner row. The engine alone would not show that
// the right file or server was opened.
void TestDbConnection::opensEveryFormOfConnectionString()
{
    QFETCH(QString, connectionString);
    QFETCH(int, engine);
    QFETCH(QString, owner);
    auto connection = DbConnection::open(connectionString);
    QCOMPARE(int(connection->engine()), engine);
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT * FROM Владелец WHERE ID = 1;"));
    command.open(rows);
    QVERIFY(!rows.eof());
    QCOMPARE(rows.field(QStringLiteral("NAMED")).asString(), owner);
}

// First checks the resolved string without opening anything, then opens the source and queries it.
// The file behind it is the SQLite one, but it is reached through ODBC, so the engine must be
// reported as Odbc.
void TestDbConnection::otherDataSourceGoesThroughQtOdbcWithTheBareName()
{
    if (!m_odbc->hasSqliteDriver())
        QSKIP("the SQLite ODBC driver is not installed");
    // Of the four keys, Provider and Persist Security Info are dropped, DSN shrinks to its bare
    // name, and UID is kept because the driver needs it.
    const ConnectionTarget target =
        resolveConnectionString(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;DSN=Other;UID=u"));
    QCOMPARE(int(target.engine), int(Engine::Odbc));
    QCOMPARE(target.odbcString, QStringLiteral("Other;UID=u")); // Qt's driver writes "DSN=" in front itself

    auto connection = DbConnection::open(QStringLiteral("DSN=Other"));
    QCOMPARE(int(connection->engine()), int(Engine::Odbc));
    DbCommand command(connection);
    DbRecordSet rows;
    // Another engine gets the statement as it stands.
    command.setCommandText(QStringLiteral("SELECT named FROM [владелец] WHERE id = 1"));
    command.open(rows);
    QVERIFY(!rows.eof());
    QCOMPARE(rows.field(0).asString(), QStringLiteral("sqlite"));
}

// Pairs connection strings with a fragment of the expected message. A "|" in the fragment
// separates alternatives, used where the server's language decides the wording.
void TestDbConnection::failsWithTheReason_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("reason");
    const QString dir = testEnvironment().path(QString());
    // A file that exists but holds plain text. It gets past the check for a missing file, so the
    // refusal has to come from SQLite when it reads the header.
    QFile text(testEnvironment().path(QStringLiteral("notes.txt")));
    text.open(QIODevice::WriteOnly);
    text.write("это не база данных, а просто текст, которого хватает на заголовок файла SQLite и больше");
    text.close();
    QTest::newRow("empty") << ""
                           << "Не задана строка подключения";
    QTest::newRow("no data source and no driver") << "Persist Security Info=False"
                                                  << "ни источника данных";
    QTest::newRow("unknown data source") << "DSN=Нет такого"
                                         << "\"Нет такого\" не найден";
    QTest::newRow("data source without a file") << "DSN=Без файла"
                                                << "не указан файл";
    QTest::newRow("missing file") << "Driver=SQLite3;Database=/nonexistent/shop.db"
                                  << "Файл базы данных не найден: /nonexistent/shop.db";
    QTest::newRow("folder instead of a file") << "Driver=SQLite3;Database=" + dir << "Это не файл";
    QTest::newRow("file that is no database") << "Driver=SQLite3;Database=" + text.fileName() << "not a database";
    // Carries a password only so that the test can check that the error text does not repeat it.
    QTest::newRow("driver that does not exist") << "Driver=Нет драйвера;Server=x;PWD=Секрет1"
                                                << "Не удалось подключиться";
    if (m_postgres) {
        ConnectionString wrong = ConnectionString::parse(m_postgres->connectionString());
        wrong.set(QStringLiteral("PWD"), QStringLiteral("Секрет1"));
        QTest::newRow("server refuses the password")
            << wrong.toString() << "password authentication failed|проверку подлинности";
        // Copied from the string with the wrong password, so this failure is also checked for a
        // leaked password.
        ConnectionString nowhere = wrong;
        nowhere.set(QStringLiteral("Port"), QStringLiteral("1"));
        QTest::newRow("no server on that port") << nowhere.toString() << "Connection refused|отказано";
        ConnectionString noDatabase = ConnectionString::parse(m_postgres->connectionString());
        noDatabase.set(QStringLiteral("Database"), QStringLiteral("нет_такой_базы"));
        QTest::newRow("no such database") << noDatabase.toString() << "нет_такой_базы";
    }
}

// Demands three things of a failed open: a DbError with the expected reason, no password in its
// text, and no connection left registered with Qt.
void TestDbConnection::failsWithTheReason()
{
    QFETCH(QString, connectionString);
    // Used as a regular expression after escaping, with only the "|" restored. A path such as
    // /nonexistent/shop.db therefore matches literally, while "Connection refused|отказано"
    // accepts either half.
    QFETCH(QString, reason);
    // QSqlDatabase keeps its connections in a global list by name. Taking the list before the
    // attempt lets the last line find an entry that a failed open did not remove.
    const QStringList before = QSqlDatabase::connectionNames();
    try {
        DbConnection::open(connectionString);
        QFAIL("the connection opened");
    } catch (const DbError &e) {
        // The server may answer in Russian or English, as its messages are installed.
        QVERIFY2(e.message().contains(QRegularExpression(
                     QRegularExpression::escape(reason).replace(QStringLiteral("\\|"), QStringLiteral("|")))),
                 qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("Секрет1")), qPrintable(e.message()));
    }
    QCOMPARE(QSqlDatabase::connectionNames(), before); // nothing left half open
}

// Covers the ways a password can be written. The rest of the string must survive, since it is what
// helps to find a wrong server or user.
void TestDbConnection::masksSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("odbc key") << "Server=a;UID=b;PWD=s3cr3t;Port=1"
                              << "Server=a;UID=b;PWD=***;Port=1";
    QTest::newRow("lower case at the end") << "uid=b;pwd=s3cr3t"
                                           << "uid=b;pwd=***";
    // The semicolon inside the braces belongs to the password. Masking that stopped there would
    // leave "b}" readable.
    QTest::newRow("braced value with a semicolon") << "PWD={a;b};UID=c"
                                                   << "PWD=***;UID=c";
    // libpq separates its pairs with spaces, not semicolons, so the mask has to end before user=y.
    QTest::newRow("libpq style") << "host=x password=s3cr3t user=y"
                                 << "host=x password=***user=y";
    QTest::newRow("nothing secret") << "Driver=SQLite3;Database=/tmp/a.db"
                                    << "Driver=SQLite3;Database=/tmp/a.db";
}

void TestDbConnection::masksSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    // Spaces are removed from both sides, so the test does not fix whether the space after a
    // masked value is kept. The check below it looks for the secret separately.
    QCOMPARE(maskSecrets(text).remove(u' '), QString(masked).remove(u' '));
    QVERIFY(!maskSecrets(text).contains(QStringLiteral("s3cr3t")));
}

// A value in braces may contain semicolons, and a closing brace inside it is written twice, so
// {x}}y} reads as x}y. Keys are looked up in another case than they were written in.
void TestDbConnection::parsesBracedValues()
{
    const ConnectionString cs =
        ConnectionString::parse(QStringLiteral("Driver={SQLite3};Database={/a b/c;d.db};PWD={x}}y}"));
    QCOMPARE(cs.value(QStringLiteral("DATABASE")), QStringLiteral("/a b/c;d.db"));
    QCOMPARE(cs.value(QStringLiteral("pwd")), QStringLiteral("x}y"));
    // A round trip: toString() has to put the braces back, otherwise the path would be cut at its
    // semicolon when parsed again.
    QCOMPARE(ConnectionString::parse(cs.toString()).value(QStringLiteral("Database")), QStringLiteral("/a b/c;d.db"));
}

// Gives the connection string to one command through the constructor and to another through
// setConnectionString(). Both must end up on the session's connection, because a transaction
// covers only statements that run on the same one.
void TestDbConnection::oneConnectionPerSession()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    SessionState.ConnectionString = db.connectionString();
    SessionState.CurrentConnection = sessionConnection(SessionState.ConnectionString);
    DbCommand goodsList(SessionState.ConnectionString);
    DbCommand saleDialog;
    saleDialog.setConnectionString(SessionState.ConnectionString);
    // Compares addresses, since two separate connections to the same database would still behave
    // alike for simple reads.
    QCOMPARE(&goodsList.connection(), SessionState.CurrentConnection.get());
    QCOMPARE(&saleDialog.connection(), SessionState.CurrentConnection.get());
    QCOMPARE(sessionConnection(SessionState.ConnectionString), SessionState.CurrentConnection);
    // Gives up the session's hold on the connection before the FreshDatabase goes out of scope.
    // SessionState is global, so otherwise the connection would outlive its database and be seen
    // by the next test.
    SessionState.CurrentConnection.reset();
}

// Plays a sale in which one window writes, another reads the uncommitted row, and a later
// statement fails. The whole sale must be gone afterwards, although two different commands took
// part.
void TestDbConnection::transactionCoversEveryCommandOfTheSession()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    SessionState.CurrentConnection = sessionConnection(db.connectionString());
    DbCommand window(db.connectionString());
    DbCommand other(db.connectionString());
    try {
        // Commit is never called on this object. When the failing statement throws, the object is
        // destroyed on the way to the handler, and that has to end the transaction and undo the
        // insert.
        DbTransaction sale(*SessionState.CurrentConnection);
        window.setCommandText(QStringLiteral(
            "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 2, 10.00, #2024-03-01#)"));
        window.execute();
        // A refreshing window reads what the sale wrote before it is committed.
        DbRecordSet rows;
        other.setCommandText(QStringLiteral("SELECT count(*) FROM [Уход]"));
        other.open(rows);
        QCOMPARE(rows.field(0).asInteger(), 1);
        rows.close();
        // The column in the condition does not exist, so the statement fails on both engines
        // whatever rows the table holds.
        other.setCommandText(QStringLiteral("UPDATE [Товар] SET [out] = [out] + 2 WHERE ID=1 AND no_such_column = 1"));
        other.execute(); // fails: the sale must vanish whole
        QFAIL("the broken statement ran");
    } catch (const DbError &) {
    }
    QVERIFY(!SessionState.CurrentConnection->inTransaction());
    DbRecordSet rows;
    other.setCommandText(QStringLiteral("SELECT count(*) FROM [Уход]"));
    other.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0);
    SessionState.CurrentConnection.reset();
}

// The counterpart of the sale that vanishes: after commit() the end of the inner block must not
// undo anything.
void TestDbConnection::transactionCommitsWhenAsked()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    {
        DbTransaction t(command.connection());
        command.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"));
        command.execute();
        t.commit();
    }
    // Read through a second, independent connection: it reached the database.
    auto second = DbConnection::open(db.connectionString());
    // This reader uses its own connection. Reading through the writing command would prove
    // nothing, since a connection sees its own changes whether or not they are committed.
    DbCommand reader(second);
    DbRecordSet rows;
    reader.setCommandText(QStringLiteral("SELECT num FROM [Корзина] WHERE id_goods = 1"));
    reader.open(rows);
    QVERIFY(!rows.eof());
}

// A second begin on the same connection is refused and must leave the first transaction running,
// as the successful commit after it shows. Once that is done, another commit is an error as well,
// because there is nothing to commit.
void TestDbConnection::transactionsDoNotNest()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbConnection &c = db.connection();
    DbTransaction outer(c);
    QVERIFY_THROWS_EXCEPTION(DbError, c.beginTransaction());
    QVERIFY(c.inTransaction());
    outer.commit();
    QVERIFY(!c.inTransaction());
    QVERIFY_THROWS_EXCEPTION(DbError, c.commit());
}

// Causes a failure on purpose and checks both parts of the message: the fixed opening and the
// driver's own text, which names the missing table.
void TestDbConnection::failedStatementCarriesTheDriverText()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    command.setCommandText(QStringLiteral("SELECT nothing FROM [Нет таблицы]"));
    try {
        DbRecordSet rows;
        command.open(rows);
        QFAIL("the statement ran");
    } catch (const DbError &e) {
        // The statement says [Нет таблицы], but the message is searched for small letters, because
        // the name arrives at the engine in lower case.
        QVERIFY2(e.message().contains(QStringLiteral("нет таблицы")), qPrintable(e.message()));
        QVERIFY(e.message().startsWith(QStringLiteral("Ошибка базы данных")));
    }
}

// Different kinds of failure: a missing table, a duplicate, a missing column and a value of the
// wrong type. hasRows says whether the statement goes through open() or execute(), and an invalid
// QVariant means that nothing is bound.
void TestDbConnection::failingStatementInsideATransactionFailsAlone_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("parameter");
    QTest::addColumn<bool>("hasRows");
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s: read of a table that does not exist", n.constData())
            << int(e) << "SELECT nothing FROM [Нет таблицы]" << QVariant() << true;
        // Fails only because the test puts article 7 on the list beforehand. Without that row this
        // insert would be the first one and would succeed.
        QTest::addRow("%s: second put of an article on the price-tag list", n.constData())
            << int(e) << "INSERT INTO [Список печати ценников] (id_goods) VALUES (7)" << QVariant() << false;
        QTest::addRow("%s: update of a column that does not exist", n.constData())
            << int(e) << "UPDATE [Товар] SET [out] = [out] + 1 WHERE no_such_column = 1" << QVariant() << false;
        QTest::addRow("%s: words bound for a number", n.constData())
            << int(e) << "INSERT INTO [Корзина] (id_goods, num) VALUES (8, ?)" << QVariant(QStringLiteral("пять"))
            << false;
    }
}

// One failing statement must not take the transaction with it. Plain PostgreSQL refuses whatever
// follows a failed statement until the rollback, so the later insert of article 2 shows that the
// failure was contained. The caller decides whether to go on, as here, or to let the exception end
// the sale.
void TestDbConnection::failingStatementInsideATransactionFailsAlone()
{
    QFETCH(int, engine);
    QFETCH(QString, statement);
    QFETCH(QVariant, parameter);
    QFETCH(bool, hasRows);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand sale(db.connectionString());
    DbCommand otherWindow(db.connectionString());
    auto write = [&](const QString &sql) {
        sale.setCommandText(sql);
        sale.execute();
    };
    // Runs before the transaction begins, so the duplicate row of the data has something to
    // collide with.
    write(QStringLiteral("INSERT INTO [Список печати ценников] (id_goods) VALUES (7)"));
    try {
        DbTransaction transaction(sale.connection());
        write(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"));
        otherWindow.setCommandText(statement);
        if (parameter.isValid())
            otherWindow.addParameter(parameter);
        DbRecordSet rows;
        // Both branches of the conditional must have the same type. open() gives nothing back, so
        // the count from execute() is cast to void to match.
        QVERIFY_THROWS_EXCEPTION(DbError, hasRows ? otherWindow.open(rows) : void(otherWindow.execute()));
        // The transaction goes on: later statements run, and the commit keeps everything.
        write(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (2, 1)"));
        transaction.commit();
    } catch (const DbError &e) {
        QFAIL(qPrintable(QStringLiteral("the transaction did not go on: ") + e.message()));
    }
    auto second = DbConnection::open(db.connectionString());
    DbCommand reader(second);
    DbRecordSet rows;
    reader.setCommandText(QStringLiteral("SELECT id_goods FROM [Корзина] ORDER BY id_goods"));
    reader.open(rows);
    QList<int> basket;
    for (; !rows.eof(); rows.next())
        basket << rows.field(0).asInteger();
    // Articles 1 and 2 were written on either side of the failure. An 8 here would mean that the
    // insert with words for a number had stored its row after all.
    QCOMPARE(basket, QList<int>({1, 2}));
}

// Covers a transaction that the database has ended while the program still believes it is open.
// Reporting success then would tell the user that a lost sale was saved.
void TestDbConnection::commitOfATransactionTheDatabaseEndedFails()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbConnection &c = command.connection();
    DbTransaction transaction(c);
    command.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"));
    command.execute();
    // Past the data layer: PostgreSQL aborts the transaction at a failing statement; SQLite is
    // simply told to roll back, as it does by itself after a full disk.
    QSqlQuery native(c.database());
    // The native query goes around DbCommand, so nothing there can contain the failure. PostgreSQL
    // answers a COMMIT of an aborted transaction without an error and rolls back, so the absence
    // of an error is not enough to call a commit successful. In SQLite the transaction is simply
    // gone by then.
    native.exec(Engine(engine) == Engine::PostgreSql ? QStringLiteral("SELECT no_such_column FROM \"товар\"")
                                                     : QStringLiteral("ROLLBACK"));
    try {
        transaction.commit();
        QFAIL("the commit reported success");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("База данных не подтвердила транзакцию и отменила её: ничего из "
                                             "сделанного в ней не записано."));
    }
    // After the failed commit the connection must also stop counting itself as inside a
    // transaction, otherwise the next sale could not begin one.
    QVERIFY(!c.inTransaction());
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM [Корзина]"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0);
}

// Reads the settings back through the connection that the data layer opened. synchronous and
// busy_timeout belong to a connection and not to the file, so a separately opened one would show
// its own values.
void TestDbConnection::sqliteIsSharedAndDurable()
{
    FreshDatabase db(Engine::Sqlite);
    auto pragma = [&](const char *name) {
        QSqlQuery query(db.connection().database());
        if (!query.exec(QStringLiteral("PRAGMA ") + QLatin1String(name)) || !query.next())
            return QVariant();
        return query.value(0);
    };
    QCOMPARE(pragma("journal_mode").toString(), QStringLiteral("wal"));
    QCOMPARE(pragma("synchronous").toInt(), 2); // FULL
    // The time in milliseconds that SQLite waits for a lock held by another connection before it
    // reports the database as busy. The test asks for at least a second and leaves the exact value
    // open.
    QVERIFY(pragma("busy_timeout").toInt() >= 1000);
}

// Two independent connections to one file, one with an open write transaction. With write-ahead
// logging the reader is not blocked and sees the last committed state, so it counts 0 before the
// commit and 1 after it.
void TestDbConnection::secondProgramReadsWhileASaleIsOpen()
{
    FreshDatabase db(Engine::Sqlite);
    auto first = DbConnection::open(db.connectionString());
    auto second = DbConnection::open(db.connectionString()); // as another program on the machine would
    DbCommand writer(first);
    DbCommand reader(second);
    DbRecordSet rows;
    DbTransaction sale(*first);
    writer.setCommandText(QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (7, 1)"));
    writer.execute();
    reader.setCommandText(QStringLiteral("SELECT count(*) FROM [Корзина]"));
    reader.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 0); // not committed yet, and the reader is not blocked
    // A WAL reader keeps the snapshot its read began with. Closing the rows ends that read, so
    // that the next one can see the commit.
    rows.close();
    sale.commit();
    // The text is still set from the first query, so the command can be opened again without
    // repeating it.
    reader.open(rows);
    QCOMPARE(rows.field(0).asInteger(), 1);
}

QTEST_GUILESS_MAIN(TestDbConnection)
#include "tst_db_connection.moc"
