#pragma once

#include <QString>
#include <memory>

class DbConnection;

// Whether the database folds Russian letters when it compares text without regard to case, as
// every search of the program does (LIKE). A PostgreSQL database made with the character type C
// folds Latin letters only, so "Фильтр" would not match "ФИЛЬТР". Throws DbError when the
// database cannot be asked.
bool foldsRussianLetters(const std::shared_ptr<DbConnection> &connection);

// The character type (LC_CTYPE) of a PostgreSQL database, for messages; empty on other engines.
QString characterType(const std::shared_ptr<DbConnection> &connection);
