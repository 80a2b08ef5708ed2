#pragma once

#include <QList>
#include <QString>

// The texts of one price tag besides the goods name.
struct TLabelProperties
{
    QString producer;
    QString country;
    QString price; // in the currency format of the locale
    QString N1;
    QString category; // loaded, never shown on the tag
    QString N3;
};

// One entry of the tag list: the goods name and its tag texts, in the order the query gave them.
struct TagEntry
{
    QString text;
    TLabelProperties properties;
};

// The rows of the tag query as the price-tag window reads them; the caller sets the query up.
// Shaped as the data layer's record set: open, then eof / fields / next.
class TagRowSource
{
public:
    virtual ~TagRowSource() = default;
    // Runs the query; a database error is raised to the caller.
    virtual void open() = 0;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    // Raise when the row has no such column or its value cannot be read that way; a NULL
    // reads as empty text or 0.
    virtual QString asString(const QString &column) const = 0;
    virtual double asCurrency(const QString &column) const = 0;
};
