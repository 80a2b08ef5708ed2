#pragma once

#include "db_engine.h"

class QSqlDatabase;
class QSqlError;

// Whether a statement failed because the connection to the server broke, not because of the
// statement: the driver finds its connection dead (PostgreSQL's libpq, an ODBC driver that can tell),
// or the server said it is ending the session (SQLSTATE class 08, or 57P01-57P03 for a server that
// shuts down). A SQLite file has no server and never loses its connection.
bool connectionBroken(const QSqlDatabase &db, Engine engine, const QSqlError &error);
