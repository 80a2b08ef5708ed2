#pragma once

#include "reader_collation.h"

#include <QString>

struct sqlite3;

// SQLite's own LIKE, upper() and lower() fold ASCII letters only; these replacements fold every
// letter (Cyrillic included), so a search for "фильтр" finds "Фильтр масляный" as a Russian user
// expects. Also registers ReaderCollation (reader_collation.h). Registered on every SQLite
// connection the program opens.
void registerUnicodeFunctions(sqlite3 *db);

// The LIKE match of those functions, for tests: '%' any run, '_' one character, escape optional.
bool unicodeLike(const QString &pattern, const QString &text, QChar escape);
