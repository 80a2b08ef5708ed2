#pragma once
#include "core/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class DbCommand;
class DbRecordSet;
class Money;

// The stock operations that several windows share. They run on the command and record set the
// caller lends them and begin no transaction of their own: the caller runs a sale inside a
// DbTransaction on the session connection and rolls back when an error comes out.

// in - out of the article; 0 when it does not exist. Leaves rows closed.
int AvailableQuantity(DbCommand &command, DbRecordSet &rows, int goodsId);

// Sells quantity of the article at the price shown in a money field on the given day. Refuses
// (false, nothing written, the message «…нет в наличаи» in refusal when given) a quantity of 0 or
// less or more than is in stock, also when another workstation sells the same pieces at the same
// moment; the caller shows it once its transaction is over. Otherwise raises out (only where the
// stock covers it), writes the outgo row, recomputes remainder, and posts NotifyGoodsChanged,
// NotifyRecalcLastSaleDate and NotifyLastSaleDate (the sale day as yyyymmdd), which inside a
// transaction reach the windows after its commit. Runs no events. Throws DbError when a statement fails.
bool SellGoods(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity, const QString &priceText,
               const QDate &date, QString *refusal = nullptr);
// The same at an amount already read from its field (checkedPrice) or from the database. A token
// (NewSaleToken) is written on the outgo row; without one the row has none.
bool SellGoods(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity, const Money &price, const QDate &date,
               QString *refusal = nullptr, const QString &token = {});

// The condition a statement that takes quantity from an article's stock appends to its WHERE: the
// statement changes no row when fewer pieces are on hand. Checked and written in one statement, the
// stock cannot be taken by another workstation in between (the row stays locked to the commit).
QString StockCoversSql(qint64 quantity);

// The condition a statement that adds quantity to an article's in (and to its remainder) appends
// to its WHERE: a delivery keeps in within 32 bits, a return (a negative quantity) leaves in - out
// at 0 or more. The statement then changes no row instead of going out of range or below zero.
QString DeliveryGuardSql(int quantity);
// Why such a statement changed no row, for the message that refuses the delivery. Leaves rows closed.
QString DeliveryRefusal(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity);
// The same for the change of a recorded income from oldQuantity to newQuantity, whose correction
// of in (newQuantity - oldQuantity) ran under DeliveryGuardSql and changed no row. Leaves rows closed.
QString IncomeChangeRefusal(DbCommand &command, DbRecordSet &rows, int goodsId, int oldQuantity, int newQuantity);

// The statements of the price-tag print list; empty when goodsId <= 0 (the caller then runs nothing).
QString PriceTagAddSql(int goodsId);
QString PriceTagRemoveSql(int goodsId);
QString PriceTagFindSql(int goodsId);

// Puts the article on the price-tag list. The list keeps an article once, so a second put fails in
// the database: that is AlreadyThere (the callers say "Уже в списке!"); any other failure is thrown.
enum class PriceTagPut { NotRun, Added, AlreadyThere };
PriceTagPut PutOnPriceTagList(DbCommand &command, DbRecordSet &rows, int goodsId);

// Prepares command with the insert of a new sales receipt named name (a bound parameter) created
// at now; the caller executes it and reads the receipt's ID with lastInsertId().
void NewReceiptStatement(DbCommand &command, const QString &name, const QDateTime &now = Clock::now());
