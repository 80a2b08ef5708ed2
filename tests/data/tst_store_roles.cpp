/*
 * Runs the tarvin-db program as a child process against a PostgreSQL server, then logs in under
 * the roles it made and tries statements to see what the server permits. init() gives each test a
 * new database, and the role names are built from that database's name, so cleanup() has to
 * collect them before it lets the database go. The workstation tests start with
 * setUpWorkstations() and connect through loginAs(). What the tables hold afterwards is read
 * through scalar() on the test database's own connection, so a role's missing rights cannot
 * distort the check.
 */
#include "data/connection/connection_string.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/postgres/store_roles.h"
#include "data/stock/stock_ops.h"
#include "test_databases.h"
#include "test_env.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// tarvin-db --roles on the test server: the clerks' workstations sell, fill the basket, receipts and
// order sheets, and can neither define tables nor write what the administrator writes.
class TestStoreRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clerkSellsAndKeepsTheBasketReceiptsAndSheets();
    void clerkCannot_data();
    void clerkCannot();
    void administratorWritesEverythingButDefinesNoTable_data();
    void administratorWritesEverythingButDefinesNoTable();
    void anotherRunChangesThePasswordAndTheGroup();
    void refusesWhatIsNoWorkstation_data();
    void refusesWhatIsNoWorkstation();

private:
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    Result tool(const QStringList &arguments, const QString &input);
    // The roles named after this test's database, so that they are its own on the shared server.
    QString clerk() const { return database() + QStringLiteral("_касса «1»; 'O''Brien'"); }
    // This suffix adds no quote, so setUpWorkstations() puts the name into an SQL literal as it
    // is; the clerk's name holds apostrophes and has to be escaped there.
    QString administrator() const { return database() + QStringLiteral("_хозяин"); }
    // Reads the name out of m_db's connection string at each call, so it, clerk() and
    // administrator() work only between init() and the reset in cleanup().
    QString database() const
    {
        return ConnectionString::parse(m_db->connectionString()).value(QStringLiteral("Database"));
    }
    QString loginAs(const QString &user, const QString &password) const;
    void setUpWorkstations();
    // Runs a statement as the workstation does; a table's definition in the server's own words
    // (the program's dialect has none).
    static QString failureOf(DbConnection &connection, const QString &statement);
    int scalar(const QString &sql);

    // Made by init() and released by cleanup() around each test and data row; the helpers of this
    // class use it without checking it for null.
    std::unique_ptr<FreshDatabase> m_db;
    // Mixes Cyrillic with characters that quote or separate in SQL and in connection strings:
    // semicolon, apostrophe, double quote, braces, equals sign and space. A place that escapes it
    // wrongly shows up as a failed login.
    const QString m_clerkPassword = QStringLiteral("Пароль; 'кассы' \"1\" {}=");
    const QString m_administratorPassword = QStringLiteral("другой пароль");
};

void TestStoreRoles::initTestCase()
{
    testEnvironment();
    // A skip in initTestCase() makes Qt Test pass over all test functions of the class, so none of
    // them checks for the server itself.
    if (!engineAvailable(Engine::PostgreSql))
        QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
}

void TestStoreRoles::init()
{
    m_db = std::make_unique<FreshDatabase>(Engine::PostgreSql);
    // The tests count on these rows: the clerk sells 2 of the 5 articles and 3 must remain, while
    // clerkCannot() looks for the same price, name and incoming count and for the one order sheet.
    m_db->run(
        QStringLiteral("INSERT INTO \"товар\" (\"id\", \"named\", \"price\", \"in\", \"out\", \"remainder\") VALUES "
                       "(1, 'Свеча', 150, 5, 0, 5);"
                       "INSERT INTO \"список листов заказа\" (\"id\", \"named\") VALUES (1, 'Понедельник');"
                       "INSERT INTO \"поставщики\" (\"named\") VALUES ('Автодеталь');"));
}

void TestStoreRoles::cleanup()
{
    // The names are taken first because the helpers that build them read m_db, which is reset
    // below.
    const QString database = this->database();
    const QStringList roles{clerk(), administrator(), StoreRoles::groupName(database, StoreRoles::Kind::Clerk),
                            StoreRoles::groupName(database, StoreRoles::Kind::Administrator)};
    // PostgreSQL refuses to drop a role that still holds rights on objects in a database, so the
    // test's database goes before its roles.
    m_db.reset();
    // Roles are the server's: they outlive the test's database unless dropped.
    auto maintenance = DbConnection::open(testServerMaintenance());
    // DROP ROLE IF EXISTS sends a notice for a role that was never made, as after the refusal
    // tests; this level keeps such notices out of the test's output.
    maintenance->runScript(QStringLiteral("SET client_min_messages = warning;"));
    // The loop variable is a copy because replace() changes the string in place. Doubling a double
    // quote keeps the name one quoted identifier: a"b is written "a""b".
    for (QString role : roles) {
        QSqlQuery drop(maintenance->database());
        // A failed drop is a warning rather than a test failure, and the loop goes on to the
        // remaining roles.
        if (!drop.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role.replace(u'"', QStringLiteral("\"\"")))))
            qWarning("role not dropped: %s", qPrintable(drop.lastError().text()));
    }
}

TestStoreRoles::Result TestStoreRoles::tool(const QStringList &arguments, const QString &input)
{
    QProcess p;
    p.start(QStringLiteral(TARVIN_DB_TOOL), arguments);
    p.write(input.toUtf8());
    // Closing the channel gives the child the end of its input once the written text has been
    // passed on; a tool still reading would otherwise wait until the timeout.
    p.closeWriteChannel();
    // The limit is one minute in milliseconds. The call also returns false when the program could
    // not be started, and qFatal() then ends the whole test run.
    if (!p.waitForFinished(60000))
        qFatal("tarvin-db did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Replaces the user and password in the test database's connection string and leaves its other
// settings, so the workstation reaches the same server and database. The values go in through
// set(), unescaped by the caller.
QString TestStoreRoles::loginAs(const QString &user, const QString &password) const
{
    ConnectionString cs = ConnectionString::parse(m_db->connectionString());
    cs.set(QStringLiteral("UID"), user);
    cs.set(QStringLiteral("PWD"), password);
    return cs.toString();
}

void TestStoreRoles::setUpWorkstations()
{
    // The passwords come in the order the command line names the users.
    const Result r = tool({QStringLiteral("--postgres"), m_db->connectionString(), QStringLiteral("--roles"),
                           QStringLiteral("--clerk"), clerk(), QStringLiteral("--administrator"), administrator()},
                          m_clerkPassword + u'\n' + m_administratorPassword + u'\n');
    // The tool's own output becomes the failure text, since the exit code alone would not tell why
    // the roles were not made.
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains(clerk()));
    // Both streams are searched for both passwords, because an error text could repeat one as
    // easily as normal output.
    for (const QString &secret : {m_clerkPassword, m_administratorPassword})
        QVERIFY(!r.out.contains(secret) && !r.err.contains(secret));
    // The server keeps a verifier, never the password.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_authid WHERE rolname IN ('%1', '%2') AND rolpassword LIKE "
                                   "'SCRAM-SHA-256$%'")
                        .arg(QString(clerk()).replace(u'\'', QStringLiteral("''")), administrator())),
             2);
}

// Takes SQL in the program's dialect, square brackets included, and returns the first field of the
// first row. The query must yield a row, which count(*) does even on an empty table.
int TestStoreRoles::scalar(const QString &sql)
{
    DbCommand command(m_db->sharedConnection());
    DbRecordSet rows;
    command.setCommandText(sql);
    command.open(rows);
    return rows.field(0).asInteger();
}

// Returns the message of the DbError the statement raised, or an empty string when it went
// through. Other exceptions are not caught and fail the test.
QString TestStoreRoles::failureOf(DbConnection &connection, const QString &statement)
{
    try {
        // The comparison is case-sensitive and looks at the start of the text, so data rows have
        // to write these words in capitals with nothing before them. ALTER ROLE takes this path as
        // well.
        if (statement.startsWith(QLatin1String("DROP")) || statement.startsWith(QLatin1String("ALTER")) ||
            statement.startsWith(QLatin1String("CREATE"))) {
            connection.runScript(statement);
        } else {
            // shared_from_this() requires that a shared_ptr already owns the connection, as it
            // does for those the tests get from DbConnection::open().
            DbCommand command(connection.shared_from_this());
            command.setCommandText(statement);
            command.execute();
        }
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

void TestStoreRoles::clerkSellsAndKeepsTheBasketReceiptsAndSheets()
{
    setUpWorkstations();
    auto connection = DbConnection::open(loginAs(clerk(), m_clerkPassword));
    DbCommand command(connection);
    DbRecordSet rows;
    {
        // The sale is committed before the block ends, so the statements further down run outside
        // this transaction.
        DbTransaction transaction(*connection);
        QVERIFY(SellGoods(command, rows, 1, 2, Money::fromWhole(150), QDate(2024, 5, 6)));
        transaction.commit();
    }
    NewReceiptStatement(command, QStringLiteral("Иванов"));
    QCOMPARE(command.execute(), 1);
    // Read straight after the insert, since the same command runs the later statements, and they
    // need this id to reach the new receipt.
    const qint64 receipt = command.lastInsertId();
    QVERIFY(receipt > 0);
    // The order matters: rows are added, then changed, then deleted, and the receipt's lines go
    // before the receipt itself. PostgreSQL checks rights even where no row matches, so a missing
    // right would still raise an error.
    const QStringList statements{
        QStringLiteral("INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (%1, 1, 1)").arg(receipt),
        QStringLiteral("UPDATE [Чек_товар] SET num = 2 WHERE id_check = %1").arg(receipt),
        QStringLiteral("UPDATE [Товарный чек] SET date_payed = #2024-05-06# WHERE id = %1").arg(receipt),
        QStringLiteral("INSERT INTO [Корзина] (id_goods, num) VALUES (1, 1)"),
        QStringLiteral("UPDATE [Корзина] SET num = 3 WHERE id_goods = 1"),
        QStringLiteral(
            "INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (1, #2024-05-06#, 4, 1)"),
        QStringLiteral("DELETE FROM [Лист заказа] WHERE id_list = 1"),
        QStringLiteral("UPDATE [Уход] SET quantity = 1 WHERE id_goods = 1"),
        QStringLiteral("DELETE FROM [Корзина]"),
        QStringLiteral("DELETE FROM [Чек_товар] WHERE id_check = %1").arg(receipt),
        QStringLiteral("DELETE FROM [Товарный чек] WHERE id = %1").arg(receipt),
    };
    // The loop asks only that nothing is thrown; how many rows a statement touched is not checked.
    // The failure text names the statement, as all of them share one loop.
    for (const QString &sql : statements) {
        command.setCommandText(sql);
        try {
            command.execute();
        } catch (const DbError &e) {
            QFAIL(qPrintable(sql + QStringLiteral(": ") + e.message()));
        }
    }
    QCOMPARE(PutOnPriceTagList(command, rows, 1), PriceTagPut::Added);
    command.setCommandText(PriceTagRemoveSql(1));
    command.execute();
    // Of the 5 articles 2 were sold, which leaves 3; the receipt, basket and order sheet
    // statements must not have moved the stock.
    QCOMPARE(scalar(QStringLiteral("SELECT remainder FROM Товар WHERE ID = 1")), 3);
}

void TestStoreRoles::clerkCannot_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("drop a table") << QStringLiteral("DROP TABLE \"товар\"");
    QTest::newRow("alter a table") << QStringLiteral("ALTER TABLE \"товар\" ADD COLUMN extra integer");
    QTest::newRow("create a table") << QStringLiteral("CREATE TABLE \"своя\" (a integer)");
    QTest::newRow("take the rights") << QStringLiteral("ALTER ROLE CURRENT_USER CREATEROLE");
    // The clerk's sale lowers the remainder in this same table, so these rows check that the right
    // to sell does not extend to the price, the name or the incoming count.
    QTest::newRow("change a price") << QStringLiteral("UPDATE Товар SET price = 1 WHERE ID = 1");
    QTest::newRow("rename an article") << QStringLiteral("UPDATE Товар SET Named = 'x' WHERE ID = 1");
    QTest::newRow("raise what came in") << QStringLiteral("UPDATE Товар SET [in] = 100 WHERE ID = 1");
    QTest::newRow("delete an article") << QStringLiteral("DELETE FROM Товар");
    QTest::newRow("record an income") << QStringLiteral(
        "INSERT INTO Приход (id_goods, quantity, price) VALUES (1, 1, 1)");
    QTest::newRow("change a supplier") << QStringLiteral("UPDATE Поставщики SET named = 'x'");
    QTest::newRow("change the owner") << QStringLiteral("INSERT INTO Владелец (ID, Named) VALUES (1, 'x')");
    // The clerk may delete the lines of a sheet, as the selling test does, but not the sheet's own
    // entry.
    QTest::newRow("delete an order sheet") << QStringLiteral("DELETE FROM [Список листов заказа]");
    QTest::newRow("edit the tree") << QStringLiteral("INSERT INTO [Категории товаров] (pid, named) VALUES (0, 'x')");
}

void TestStoreRoles::clerkCannot()
{
    QFETCH(QString, statement);
    setUpWorkstations();
    auto connection = DbConnection::open(loginAs(clerk(), m_clerkPassword));
    const QString failure = failureOf(*connection, statement);
    // Comparing the start of the message ties the failure to missing rights: a syntax error or an
    // unknown table does not pass for a refusal, and neither does the empty string of a statement
    // that succeeded.
    QVERIFY2(failure.startsWith(QStringLiteral("У пользователя базы данных нет права на это действие")),
             qPrintable(failure));
    // These checks run for all the data rows, whichever table the statement aimed at, so a refused
    // statement that still changed something here is noticed.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Товар WHERE price = 150 AND Named = 'Свеча' AND [in] = 5")),
             1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM [Список листов заказа]")), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Приход")), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE column_name = 'extra'")), 0);
}

void TestStoreRoles::administratorWritesEverythingButDefinesNoTable_data()
{
    QTest::addColumn<QString>("statement");
    // Tells the two halves apart: true for writing data, false for statements that define or drop
    // tables.
    QTest::addColumn<bool>("allowed");
    QTest::newRow("change a price") << QStringLiteral("UPDATE Товар SET price = 1 WHERE ID = 1") << true;
    QTest::newRow("record an income") << QStringLiteral(
                                             "INSERT INTO Приход (id_goods, quantity, price) VALUES (1, 1, 1)")
                                      << true;
    QTest::newRow("edit the tree") << QStringLiteral("INSERT INTO [Категории товаров] (pid, named) VALUES (0, 'x')")
                                   << true;
    QTest::newRow("change the owner") << QStringLiteral("INSERT INTO Владелец (ID, Named) VALUES (1, 'x')") << true;
    QTest::newRow("drop a table") << QStringLiteral("DROP TABLE \"корзина\"") << false;
    QTest::newRow("alter a table") << QStringLiteral("ALTER TABLE \"товар\" ADD COLUMN extra integer") << false;
    QTest::newRow("create a table") << QStringLiteral("CREATE TABLE \"своя\" (a integer)") << false;
}

void TestStoreRoles::administratorWritesEverythingButDefinesNoTable()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    setUpWorkstations();
    auto connection = DbConnection::open(loginAs(administrator(), m_administratorPassword));
    const QString failure = failureOf(*connection, statement);
    if (allowed)
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    else
        QVERIFY2(failure.startsWith(QStringLiteral("У пользователя базы данных нет права на это действие")),
                 qPrintable(failure));
    // Just the basket table may be found. Each data row runs one statement, so a drop that went
    // through would give 0 and a table created would give 2.
    QCOMPARE(scalar(QStringLiteral(
                 "SELECT count(*) FROM information_schema.tables WHERE table_name IN ('корзина', 'своя')")),
             1);
}

void TestStoreRoles::anotherRunChangesThePasswordAndTheGroup()
{
    setUpWorkstations();
    const QString newPassword = QStringLiteral("новый пароль");
    // The clerk's existing role is now named as an administrator, with one new password on the
    // input.
    const Result r =
        tool({QStringLiteral("--postgres"), m_db->connectionString(), QStringLiteral("--administrator"), clerk()},
             newPassword + u'\n');
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY_THROWS_EXCEPTION(DbError, DbConnection::open(loginAs(clerk(), m_clerkPassword)));
    auto connection = DbConnection::open(loginAs(clerk(), newPassword));
    DbCommand command(connection);
    // clerkCannot() shows this kind of statement refused to a clerk, so one changed row proves the
    // administrator's rights have arrived.
    command.setCommandText(QStringLiteral("UPDATE Товар SET price = 2 WHERE ID = 1"));
    QCOMPARE(command.execute(), 1);
    QSqlQuery member(connection->database());
    // Asked over the workstation's own connection, where current_user is the changed role. A
    // membership left over from the clerks' group would not show in the update above, hence the
    // separate question.
    QVERIFY(member.exec(QStringLiteral("SELECT pg_has_role(current_user, '%1', 'MEMBER')")
                            .arg(StoreRoles::groupName(database(), StoreRoles::Kind::Clerk))));
    QVERIFY(member.next());
    QCOMPARE(member.value(0).toBool(), false);
}

void TestStoreRoles::refusesWhatIsNoWorkstation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("why");
    QTest::newRow("reserved name") << QStringLiteral("pg_касса") << QStringLiteral("x") << QStringLiteral("pg_");
    QTest::newRow("the tool's own user") << QStringLiteral("tarvin") << QStringLiteral("x")
                                         << QStringLiteral("от имени этого пользователя работает tarvin-db");
    // A placeholder that the test body replaces. Qt Test calls the data function before init(),
    // when there is no m_db yet to build the group's name from.
    QTest::newRow("a group's name") << QStringLiteral("GROUP") << QStringLiteral("x")
                                    << QStringLiteral("так называется группа");
    QTest::newRow("blank at the end") << QStringLiteral("касса ") << QStringLiteral("x") << QStringLiteral("пробел");
    // With an empty password the tool receives a lone line break on its input.
    QTest::newRow("empty password") << QStringLiteral("касса") << QString() << QStringLiteral("пуст");
}

void TestStoreRoles::refusesWhatIsNoWorkstation()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, why);
    const QString database = this->database();
    if (name == QLatin1String("GROUP"))
        name = StoreRoles::groupName(database, StoreRoles::Kind::Clerk);
    // The test server's own user is its superuser too: either refusal will do.
    const Result r = tool({QStringLiteral("--postgres"), m_db->connectionString(), QStringLiteral("--clerk"), name},
                          password + u'\n');
    // The exit code must be exactly 1, so a crash with some other code does not count as a
    // refusal.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(why), qPrintable(r.err));
    // One transaction: a refused login leaves no group behind either.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE '%1%'").arg(database)), 0);
}

QTEST_MAIN(TestStoreRoles)
#include "tst_store_roles.moc"
