/*
 * Picks the engines a suite can run on and gives a test a database of its own on one of them.
 * TARVIN_TEST_PG is read again at each use, so it must still name the same server when a
 * FreshDatabase is destroyed. The constructor creates the database, the first request for a
 * connection opens it, and the destructor gives up both.
 */
#include "test_databases.h"

#include "data/connection/db_connection.h"
#include "data/schema/schema.h"

#include <QCoreApplication>
#include <QTest>
#include <QUuid>

QList<Engine> testEngines()
{
    QList<Engine> engines{Engine::Sqlite};
    if (!qEnvironmentVariable("TARVIN_TEST_PG").isEmpty())
        engines << Engine::PostgreSql;
    return engines;
}

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return QStringLiteral("sqlite");
    case Engine::PostgreSql:
        return QStringLiteral("postgresql");
    case Engine::Odbc:
        return QStringLiteral("odbc");
    }
    return {};
}

bool engineAvailable(Engine engine)
{
    return testEngines().contains(engine);
}

QString testServerMaintenance()
{
    return withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), QStringLiteral("postgres"));
}

void addEngineColumnRows()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(Engine::Sqlite);
    QTest::newRow("postgresql") << int(Engine::PostgreSql);
}

FreshDatabase::FreshDatabase(Engine engine) : m_engine(engine)
{
    if (engine == Engine::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_connectionString = createSqliteDatabase(m_dir->filePath(QStringLiteral("shop.db")));
        return;
    }
    // Sixteen hex digits of a random UUID keep suites running side by side on one server apart.
    m_pgName = QStringLiteral("tarvin_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    m_connectionString = withDatabase(qEnvironmentVariable("TARVIN_TEST_PG"), m_pgName);
    createPostgresDatabase(m_connectionString);
}

FreshDatabase::~FreshDatabase()
{
    m_connection.reset();
    // An empty name means SQLite, whose folder goes with m_dir.
    if (m_pgName.isEmpty())
        return;
    try {
        // PostgreSQL refuses to drop the database a session is connected to, hence the maintenance
        // one; FORCE ends sessions still open elsewhere.
        auto maintenance = DbConnection::open(testServerMaintenance());
        maintenance->runScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE);").arg(m_pgName));
    } catch (const std::exception &e) {
        // An exception leaving a destructor would end the program, so a failed drop only warns.
        qWarning("Тестовая база %s не удалена: %s", qPrintable(m_pgName), e.what());
    }
}

DbConnection &FreshDatabase::connection()
{
    return *sharedConnection();
}

std::shared_ptr<DbConnection> FreshDatabase::sharedConnection()
{
    if (!m_connection)
        m_connection = sessionConnection(m_connectionString);
    return m_connection;
}

void FreshDatabase::run(const QString &script)
{
    connection().runScript(script);
}
