#pragma once

#include "data/stock/money.h"
#include "row_cursor.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DbConnection;
class DbRecordSet;
class RowCursor;

// One value of the current row of a record set.
class DbField
{
public:
    DbField() = default;
    DbField(const QString &name, const QVariant &value, ColumnKind kind = ColumnKind::Other)
        : m_name(name), m_value(value), m_kind(kind)
    {
    }

    QString name() const { return m_name; }
    bool isNull() const { return m_value.isNull(); }
    // NULL reads as 0, an empty text and an invalid date.
    int asInteger() const;
    QString asString() const;
    Money asMoney() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QVariant value() const { return m_value; }

private:
    QString m_name;
    QVariant m_value;
    ColumnKind m_kind = ColumnKind::Other;
};

// A field's text read without making a string where the engine allows: on SQLite a view of its own
// UTF-8 bytes, valid until the next row; elsewhere the field's text. The same text as asString().
struct DbTextView
{
    QByteArrayView utf8;
    QString text;
    bool isUtf8 = false;
};

// The rows of one statement, read forward. After open the first row is current (or eof() is
// true at once); fields are found by name without regard to letter case, Cyrillic too, or by
// position from 0.
class DbRecordSet
{
public:
    DbRecordSet();
    ~DbRecordSet();
    DbRecordSet(const DbRecordSet &) = delete;
    DbRecordSet &operator=(const DbRecordSet &) = delete;

    bool isOpen() const;
    bool eof() const;
    void next();
    void close();
    int fieldCount() const;
    QString fieldName(int position) const;
    // Throw DbError for a name or position the rows do not have, and when no row is current.
    DbField field(const QString &name) const;
    DbField field(int position) const;
    // The text of a field as asString() gives it, without a copy where the engine allows.
    DbTextView textView(int position) const;
    // The position of a field found by name, for reading many rows by position; throws as field().
    int fieldPosition(const QString &name) const;

private:
    friend class DbCommand;
    void attach(std::unique_ptr<RowCursor> cursor);
    std::unique_ptr<RowCursor> m_cursor;
};

// A statement to run on a connection: the stand-in for a command object. The text is in the
// program's dialect (names in brackets, #dates#, TOP, ...) and is translated for the engine;
// text a user typed goes in as a positional '?' parameter, never into the text.
class DbCommand
{
public:
    DbCommand();
    // Shares the session connection of that string (opened on first use).
    explicit DbCommand(const QString &connectionString);
    explicit DbCommand(std::shared_ptr<DbConnection> connection);
    ~DbCommand();

    void setConnectionString(const QString &connectionString);
    QString connectionString() const;
    // The connection the command runs on; opens it on first use. Throws DbError.
    DbConnection &connection();

    // Setting a new text forgets the parameters of the previous one.
    void setCommandText(const QString &sqlInTheProgramsDialect);
    QString commandText() const { return m_text; }
    // Binds the next '?' of the text, in order. A text with a control character (NUL and the like;
    // tabs and line breaks pass) throws TypedTextError.
    void addParameter(const QVariant &value);
    void clearParameters() { m_parameters.clear(); }

    // A statement without rows; returns the rows it changed.
    int execute();
    // A statement with rows; rows receives them (whatever it held before is closed).
    void open(DbRecordSet &rows);
    // The key the database gave the row of this command's last statement when it was an INSERT
    // (-1 otherwise, and for a table without a generated key the key of an earlier insert).
    qint64 lastInsertId() const;

private:
    std::shared_ptr<DbConnection> m_connection;
    QString m_connectionString;
    QString m_text;
    QList<QVariant> m_parameters;
    qint64 m_lastInsertId = -1;
    bool m_lastWasInsert = false;
};

// Tests count and read the statements the program runs: the listener receives every statement text,
// as the program wrote it, before it runs. An empty function removes the listener.
namespace DbTrace {
void setListener(std::function<void(const QString &sql)> listener);
}
