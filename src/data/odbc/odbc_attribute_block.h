#pragma once

#include <QByteArray>
#include <QList>

// The text handed to the ODBC installer: "key=value" pairs, each followed by a NUL,
// and one more NUL at the end.

// The block for these pairs: 256 bytes when they fit with their final NUL, otherwise just
// long enough for them and that NUL. It always ends in a double NUL.
QByteArray OdbcAttributeBlock(const QList<QByteArray> &pairs);

// The pairs of a block, up to its empty entry; a block without its double NUL ends at its size.
QList<QByteArray> OdbcAttributePairs(const QByteArray &block);
