#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

// What a column holds, as the schema declares it; decides how a field reads as text.
enum class ColumnKind { Integer, Decimal, Text, Date, DateTime, Other };

// The engine's side of a record set: the current row of one statement's result, read forward.
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    virtual bool atEnd() const = 0;
    virtual void next() = 0; // throws DbError
    virtual int columnCount() const = 0;
    virtual const QString &columnName(int column) const = 0;
    virtual ColumnKind columnKind(int column) const = 0;
    // Dates as QDate/QDateTime on every engine; NULL as an invalid QVariant.
    virtual QVariant value(int column) const = 0;
    // A text value as the engine keeps it, valid until the next row: its UTF-8 bytes without a copy
    // where the engine holds them so and they read as value() would give them; false otherwise.
    virtual bool utf8Text(int column, QByteArrayView *bytes) const
    {
        Q_UNUSED(column);
        Q_UNUSED(bytes);
        return false;
    }

    // The column of that name without regard to letter case (Cyrillic too); -1 when none.
    int indexOf(const QString &name) const;

private:
    // The windows read the same few names on every row: the last names asked for are found by a
    // plain comparison (usually of the same literal's address) before any hashing.
    struct Recent
    {
        QString name;
        int index = -1;
    };
    static constexpr int RecentCount = 16;
    mutable Recent m_recent[RecentCount];
    mutable int m_nextRecent = 0;
    mutable QHash<QString, int> m_byName; // as the callers wrote the names
    mutable QHash<QString, int> m_byFolded;
};
