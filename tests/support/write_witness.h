#pragma once

#include "core/session_state.h"
#include "data/connection/connection_string.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/sqlite/sqlite_file.h"
#include "scripted_prompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

// What each box or dialog finds when it comes on screen: whether the session's connection is still
// in a transaction, and on SQLite whether another connection may write the file at once (a lock
// held by the session would make it fail without waiting).
class WriteWitness
{
public:
    explicit WriteWitness(ScriptedPrompt &prompt)
    {
        prompt.onShown = [this](const ScriptedPrompt::Shown &s) { look(s.kind + u' ' + s.text); };
    }

    QStringList seen;
    // The boxes that met an open transaction or a write lock: none is right.
    QStringList blocked;

private:
    void look(const QString &what)
    {
        seen << what;
        const std::shared_ptr<DbConnection> connection = SessionState.CurrentConnection;
        if (!connection)
            return;
        if (connection->inTransaction())
            blocked << QStringLiteral("in a transaction: ") + what;
        if (connection->engine() != Engine::Sqlite)
            return;
        try {
            SqliteFile other(resolveConnectionString(connection->connectionString()).database,
                             SqliteFile::Mode::ReadWrite, 0);
            other.exec(QStringLiteral("BEGIN IMMEDIATE"));
            other.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &e) {
            blocked << QStringLiteral("no other writer: ") + what + QStringLiteral(" (") + e.message() + u')';
        }
    }
};

// Makes the database refuse a statement on a table: every DELETE or UPDATE (operation), or only
// for the rows that meet condition (of OLD's columns, in both engines' words). Lower-case names.
inline void refuseOn(DbConnection &connection, const QString &operation, const QString &table,
                     const QString &condition = {})
{
    QSqlQuery q(connection.database());
    if (connection.engine() == Engine::Sqlite) {
        const QString when = condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition;
        QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON \"%2\" FOR EACH ROW%3 BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END")
                            .arg(operation, table, when)),
                 qPrintable(q.lastError().text()));
        return;
    }
    QVERIFY2(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                   "BEGIN RAISE EXCEPTION 'refused'; END $$")),
             qPrintable(q.lastError().text()));
    const QString when = condition.isEmpty() ? QString() : QStringLiteral(" WHEN (") + condition + u')';
    QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON \"%2\" FOR EACH ROW%3 EXECUTE FUNCTION "
                                   "refuse()")
                        .arg(operation, table, when)),
             qPrintable(q.lastError().text()));
}
