#pragma once

class DbCommand;
class DbRecordSet;
class Money;
class QDate;

// What became of a change of a recorded sale. Only Written wrote anything.
enum class SaleChange {
    Written,
    NotInStock, // the stock does not cover the raise of the quantity
    Gone,       // the sale or its article was deleted meanwhile (on another workstation)
};

// Changes the recorded sale outgoId to newQuantity (0 deletes it) at price on date and corrects the
// article's out and remainder by the change. Runs inside the caller's transaction. The sale's row is
// locked before its old quantity is read, so two changes of one sale at once follow each other and
// out stays the sum of the article's sales. Throws TarvinError for a negative quantity and DbError
// when a statement fails.
SaleChange ChangeRecordedSale(DbCommand &command, DbRecordSet &rows, int outgoId, int newQuantity, const Money &price,
                              const QDate &date);
