#pragma once

#include <QString>

class SqliteFile;

// How a SQLite file stands against the tables and columns that the program's schema script makes.
// A copy put in place of the store's database must hold them all: an empty file, another program's
// database or one that lost a table or a column would leave the program failing at its first list.
struct ProgramSchemaCheck
{
    QString problem; // empty when every table and column is there
    // Everything but whole parts that --upgrade adds (the search over all goods, the sale tokens): a
    // database of an earlier version, which --upgrade completes.
    bool lacksUpgradeParts = false;
    bool ok() const { return problem.isEmpty(); }
};

// Reads the file's own schema, never its rows. Throws DbError when that cannot be read.
ProgramSchemaCheck checkProgramSchema(SqliteFile &db);
