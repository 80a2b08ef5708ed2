#pragma once

#include "db_engine.h"

#include <QString>

// The program writes its statements in one dialect: names in square brackets (Cyrillic, blanks),
// names in any letter case, #yyyy-mm-dd# dates, 'yyyy-mm-dd hh:mm AM/PM' date-times, "DELETE * FROM",
// "TOP n", an UPDATE of one table joined with another, bare `in` and `out` columns, a trailing ';'.
// translateSql rewrites such a statement for an engine; Engine::Odbc gets it unchanged.
//
// Every name becomes a quoted name folded to lower case ("Товар" and "товар", [Лист Заказа] and
// [Лист заказа] are one table), which is how the schema scripts name tables and columns.
// Throws DbError for text it cannot translate (two statements in one text, an unclosed quote).
QString translateSql(const QString &sql, Engine engine);

// The name as the schema spells it: folded to lower case.
QString foldedName(const QString &name);
