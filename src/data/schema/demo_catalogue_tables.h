#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed material the demo catalogue is made of: countries, producers, suppliers, cars,
// and the category tree with the kinds of article each sub-category holds.
// Part numbers are patterns: '#' stands for a digit, '@' for a capital Latin letter.
namespace DemoTables {

struct Country
{
    QString named;
    QString shortName;
    QString abr;
};

struct Producer
{
    QString named;
    QString country; // short name of its country
    QString description;
    QStringList numberPatterns;
};

struct Supplier
{
    QString named;
    QString turnTo;
    QString position;
    QString phone;
    QString fax;
};

struct Car
{
    QString named;
    QStringList oemPatterns; // how its maker numbers parts
};

struct ArticleKind
{
    QString named;
    int priceFrom = 0; // roubles
    int priceTo = 0;
    int quantityMax = 0; // largest quantity of one delivery
    QStringList producers;
};

struct SubCategory
{
    QString named;
    QList<ArticleKind> kinds;
};

struct TopCategory
{
    QString named;
    QList<SubCategory> subs;
};

const QList<Country> &countries();
const QList<Producer> &producers();
const QList<Supplier> &suppliers();
const QList<Car> &cars();
const QList<TopCategory> &categoryTree();

} // namespace DemoTables
