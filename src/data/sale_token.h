#pragma once

#include <QString>

class DbConnection;

// Every sale of the sale dialog carries a token of the program's own, written on its outgo row in
// the sale's transaction. When the connection breaks while that transaction's COMMIT is on its way,
// the program cannot know whether the server took it; once connected again it finds out by the token.

// A new token (a random UUID), or an empty text when the database has no column for it yet (made by
// an earlier version and not upgraded): the sale is then written without one. Throws DbError.
QString NewSaleToken(DbConnection &connection);
