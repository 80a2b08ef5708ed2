#include "test_database.h"

#include "data/db_command.h"
#include "data/connection_string.h"
#include "data/db_connection.h"
#include "data/schema.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <QVariant>

namespace TestDatabase {

QStringList engines()
{
    QStringList list{QStringLiteral("sqlite")};
    if (!qEnvironmentVariable("TARVIN_TEST_PG").isEmpty())
        list << QStringLiteral("postgresql");
    return list;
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
    if (engine == QLatin1String("postgresql")) {
        // A database of its own on the test server: suites run side by side.
        ConnectionString server = ConnectionString::parse(qEnvironmentVariable("TARVIN_TEST_PG"));
        const QString name = QStringLiteral("tarvin_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        {
            ConnectionString maintenance = server;
            maintenance.set(QStringLiteral("Database"), QStringLiteral("postgres"));
            auto admin = DbConnection::open(maintenance.toString());
            QSqlQuery create(admin->database());
            if (!create.exec(QStringLiteral("CREATE DATABASE ") + name))
                qFatal("cannot create a test database: %s", qPrintable(create.lastError().text()));
        }
        server.set(QStringLiteral("Database"), name);
        const QString cs = server.toString();
        createSchema(*sessionConnection(cs));
        return cs;
    }
    const QString path = testEnvironment().path(QStringLiteral("db-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::Id128)));
    return createSqliteDatabase(path);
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
