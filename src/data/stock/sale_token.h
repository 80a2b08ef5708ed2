#pragma once

#include <QString>

class DbConnection;

// Every sale of the sale dialog carries a token of the program's own, written on its outgo row in
// the sale's transaction. When the connection breaks while that transaction's COMMIT is on its way,
// the program cannot know whether the server took it; once connected again it finds out by the token.

// A new token (a random UUID), or an empty text when the database has no column for it yet (made by
// an earlier version and not upgraded): the sale is then written without one. Throws DbError.
QString NewSaleToken(DbConnection &connection);

enum class SaleOutcome { Recorded, NotRecorded, Unknown };

// Whether the sale of the article goodsId that carries token was recorded, asked on a new server
// session right after its COMMIT lost its answer (DbError::isCommitUnanswered). Unknown when the
// server cannot be reached, when its old session may still commit, and without a token. Throws nothing.
SaleOutcome FindSaleByToken(DbConnection &connection, int goodsId, const QString &token);
