#pragma once

#include "sell_lines.h"

#include <QDate>
#include <QString>

class DbCommand;
class DbRecordSet;

// The basket's lines with their articles: Named, price, ID, num and the line's total.
QString BasketLinesStatement();

// Sells the basket's lines that are in stock (lines as read from the database before) and takes
// them out of the basket, in one transaction. A line that is no longer in the basket as it was
// read (sold, removed or changed on another workstation meanwhile) fails the whole sale: two
// workstations pressing "Продать" on one basket sell it once.
SaleOfLines SellBasket(DbCommand &command, DbRecordSet &rows, const SaleLines &lines, const QDate &day);
