#include "test_database.h"

#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "test_databases.h"
#include "test_env.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QVariant>

namespace TestDatabase {

QStringList engines()
{
    return {QStringLiteral("sqlite"), QStringLiteral("postgresql")};
}

bool currentRowsEngineUnavailable()
{
    const char *row = QTest::currentDataTag();
    return row && QByteArray(row).contains("postgresql") && qEnvironmentVariable("TARVIN_TEST_PG").isEmpty();
}

void addEngineRows(const char *prefix)
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : engines()) {
        const QByteArray name = (prefix ? QByteArray(prefix) + ' ' : QByteArray()) + e.toLatin1();
        QTest::newRow(name.constData()) << e;
    }
}

QString create(const QString &engine)
{
    // Each database lives until the suite ends; suites run side by side on the test server.
    static std::vector<std::unique_ptr<FreshDatabase>> databases;
    // Dropped while the application still stands: dropping needs Qt's SQL drivers.
    static const bool cleanup = [] {
        // The session's connection goes first, while Qt SQL still stands: a suite whose last row
        // logged in leaves it in SessionState, which would close it after Qt SQL is gone.
        qAddPostRoutine([] {
            SessionState = SessionStateData();
            databases.clear();
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    databases.push_back(
        std::make_unique<FreshDatabase>(engine == QLatin1String("postgresql") ? Engine::PostgreSql : Engine::Sqlite));
    return databases.back()->connectionString();
}

void exec(const QString &connectionString, const QStringList &statements)
{
    DbCommand command(connectionString);
    for (const QString &sql : statements) {
        command.setCommandText(sql);
        command.execute();
    }
    // Fixtures name their keys; later inserts of the program must not collide with them.
    syncGeneratedKeys(command.connection());
}

QVariant scalar(const QString &connectionString, const QString &query)
{
    DbCommand command(connectionString);
    DbRecordSet rows;
    command.setCommandText(query);
    command.open(rows);
    if (rows.eof())
        return {};
    return rows.field(0).value();
}

} // namespace TestDatabase
