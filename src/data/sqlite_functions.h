#pragma once

#include <QString>

struct sqlite3;

// SQLite's own LIKE, upper() and lower() fold ASCII letters only; these replacements fold every
// letter (Cyrillic included), so a search for "фильтр" finds "Фильтр масляный" as a Russian user
// expects. Also registers ReaderCollation. Registered on every SQLite connection the program opens.
void registerUnicodeFunctions(sqlite3 *db);

// The collation the adapter gives every ORDER BY term on SQLite: letters without regard to case,
// Ё and ё right after Е and е, then code points; equal texts in other case by code point.
inline constexpr char ReaderCollation[] = "tarvin_ru";
int compareForReaders(QStringView a, QStringView b);

// The LIKE match of those functions, for tests: '%' any run, '_' one character, escape optional.
bool unicodeLike(const QString &pattern, const QString &text, QChar escape);
