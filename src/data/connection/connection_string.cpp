/*
 * Splits connection strings into ordered key and value pairs, writes them back, and works out
 * which engine and database a string leads to. resolveConnectionString parses the text, takes the
 * driver from the string or else from the ODBC installer's settings, derives the engine from the
 * driver, and then fills the fields that engine needs. The password helpers use the same parser,
 * so quoting and letter case are treated alike everywhere. Nothing is cached: each lookup asks the
 * installer again.
 */
#include "connection_string.h"

#include "data/odbc/odbc_library.h"
#include "db_error.h"

#include <QFileInfo>
#include <odbcinst.h>

namespace {

// The keys under which a string may carry its password.
const char *const PasswordKeys[] = {"PWD", "Password"};

QString installerString(const QString &section, const QString &entry, const char *file)
{
    char buffer[4096] = {};
    const QByteArray s = section.toUtf8();
    const QByteArray e = entry.toUtf8();
    const int n =
        LibOdbcInst::SQLGetPrivateProfileString(s.constData(), e.constData(), "", buffer, int(sizeof buffer), file);
    // A missing entry and an empty one both end as an empty text, so callers cannot tell them
    // apart.
    if (n <= 0)
        return {};
    return QString::fromUtf8(buffer, qstrnlen(buffer, sizeof buffer)).trimmed();
}

bool dataSourceExists(const QString &dsn)
{
    // The section list of odbc.ini: NUL-separated names, double NUL at the end.
    char buffer[16384] = {};
    const int n = LibOdbcInst::SQLGetPrivateProfileString(nullptr, nullptr, "", buffer, int(sizeof buffer), "ODBC.INI");
    const char *p = buffer;
    // Each step skips a name and its NUL: for "A\0Bc\0\0" p stands at 0, then 2, then stops at the
    // empty name at 5. qMax turns a negative result into an empty list.
    while (p < buffer + qMax(0, n) && *p) {
        if (QString::fromUtf8(p).compare(dsn, Qt::CaseInsensitive) == 0)
            return true;
        p += qstrlen(p) + 1;
    }
    return false;
}

Engine engineForDriver(const QString &driver)
{
    const QString library = driverLibrary(driver);
    // Name and library file are searched together, so a driver installed under a name of its own
    // is still recognised by its file, such as psqlodbcw.so. Whatever matches neither engine is
    // treated as plain ODBC.
    const QString both = (driver + QLatin1Char(' ') + library).toLower();
    if (both.contains(QLatin1String("sqlite3")))
        return Engine::Sqlite;
    if (both.contains(QLatin1String("postgres")) || both.contains(QLatin1String("psqlodbc")))
        return Engine::PostgreSql;
    return Engine::Odbc;
}

// The first of several attribute names that has a value: the string's own before the data source's.
QString attribute(const ConnectionString &cs, const QString &dsn, std::initializer_list<const char *> names)
{
    // All the names are tried in the string before any is tried in the data source, so "Host" in
    // the string wins over "Server" in the data source. An empty value counts as absent.
    for (const char *name : names) {
        const QString v = cs.value(QLatin1String(name));
        if (!v.isEmpty())
            return v;
    }
    if (dsn.isEmpty())
        return {};
    for (const char *name : names) {
        const QString v = dataSourceAttribute(dsn, QLatin1String(name));
        if (!v.isEmpty())
            return v;
    }
    return {};
}

} // namespace

// Reads pair by pair from left to right, keeping order and duplicates. For example " DSN=shop;
// PWD={a;b}" gives (DSN, shop) and (PWD, a;b). Malformed text does not throw; an empty text gives
// no pairs.
ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const int eq = text.indexOf(u'=', i);
        // A tail without '=' becomes a key with an empty value, and parsing ends there.
        if (eq < 0) {
            cs.m_pairs.append({text.mid(i).trimmed(), QString()});
            break;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && text[i] == u'{') {
            // A braced value runs to the matching '}' ("}}" stands for one '}').
            ++i;
            while (i < n) {
                // Inside braces a semicolon is plain text and spaces are kept: "{a}}b;c}" reads as
                // "a}b;c". Without a closing brace the value runs to the end of the text.
                if (text[i] == u'}') {
                    if (i + 1 < n && text[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Text between the closing brace and the next semicolon is dropped.
            while (i < n && text[i] != u';')
                ++i;
        } else {
            const int semi = text.indexOf(u';', i);
            const int end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        cs.m_pairs.append({key, value});
    }
    return cs;
}

QString ConnectionString::value(const QString &key) const
{
    // With duplicate keys the first one counts, here and in set().
    for (const auto &p : m_pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &p : m_pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::set(const QString &key, const QString &value)
{
    for (auto &p : m_pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_pairs.append({key, value});
}

void ConnectionString::remove(const QString &key)
{
    // Takes out every pair with the key, not just the first, so takePassword leaves no second copy
    // behind.
    m_pairs.removeIf([&](const QPair<QString, QString> &p) { return p.first.compare(key, Qt::CaseInsensitive) == 0; });
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &p : m_pairs) {
        QString v = p.second;
        // Outer spaces need braces too, because parse trims a bare value. A '}' inside is doubled,
        // so "a}b" is written as "{a}}b}" and parse reads it back unchanged.
        if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v != v.trimmed())
            v = QLatin1Char('{') + v.replace(QLatin1String("}"), QLatin1String("}}")) + QLatin1Char('}');
        parts << p.first + QLatin1Char('=') + v;
    }
    return parts.join(QLatin1Char(';'));
}

bool holdsPassword(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    for (const char *key : PasswordKeys)
        if (!cs.value(QLatin1String(key)).isEmpty())
            return true;
    return false;
}

QString takePassword(QString &text)
{
    ConnectionString cs = ConnectionString::parse(text);
    QString password;
    bool held = false;
    for (const char *key : PasswordKeys) {
        if (!cs.contains(QLatin1String(key)))
            continue;
        held = true;
        // The first non-empty value is returned, PWD before Password, but both keys are removed
        // whichever one supplied it.
        if (password.isEmpty())
            password = cs.value(QLatin1String(key));
        cs.remove(QLatin1String(key));
    }
    // toString may change spacing and braces, so the text is rewritten only if a password key was
    // really there, even an empty one.
    if (held)
        text = cs.toString();
    return password;
}

QString withPassword(const QString &text, const QString &password)
{
    if (password.isEmpty())
        return text;
    ConnectionString pwd;
    // Going through ConnectionString gives the password its braces when needed: "x;y" is added as
    // PWD={x;y}.
    pwd.set(QStringLiteral("PWD"), password);
    QString rest = text.trimmed();
    // Trailing semicolons go first so that exactly one separates the parts: "DSN=a;;" becomes
    // "DSN=a;PWD=x".
    while (rest.endsWith(u';'))
        rest.chop(1);
    return rest.isEmpty() ? pwd.toString() : rest + u';' + pwd.toString();
}

QString dataSourceDriver(const QString &dsn)
{
    return installerString(dsn, QStringLiteral("Driver"), "ODBC.INI");
}

QString dataSourceAttribute(const QString &dsn, const QString &attribute)
{
    return installerString(dsn, attribute, "ODBC.INI");
}

QString driverLibrary(const QString &driver)
{
    if (driver.contains(u'/'))
        return driver; // a data source may name the library itself
    return installerString(driver, QStringLiteral("Driver"), "ODBCINST.INI");
}

ConnectionTarget resolveConnectionString(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (cs.pairs().isEmpty())
        throw DbError(QStringLiteral("Не задана строка подключения к базе данных."));

    ConnectionTarget target;
    const QString dsn = cs.value(QStringLiteral("DSN"));
    QString driver = cs.value(QStringLiteral("Driver"));
    // A Driver in the string takes precedence; the data source is then not checked for existence,
    // though its attributes can still fill gaps below.
    if (driver.isEmpty() && !dsn.isEmpty()) {
        if (!dataSourceExists(dsn))
            throw DbError(QStringLiteral("Источник данных ODBC \"%1\" не найден. Выберите другой источник "
                                         "или создайте его при входе.")
                              .arg(dsn));
        driver = dataSourceDriver(dsn);
    }
    // Both must be missing to fail here: a data source that exists but names no driver gets
    // through.
    if (driver.isEmpty() && dsn.isEmpty())
        throw DbError(QStringLiteral("В строке подключения нет ни источника данных (DSN=), ни драйвера (Driver=)."));
    target.driverName = driver;
    target.engine = engineForDriver(driver);
    target.description = dsn.isEmpty() ? driver : dsn;

    switch (target.engine) {
    case Engine::Sqlite:
        target.database = attribute(cs, dsn, {"Database", "DBQ"});
        if (target.database.isEmpty())
            throw DbError(
                QStringLiteral("Для источника \"%1\" не указан файл базы данных (Database=).").arg(target.description));
        target.description = QFileInfo(target.database).fileName();
        if (!dsn.isEmpty())
            target.description = dsn + QStringLiteral(" (") + target.database + QLatin1Char(')');
        else
            target.description = target.database;
        break;
    case Engine::PostgreSql: {
        target.database = attribute(cs, dsn, {"Database"});
        target.host = attribute(cs, dsn, {"Server", "Servername", "Host"});
        // A missing or non-numeric port becomes 0, which stands for the default.
        target.port = attribute(cs, dsn, {"Port"}).toInt();
        target.user = attribute(cs, dsn, {"UID", "Username", "UserName", "User"});
        target.password = attribute(cs, dsn, {"PWD", "Password"});
        // localhost appears in the description only; target.host stays empty.
        const QString where = target.host.isEmpty() ? QStringLiteral("localhost") : target.host;
        target.description = QStringLiteral("%1 на %2").arg(target.database, where);
        // For a data source Main on database shop without a host the text is "Main (shop на
        // localhost)".
        if (!dsn.isEmpty())
            target.description = dsn + QStringLiteral(" (") + target.description + QLatin1Char(')');
        break;
    }
    case Engine::Odbc: {
        // Qt's ODBC driver writes "DSN=" before a name that holds neither "DRIVER=" nor "SERVER=",
        // so a data source goes in as its bare name followed by the remaining attributes.
        ConnectionString rest = cs;
        // These two keys belong to OLE DB strings, not to ODBC, so they are not passed on to the
        // driver.
        rest.remove(QStringLiteral("Provider"));
        rest.remove(QStringLiteral("Persist Security Info"));
        if (!rest.contains(QStringLiteral("Driver")) && !rest.contains(QStringLiteral("Server")) && !dsn.isEmpty()) {
            // "Provider=P;DSN=shop;UID=ann" ends as "shop;UID=ann". The DSN pair has to go before
            // the tail is built, or the name would be there twice.
            rest.remove(QStringLiteral("DSN"));
            const QString tail = rest.toString();
            target.odbcString = tail.isEmpty() ? dsn : dsn + QLatin1Char(';') + tail;
        } else {
            target.odbcString = rest.toString();
        }
        break;
    }
    }
    return target;
}
