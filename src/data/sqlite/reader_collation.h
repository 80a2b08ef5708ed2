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

// The readers' order as a text that SQLite's binary order sorts: the places of the characters in an
// order-preserving code, shorter for ASCII and Russian letters than their UTF-8. Texts of equal
// keys differ in letter case at most, and then their own bytes decide: ORDER BY key, then the text
// in the binary order, orders as the collation does. SQLite sorts such keys by memcmp on its fast
// path, which a collation never takes. The function of this name gives the key of a text and any
// other value as it is.
inline constexpr char ReaderKeyFunction[] = "tarvin_ru_key";

// Room that writeReadersKey needs for a text of that many bytes.
constexpr qsizetype readersKeyCapacity(qsizetype textBytes)
{
    return 4 * textBytes + 4;
}

// Writes the key of text to out (readersKeyCapacity bytes); returns its length.
qsizetype writeReadersKey(QByteArrayView text, char *out);
QByteArray readersKey(QByteArrayView text);

void registerReaderCollation(sqlite3 *db);
