#pragma once

#include <QByteArrayView>
#include <QStringView>

struct sqlite3;

// The collation the adapter gives every ORDER BY term on SQLite: letters without regard to case,
// Ё and ё right after Е and е, then code points; equal texts in other case by their bytes (capitals
// first). PostgreSQL orders by the database's own collation instead.
inline constexpr char ReaderCollation[] = "tarvin_ru";

int compareForReaders(QStringView a, QStringView b);

// The same order on UTF-8 as SQLite hands it over. Any bytes are taken: a broken sequence is read
// as a character the way compareForReadersDecoding reads it.
int compareForReadersUtf8(QByteArrayView a, QByteArrayView b);

// The order as defined, each character decoded and its place found through Qt's case table; the
// other two give the same result by tables, and the tests hold them to it.
int compareForReadersDecoding(QByteArrayView a, QByteArrayView b);

void registerReaderCollation(sqlite3 *db);
