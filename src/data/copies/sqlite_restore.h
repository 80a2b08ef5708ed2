#pragma once

#include "sqlite_backup.h"

#include <QString>

// Puts a checked copy in place of the SQLite database `file`. Refuses (DbError, Russian) a copy
// that fails checkSqliteCopy or lacks a table or a column of the program's schema (checkProgramSchema;
// one of an earlier version, lacking the search alone, is taken) and a file that another connection
// holds open; the file replaced is kept beside it as "<file>.before-restore-yyyyMMdd-HHmmss", which is
// returned (empty when there was no file yet). Nothing is replaced until the new file is in place,
// checked, beside it; a refused copy leaves the file and its folder as they were.
QString restoreSqliteDatabase(const QString &copy, const QString &file, const ProgressCallback &progress = {});
