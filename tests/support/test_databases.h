#pragma once

#include "data/connection/db_engine.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class DbConnection;

// The engines a data suite runs on: SQLite always; PostgreSQL when TARVIN_TEST_PG holds the
// connection string of a server (scripts/test starts one). Without it the PostgreSQL rows are skipped.
QList<Engine> testEngines();
QString engineName(Engine engine);
// Skips the current test row when its engine is not available here.
bool engineAvailable(Engine engine);
// The "engine" column of a data-driven test and one row per engine; rows of an engine that is not
// available here are skipped by SKIP_UNAVAILABLE.
void addEngineColumnRows();

#define SKIP_UNAVAILABLE(engine)                                                                                       \
    if (!engineAvailable(Engine(engine)))                                                                              \
    QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run")

// An empty database with the schema, of its own for one test: a new file in a temporary folder, or
// a new database on the test server, dropped again when this object goes.
class FreshDatabase
{
public:
    explicit FreshDatabase(Engine engine);
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase &) = delete;
    FreshDatabase &operator=(const FreshDatabase &) = delete;

    Engine engine() const { return m_engine; }
    QString connectionString() const { return m_connectionString; }
    // The session connection for connectionString(), opened on first use and held by this object.
    DbConnection &connection();
    std::shared_ptr<DbConnection> sharedConnection();
    // Runs statements of the engine's own dialect (fixtures), one per ';'.
    void run(const QString &script);

private:
    Engine m_engine;
    QString m_connectionString;
    QString m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DbConnection> m_connection;
};

// A connection string of the test server leading to its maintenance database.
QString testServerMaintenance();
