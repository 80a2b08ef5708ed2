#pragma once
#include "core/clock.h"

#include <QDate>
#include <QString>

class DbCommand;
class DbRecordSet;

// The order sheets: their names in [Список листов заказа], their lines in [Лист заказа]. The
// program gives a sheet its ID; the table keeps each ID once.

// The sheet of the lines put on one while no sheet was chosen.
constexpr int NoOrderSheet = -1;

// A new sheet named name (a bound parameter). Its ID is the largest the table holds plus one,
// read and written in one transaction, so a chooser that has not seen the latest sheets cannot
// hand out an ID twice; when another workstation takes that ID first, the next one is tried.
// Returns the ID. Throws DbError, or TarvinError when no ID is left.
int AddOrderSheet(DbCommand &command, DbRecordSet &rows, const QString &name);

// Deletes the sheet and its lines in one transaction. Nothing for NoOrderSheet.
void DeleteOrderSheet(DbCommand &command, int sheetId);

// Deletes the lines whose sheet no longer exists; the lines put on no sheet stay. Returns how many.
int DeleteOrphanOrderLines(DbCommand &command);

// The articles running out, suggested for the sheet: every article whose remainder is at or below
// threshold and that was sold in the period (from and to invalid: at any time), not yet on the
// sheet, goes on it dated today with the quantity sold in the period. One statement.
struct RunningOutRequest
{
    int sheetId = NoOrderSheet;
    int threshold = 1;
    QDate from; // both invalid: the whole time
    QDate to;
    QDate today = Clock::today();
};
QString RunningOutGoodsSql(const RunningOutRequest &request);
// Runs it; returns the number of lines added.
int AddRunningOutGoods(DbCommand &command, const RunningOutRequest &request);
