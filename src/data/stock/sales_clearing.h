#pragma once

#include <QDate>

class DbCommand;

// The clearing of sale records and the reset of the stock book. Each runs its statements in one
// transaction on the command's connection: a failure half way leaves every counter and record as
// it was (run one by one, a failed delete after lowered counters would lower them twice on the
// next attempt). Every branch ends with remainder = in - out for all goods. Throws DbError. Each
// reports its statements as progress; cancelled, it rolls back and throws Progress::Cancelled.

// The sales dated start..end, both days included: their quantities off the goods' out, then the
// records. The caller refuses start > end.
void ClearSalesOfPeriod(DbCommand &command, const QDate &start, const QDate &end);
// Every sale record; out of every goods with a sale becomes 0.
void ClearAllSales(DbCommand &command);
// Every delivery and sale record; in, out and remainder of every goods become 0.
void ResetStockBook(DbCommand &command);
