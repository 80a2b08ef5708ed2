/*
 * Lists the ODBC data sources and asks the installer to define or remove one. The environment
 * handle is allocated in the constructor, freed in the destructor and used only for listing.
 * Creating and removing need no environment object: they check the values, turn them into
 * key=value pairs, pack these into an attribute block and hand it to OdbcConfigDataSource.
 */
#include "odbc_environment.h"

#include "core/tarvin_error.h"
#include "odbc_attribute_block.h"
#include "odbc_installer.h"

#include <sql.h>
#include <sqlext.h>

namespace {

constexpr int kNameBufferSize = SQL_MAX_DSN_LENGTH + 1; // 32 characters and a NUL
constexpr int kDescriptionBufferSize = 255;

bool allocateEnvironment(void **handle)
{
    SQLHENV env = SQL_NULL_HENV;
    const SQLRETURN result = SQLAllocEnv(&env);
    *handle = env;
    return SQL_SUCCEEDED(result);
}

// Data sources live in a text file of the driver manager; a line break would end the value
// there and start another key, and a NUL would end the block.
bool fitsProfile(const QString &value)
{
    return !value.contains(QChar(u'\n')) && !value.contains(QChar(u'\r')) && !value.contains(QChar(u'\0'));
}

// The value is joined without any escaping, so CreateDataSource and RemoveDataSource run
// fitsProfile on their texts before a block is built.
QByteArray pair(const char *key, const QString &value)
{
    return QByteArray(key) + '=' + value.toUtf8();
}

QByteArray pair(const char *key, qint32 value)
{
    return QByteArray(key) + '=' + QByteArray::number(value);
}

} // namespace

TODBCEnvironment::TODBCEnvironment(QObject *owner, Allocator allocate) : QObject(owner)
{
    // An allocator passed in takes precedence over the default one. When this throws, the class's
    // destructor does not run, so nothing is freed for a failed allocation.
    if (!(allocate ? allocate : allocateEnvironment)(&m_handle)) {
        m_handle = nullptr;
        throw TarvinError(QStringLiteral("Ошибка создания окружения ODBC"));
    }
}

TODBCEnvironment::~TODBCEnvironment()
{
    if (m_handle)
        SQLFreeEnv(SQLHENV(m_handle));
}

void TODBCEnvironment::ListDataSources(QStringList &target) const
{
    if (!m_handle)
        return;
    const SQLHENV env = SQLHENV(m_handle);
    SQLCHAR name[kNameBufferSize] = {};
    SQLCHAR description[kDescriptionBufferSize] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    // SQL_FETCH_FIRST starts the enumeration anew, so repeated listings on the same handle each
    // begin at the first name.
    SQLRETURN result = SQLDataSources(env, SQL_FETCH_FIRST, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength);
    target.clear();
    // SQL_SUCCESS_WITH_INFO counts as success, so an entry with a shortened description is still
    // listed; SQL_NO_DATA ends the loop just as an error does.
    while (SQL_SUCCEEDED(result)) {
        const char *text = reinterpret_cast<const char *>(name);
        // The length is taken from the buffer, because nameLength reports the full length even
        // when the name was cut to fit.
        target.append(QString::fromUtf8(text, qstrnlen(text, sizeof name)));
        result = SQLDataSources(env, SQL_FETCH_NEXT, name, sizeof name, &nameLength, description, sizeof description,
                                &descriptionLength);
    }
}

void ListDataSources(const TODBCEnvironment *environment, QStringList &target)
{
    if (environment)
        environment->ListDataSources(target);
}

QList<QByteArray> DataSourcePairs(const TExtProperties &p)
{
    QList<QByteArray> pairs = {
        pair("DSN", p.DSN),
        pair("DefaultDir", p.DefaultDir),
        pair("DBQ", p.DBQ),
        pair("MaxBufferSize", p.MaxBufferSize),
        pair("PageTimeout", p.PageTimeout),
        pair("MaxScanRows", p.MaxScanRows),
        pair("Threads", p.Threads),
    };
    // An empty user name leaves the key out altogether instead of writing "UID=".
    if (!p.UID.isEmpty())
        pairs.append(pair("UID", p.UID));
    return pairs;
}

QByteArray CreateDataSourceBlock(const TExtProperties &p)
{
    // The SQLite ODBC driver finds its file under "Database"; it does not read DBQ.
    return OdbcAttributeBlock(DataSourcePairs(p) << pair("Database", p.DBQ));
}

QByteArray RemoveDataSourceBlock(const QString &name)
{
    // For the name "shop" the block is "DSN=shop" filled with NULs to 256 bytes.
    return OdbcAttributeBlock({pair("DSN", name)});
}

bool RemoveDataSource(const QString &name)
{
    if (name.isEmpty() || !fitsProfile(name))
        return false;
    return OdbcConfigDataSource(OdbcRequest::RemoveDataSource, OdbcDriverName, RemoveDataSourceBlock(name));
}

bool CreateDataSource(const TExtProperties &p)
{
    // One unfit text refuses the whole request before the installer is called; the numeric
    // properties become plain digits and need no check.
    for (const QString &value : {p.DSN, p.DBQ, p.DefaultDir, p.UID})
        if (!fitsProfile(value))
            return false;
    return OdbcConfigDataSource(OdbcRequest::AddDataSource, OdbcDriverName, CreateDataSourceBlock(p));
}
