#pragma once

#include "data/connection/db_engine.h"

#include <QString>
#include <QStringList>

class DbConnection;

// The definition script of the database for an engine (the fifteen tables and their indexes).
QString schemaScript(Engine engine);

// The parts of that script that a database made by an earlier version may lack, in the script's
// order; each runs from its line "-- search:" or "-- sale tokens:" to the next such line or the end.
// Search: the normalised part numbers and the substring index of the search over all goods.
// SaleTokens: the token column of the sales (sale_token.h).
enum class SchemaPart { Search, SaleTokens };
QString schemaPartScript(Engine engine, SchemaPart part);
// The line that begins the part in the script, line break before and after included.
QString schemaPartMarker(SchemaPart part);
// Whether the database holds the part.
bool hasSchemaPart(DbConnection &connection, SchemaPart part);
// Adds the part to a database made before it (in one transaction); false when it is there already.
// Throws DbError.
bool addSchemaPart(DbConnection &connection, SchemaPart part);

// The tables the program expects, as the schema names them.
QStringList schemaTables();

// Creates the tables of an empty database. Throws DbError (for an engine without a script too).
void createSchema(DbConnection &connection);

// The program's tables that already exist in the database the connection leads to.
QStringList existingTables(DbConnection &connection);

// Drops the program's tables that exist (the database tool's --force).
void dropSchema(DbConnection &connection);

// "Driver=SQLite3;Database=<path>" (braced when the path needs it).
QString sqliteConnectionString(const QString &path);

// A new SQLite database file at path with the schema; refuses a file that exists unless
// overwrite is true (then the file and its journal files are replaced). Throws DbError.
// Returns the connection string that opens it ("Driver=SQLite3;Database=<path>").
QString createSqliteDatabase(const QString &path, bool overwrite = false);

// A PostgreSQL database with the schema for the connection string: creates the database itself
// when the server has none of that name (through the server's "postgres" database), refuses one
// that already holds the program's tables unless overwrite is true (then they are dropped first).
// Throws DbError.
void createPostgresDatabase(const QString &connectionString, bool overwrite = false);

// The same connection string leading to another database of the same PostgreSQL server.
QString withDatabase(const QString &connectionString, const QString &database);

// PostgreSQL: moves every generated key past the largest key its table holds, after rows were
// inserted with their keys named. Nothing to do on SQLite, whose keys follow the largest row.
void syncGeneratedKeys(DbConnection &connection);
