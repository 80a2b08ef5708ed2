#pragma once

#include "db_engine.h"

#include <QList>
#include <QPair>
#include <QString>

// An ODBC-style connection string: "KEY=value;KEY={value with ;};..." with keys compared
// without regard to letter case.
class ConnectionString
{
public:
    static ConnectionString parse(const QString &text);

    QString value(const QString &key) const; // empty when absent
    bool contains(const QString &key) const;
    void set(const QString &key, const QString &value);
    void remove(const QString &key);
    const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }
    // Back to text, braces around values that need them.
    QString toString() const;

private:
    QList<QPair<QString, QString>> m_pairs;
};

// The password a connection string carries (PWD= or Password=), for the login that keeps it out
// of the string it shows.
bool holdsPassword(const QString &connectionString);
// Removes the password keys from text and returns their value (empty when there was none). Text
// without such a key is left as it is.
QString takePassword(QString &text);
// Text with PWD= password added; text itself when the password is empty.
QString withPassword(const QString &text, const QString &password);

// Where a connection string leads once its data source (if any) is resolved.
struct ConnectionTarget
{
    Engine engine = Engine::Odbc;
    QString driverName;  // the ODBC driver, as the string or the data source names it
    QString database;    // SQLite: the file; PostgreSQL: the database name
    QString host;        // PostgreSQL
    int port = 0;        // PostgreSQL; 0 for the default
    QString user;        // PostgreSQL
    QString password;    // PostgreSQL; never shown
    QString odbcString;  // Odbc: what Qt's ODBC driver is given as the database name
    QString description; // for messages: the data source name or the file, no secrets
};

// Resolves "DSN=N", "Provider=...;DSN=N" and "Driver=...;..." strings. A data source is looked up
// with the ODBC installer (its driver and attributes, user data sources before system ones).
// Throws DbError when the string is empty or names a data source that does not exist.
ConnectionTarget resolveConnectionString(const QString &connectionString);

// The installer's view of a data source: its driver and the value of one attribute.
QString dataSourceDriver(const QString &dsn);
QString dataSourceAttribute(const QString &dsn, const QString &attribute);
// The library file of an installed ODBC driver ("Driver=" in odbcinst.ini), empty when unknown.
QString driverLibrary(const QString &driver);
