#pragma once

#include <QString>
#include <QStringList>

// Fresh databases for suites that run on every engine the machine offers: SQLite always,
// PostgreSQL when TARVIN_TEST_PG holds a connection string of a server that scripts/test started.
namespace TestDatabase {

// Every engine a suite runs on: "sqlite" and "postgresql". The rows of one that is not available here
// (PostgreSQL without TARVIN_TEST_PG) are reported as skipped by SKIP_ROWS_OF_UNAVAILABLE_ENGINES,
// which each suite that builds rows from these names calls in its init(); a row's name holds its
// engine's name.
QStringList engines();
// Adds the engine column and one row per engine; call from a _data() function.
void addEngineRows(const char *prefix = nullptr);
// Whether the current row's name names an engine that is not available here.
bool currentRowsEngineUnavailable();
// A fresh, empty database with the schema on that engine; returns its connection string.
// The session connection of that string is new: nothing from an earlier test stays open.
QString create(const QString &engine);
// Runs statements of the program's dialect on the database of that string.
void exec(const QString &connectionString, const QStringList &statements);
// The first column of the first row of a query, or an invalid value when no row comes back.
QVariant scalar(const QString &connectionString, const QString &query);

} // namespace TestDatabase

#define SKIP_ROWS_OF_UNAVAILABLE_ENGINES()                                                                             \
    if (TestDatabase::currentRowsEngineUnavailable())                                                                  \
    QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run")
