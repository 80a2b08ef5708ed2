#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The ODBC driver the program defines its data sources for: the SQLite ODBC driver.
inline constexpr char OdbcDriverName[] = "SQLite3";

// What the login collected for a new data source.
struct TExtProperties
{
    qint32 MaxBufferSize = 2048; // kilobytes
    qint32 PageTimeout = 5;
    qint32 MaxScanRows = 8;
    qint32 Threads = 10;
    QString DSN;        // name of the new data source
    QString DBQ;        // full path of the database file
    QString DefaultDir; // folder of the database file, with the trailing separator
    QString UID;        // may be empty
};

// Owns one ODBC environment of the driver manager for the life of the main window.
class TODBCEnvironment : public QObject
{
    Q_OBJECT
public:
    // Stands in for SQLAllocEnv: stores the handle and says whether the allocation succeeded.
    using Allocator = bool (*)(void **handle);

    // Raises TarvinError "Ошибка создания окружения ODBC" when the driver manager gives no environment.
    explicit TODBCEnvironment(QObject *owner = nullptr, Allocator allocate = nullptr);
    ~TODBCEnvironment() override;
    TODBCEnvironment(const TODBCEnvironment &) = delete;
    TODBCEnvironment &operator=(const TODBCEnvironment &) = delete;

    // Replaces target with the names of the user and system data sources, in the driver manager's
    // order. A failing call ends the listing; the names read before it stay.
    void ListDataSources(QStringList &target) const;

private:
    void *m_handle = nullptr;
};

// The same for an environment that may be missing: then target is left alone.
void ListDataSources(const TODBCEnvironment *environment, QStringList &target);

// A name as the driver manager handed it over: whole characters only, and at most 32 of them.
QString DataSourceNameFromBytes(const QByteArray &bytes);

// Whether a new data source may have this name: 1 to 32 characters (not bytes), none of
// []{}(),;?*=!@ or a backslash, and no line break.
bool IsValidDataSourceName(const QString &name);

// Removes the user data source of that name. True when the installer reported success.
bool RemoveDataSource(const QString &name);

// Defines a user data source for the driver from p. True when the installer reported success;
// false, and nothing written, for a value the installer cannot hold (a line break or a NUL).
bool CreateDataSource(const TExtProperties &p);

// The pairs of a new data source, in the installer's order, without the driver's own ones.
QList<QByteArray> DataSourcePairs(const TExtProperties &p);
// The attribute block CreateDataSource hands to the installer: those pairs and then the
// driver's file attribute "Database".
QByteArray CreateDataSourceBlock(const TExtProperties &p);
// The attribute block RemoveDataSource hands to the installer.
QByteArray RemoveDataSourceBlock(const QString &name);
