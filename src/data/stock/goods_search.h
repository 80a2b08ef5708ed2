#pragma once

#include <QString>

class DbCommand;

// The search over all goods: articles whose name contains the text, or whose "№ детали",
// "Альт. №" or "№ производителя" contains it once both are normalised (NormalisedPartNumber).
// The select list, by position: 1 Named, 2 Producer, 3 Price, 4 in - out as Total, 5 N1, 6 N2,
// 7 N3, 8 ID. An empty text finds every article; a producer above 0 keeps only its articles.
// Prepares command with the statement (the text bound as parameters) and orderBy appended.
void PrepareGoodsSearch(DbCommand &command, const QString &text, int producerId, const QString &orderBy);

// A part number as the search compares it: Latin letters in upper case, the Cyrillic letters that
// look like Latin ones (А В Е К М Н О Р С Т Х, either case) as those, and no blanks, dashes, dots
// or slashes. "0 986-452.041" and "0986452041" are the same number.
QString NormalisedPartNumber(const QString &number);
