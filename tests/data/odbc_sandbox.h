#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// ODBC data sources of the suite's own: ODBCSYSINI and ODBCINI point into a temporary folder, so
// the machine's data sources are neither read nor changed. The drivers are those Debian installs
// (SQLite3, PostgreSQL Unicode) and "Другой драйвер", the SQLite ODBC driver under a name and file
// the data layer does not recognise, which therefore goes through Qt's ODBC driver.
class OdbcSandbox
{
public:
    OdbcSandbox();
    ~OdbcSandbox();

    bool hasSqliteDriver() const { return !m_sqliteLibrary.isEmpty(); }
    // Adds (or replaces) a data source of this user.
    void addDataSource(const QString &name, const QString &driver, const QMap<QString, QString> &attributes);
    QString folder() const { return m_dir.path(); }

    static QString otherDriverName() { return QStringLiteral("Другой драйвер"); }

private:
    QTemporaryDir m_dir;
    QString m_sqliteLibrary;
    QByteArray m_oldSys, m_oldUser;
};
