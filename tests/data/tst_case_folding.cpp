/*
 * Checks that a search typed in one letter case finds Russian text stored in another, on SQLite
 * and on PostgreSQL. One test fills a fresh database of the program and runs a LIKE whose pattern
 * differs from the stored name in case alone. The other makes a PostgreSQL database with character
 * type C, where the same probe, foldsRussianLetters, has to answer no.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "data/sqlite/case_folding.h"
#include "test_databases.h"
#include "test_env.h"

#include <QUuid>
#include <QtTest>

// Searches compare without regard to letter case; the database must fold Russian letters for them.
class TestCaseFolding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void databasesOfTheProgramFold_data() { addEngineColumnRows(); }
    void databasesOfTheProgramFold()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        QVERIFY(foldsRussianLetters(db.sharedConnection()));
        // A search as the goods list makes it finds the article by its name in capitals.
        db.run(QStringLiteral("INSERT INTO \"товар\" (\"named\") VALUES ('Фильтр масляный')"));
        DbCommand command(db.sharedConnection());
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT count(*) FROM Товар WHERE NAMED LIKE ?"));
        command.addParameter(QStringLiteral("%ФИЛЬТР%"));
        command.open(rows);
        QCOMPARE(rows.field(0).asInteger(), 1);
        // The two sides are compared as booleans: SQLite must report an empty character type,
        // PostgreSQL a non-empty one.
        QCOMPARE(characterType(db.sharedConnection()).isEmpty(), Engine(engine) == Engine::Sqlite);
    }

    void postgresDatabaseOfCharacterTypeC()
    {
        SKIP_UNAVAILABLE(Engine::PostgreSql);
        const QString name = QStringLiteral("tarvin_fold_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        auto maintenance = DbConnection::open(testServerMaintenance());
        // PostgreSQL lets a new database differ from its template in locale when the template is
        // template0.
        maintenance->runScript(
            QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;")
                .arg(name));
        {
            // The inner scope lets go of this connection before the database is dropped.
            auto c = DbConnection::open(withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), name));
            QVERIFY(!foldsRussianLetters(c));
            QCOMPARE(characterType(c), QStringLiteral("C"));
        }
        maintenance->runScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(name));
    }
};

QTEST_GUILESS_MAIN(TestCaseFolding)
#include "tst_case_folding.moc"
