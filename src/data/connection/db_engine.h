#pragma once

// The database engines the program knows. Sqlite and PostgreSql run through Qt's native drivers
// with the dialect adapter; Odbc is any other data source, reached through Qt's ODBC driver with
// the statements passed as they stand.
enum class Engine { Sqlite, PostgreSql, Odbc };
