#pragma once

#include <QStringList>

class DbCommand;
class DbRecordSet;

// A small shop: five articles in four categories, producers with and without a country, one
// article without a producer, deliveries and sales whose counters agree, the price-tag list, two
// order sheets and an orphan order line, the basket, two receipts and the owner row. Written in
// the program's dialect, so loading it already runs the adapter.
void loadStatementFixture(DbCommand &command);

// The rows of the current statement of rows, each as its fields joined with "|": NULL as "∅",
// dates as yyyy-mm-dd, date-times as yyyy-mm-dd hh:mm, decimals with a point and 2 to 4 places.
QStringList readRows(DbRecordSet &rows);
