#pragma once

#include <QString>

// Registers an ODBC data source of this user for a SQLite database file, with the driver "SQLite3"
// (Debian's libsqliteodbc), so that the login finds it as "DSN=<name>". Replaces a data source of
// that name. Throws DbError with the installer's message.
void registerSqliteDataSource(const QString &name, const QString &databaseFile);
