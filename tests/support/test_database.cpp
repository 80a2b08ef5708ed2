#include "test_database.h"

#include "data/db_command.h"
#include "data/db_connection.h"
#include "data/schema.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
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
        const QString cs = qEnvironmentVariable("TARVIN_TEST_PG");
        auto connection = sessionConnection(cs);
        dropSchema(*connection);
        createSchema(*connection);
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
