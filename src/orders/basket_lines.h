#pragma once

#include "data/stock/money.h"

#include <QString>

class DbCommand;
class DbRecordSet;
class TReportList;

// The lines list of the basket, which the receipts window shows the same way: a running number,
// the article's name, the quantity, the article's current price and the line's sum.
namespace BasketLines {

enum Column { ColNumber, ColNamed, ColQuantity, ColPrice, ColSum };

// The five columns with the tags their headers order by (positions in the listing statement).
void setUpList(TReportList *list);

// Lists the rows of statement (Named, price, ID, num, total) into list, the goods ID as each row's
// ID, and returns their total. A failing statement leaves the list as it was and is thrown.
MoneyTotal fill(TReportList *list, DbCommand &command, DbRecordSet &rows, const QString &statement);

} // namespace BasketLines
