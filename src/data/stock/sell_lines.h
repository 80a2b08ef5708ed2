#pragma once

#include "money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class DbCommand;
class DbRecordSet;

// The sale of a list of goods in one go: the basket and the sales receipts sell their lines here.

// One line as its sale takes it: read from the database just before the sale, never from the
// texts on screen.
struct SaleLine
{
    int goodsId = 0;
    QString name;
    int quantity = 0;
    Money price;
    bool operator==(const SaleLine &) const = default;
};
using SaleLines = QList<SaleLine>;

// The lines of a listing statement whose rows carry Named, price, ID and num, in its order.
// Leaves rows closed.
SaleLines ReadSaleLines(DbCommand &command, DbRecordSet &rows, const QString &statement);

// Every line that is in stock (the basket), or all lines or none (a receipt).
enum class LinesSale { WhatIsInStock, AllOrNothing };

struct SaleOfLines
{
    enum class Result {
        DateRefused, // the clerk's date rules refused it (and said so); nothing ran
        Sold,        // committed: sold was written off, refused was not
        NotSold,     // all or nothing, and the lines in refused were short: nothing written off
        Failed,      // an error (its text in error): rolled back, nothing written off
    };
    Result result = Result::Failed;
    SaleLines sold;
    SaleLines refused;
    QString error;
};

// The window's own statements of its sale, run inside the transaction after the lines and before
// the commit (the basket removes what it sold, a receipt is marked paid); a throw rolls all back.
using SaleCompletion = std::function<void(DbCommand &command, DbRecordSet &rows, const SaleLines &sold)>;

// Sells the lines dated day through SellGoods in one transaction on command's connection, which
// must be the session's: the clerk's date rules first, then every line in order, then complete,
// then the commit. The transaction asks nothing and runs no events; its news reaches the windows
// after the commit, none after a rollback. Shows nothing but the date refusal (before the
// transaction); the caller tells the outcome.
SaleOfLines SellLines(DbCommand &command, DbRecordSet &rows, const SaleLines &lines, LinesSale mode, const QDate &day,
                      const SaleCompletion &complete = {});

// The lines' names for a message: each in quotes, joined by ", ".
QString LineNames(const SaleLines &lines);
