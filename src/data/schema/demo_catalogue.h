#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

// The content of a demo database of a spare-parts store, made without a database: the same
// reference date always gives the same content. Money is in kopecks, never in binary floating
// point. Identifiers are assigned here, from 1 in each table, so that the content is the same
// whatever the engine would generate.

struct DemoCountry
{
    int ID = 0;
    QString NAMED;
    QString NAMED_SHORT;
    QString ABR;
    bool operator==(const DemoCountry &) const = default;
};

struct DemoProducer
{
    int ID = 0;
    QString NAMED;
    int ID_COUNTRY = 0;
    QString DESCRIPTION;
    bool operator==(const DemoProducer &) const = default;
};

struct DemoSupplier
{
    int ID = 0;
    QString NAMED;
    QString TURNTO;
    QString POSITION;
    QString PHONE;
    QString FAX;
    bool operator==(const DemoSupplier &) const = default;
};

// A top-level category has PID = ID.
struct DemoCategory
{
    int ID = 0;
    int PID = 0;
    QString NAMED;
    bool operator==(const DemoCategory &) const = default;
};

struct DemoGoods
{
    int ID = 0;
    QString Named;
    int id_producer = 0;
    QString N1;
    QString N2; // may be empty
    QString N3;
    qint64 Price = 0; // kopecks
    int in = 0;
    int out = 0;
    int remainder = 0;
    int id_category = 0; // its one row of Товар_категория_товара
    bool operator==(const DemoGoods &) const = default;
};

struct DemoIncome
{
    int ID = 0;
    int id_goods = 0;
    int quantity = 0;
    qint64 price = 0; // purchase price per unit, kopecks
    QDate date;
    int id_maker = -1; // the supplier, -1 for none
    int ord = 0;       // line of its delivery note
    bool operator==(const DemoIncome &) const = default;
};

struct DemoOutgo
{
    int ID = 0;
    int id_goods = 0;
    int quantity = 0;
    qint64 price = 0; // sale price per unit, kopecks
    QDate date;
    bool operator==(const DemoOutgo &) const = default;
};

struct DemoOwner
{
    int ID = 1;
    QString Named;
    QString Phone;
    bool operator==(const DemoOwner &) const = default;
};

struct DemoCatalogue
{
    QList<DemoCountry> countries;
    QList<DemoProducer> producers;
    QList<DemoSupplier> suppliers;
    QList<DemoCategory> categories; // each top-level one before its sub-categories
    QList<DemoGoods> goods;
    QList<DemoIncome> incomes; // in order of date
    QList<DemoOutgo> outgo;    // in order of date
    DemoOwner owner;
    bool operator==(const DemoCatalogue &) const = default;
};

// Deliveries fall on working days of the six weeks up to reference, sales on the days after
// the goods arrived, up to reference itself; no sale takes more than was in stock that day.
DemoCatalogue MakeDemoCatalogue(const QDate &reference);

// An amount of kopecks as SQL writes money: "1234.50", "-0.05".
QString DemoMoneyText(qint64 kopecks);

// Runs one statement with its bound values; expected to raise on failure.
using DemoExecute = std::function<void(const QString &sql, const QVariantList &params)>;

// Writes the catalogue as INSERT statements into empty tables, referenced tables first.
// Texts go as bound parameters; identifiers, counters, money and dates are the program's own
// values and are written into the statement text. The keys are given explicitly, so on an
// engine with sequences the caller moves each sequence past the largest key afterwards.
// The caller runs it inside one transaction.
void WriteDemoCatalogue(const DemoCatalogue &catalogue, const DemoExecute &execute);
