/*
 * Asks the connected database itself, through one-row queries, whether its text comparison folds
 * Russian letters and which character type it was created with.
 */
#include "case_folding.h"

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"

bool foldsRussianLetters(const std::shared_ptr<DbConnection> &connection)
{
    DbCommand command(connection);
    DbRecordSet rows;
    // The same comparison a search makes: small letters in the text, capitals in the pattern.
    command.setCommandText(QStringLiteral("SELECT CASE WHEN 'Фильтр масляный' LIKE '%ФИЛЬТР%' THEN 1 ELSE 0 END;"));
    command.open(rows);
    // An empty result counts as not folding, so createPostgresDatabase refuses such a database.
    return !rows.eof() && rows.field(0).asInteger() == 1;
}

QString characterType(const std::shared_ptr<DbConnection> &connection)
{
    // pg_database is a PostgreSQL catalogue; the query would fail on another engine.
    if (connection->engine() != Engine::PostgreSql)
        return {};
    DbCommand command(connection);
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT datctype FROM pg_database WHERE datname = current_database();"));
    command.open(rows);
    return rows.eof() ? QString() : rows.field(0).asString();
}
