/*
 * Builds a private set of ODBC configuration files in a temporary folder and points the process's
 * environment at it for as long as the object lives. The constructor registers the drivers it
 * finds on the machine, and addDataSource then adds sources to the user's list. The destructor
 * puts the two variables back.
 */
#include "odbc_sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Returns the first hit with links resolved, trying each name in one folder before going on to the
// next, or an empty string when nothing is found.
QString findLibrary(const QStringList &names)
{
    for (const QString &dir :
         {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"), QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
          QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib64")})
        for (const QString &name : names) {
            const QFileInfo f(dir + QLatin1Char('/') + name);
            if (f.exists())
                return f.canonicalFilePath();
        }
    return {};
}

// Adds one section at the end of the file, creating the file if needed. A failure aborts the test
// program, since later results would mean nothing without the section.
void appendSection(const QString &path, const QString &name, const QMap<QString, QString> &values)
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(path));
    QTextStream out(&file);
    out << "[" << name << "]\n";
    for (auto it = values.begin(); it != values.end(); ++it)
        out << it.key() << "=" << it.value() << "\n";
    out << "\n";
}

} // namespace

OdbcSandbox::OdbcSandbox() : m_oldSys(qgetenv("ODBCSYSINI")), m_oldUser(qgetenv("ODBCINI"))
{
    m_sqliteLibrary = findLibrary({QStringLiteral("libsqlite3odbc.so")});
    const QString postgresLibrary = findLibrary({QStringLiteral("psqlodbcw.so")});
    const QString inst = m_dir.filePath(QStringLiteral("odbcinst.ini"));
    if (!m_sqliteLibrary.isEmpty()) {
        appendSection(inst, QStringLiteral("SQLite3"), {{QStringLiteral("Driver"), m_sqliteLibrary}});
        const QString other = m_dir.filePath(QStringLiteral("libother.so"));
        // The link gives the same library a second file name.
        QFile::link(m_sqliteLibrary, other);
        appendSection(inst, otherDriverName(), {{QStringLiteral("Driver"), other}});
    }
    if (!postgresLibrary.isEmpty())
        appendSection(inst, QStringLiteral("PostgreSQL Unicode"), {{QStringLiteral("Driver"), postgresLibrary}});
    // Opening for writing creates both lists empty.
    QFile(m_dir.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
    QFile(m_dir.filePath(QStringLiteral("user.ini"))).open(QIODevice::WriteOnly);
    qputenv("ODBCSYSINI", m_dir.path().toUtf8());
    qputenv("ODBCINI", m_dir.filePath(QStringLiteral("user.ini")).toUtf8());
}

OdbcSandbox::~OdbcSandbox()
{
    // A null value means the variable was not set before, so it is removed again rather than left
    // set to an empty text.
    if (m_oldSys.isNull())
        qunsetenv("ODBCSYSINI");
    else
        qputenv("ODBCSYSINI", m_oldSys);
    if (m_oldUser.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", m_oldUser);
}

void OdbcSandbox::addDataSource(const QString &name, const QString &driver, const QMap<QString, QString> &attributes)
{
    QMap<QString, QString> values = attributes;
    // Inserted last, so driver replaces a "Driver" entry that the attributes may carry.
    values.insert(QStringLiteral("Driver"), driver);
    appendSection(m_dir.filePath(QStringLiteral("user.ini")), name, values);
}
