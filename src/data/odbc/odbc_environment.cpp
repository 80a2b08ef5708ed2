#include "odbc_environment.h"

#include "core/tarvin_error.h"
#include "odbc_attribute_block.h"
#include "odbc_installer.h"
#include "odbc_library.h"

#include <sql.h>
#include <sqlext.h>

namespace {

// A name holds at most 32 characters, counted as characters: the driver manager keeps names in
// UTF-8, where a Russian letter takes two bytes and no character more than four.
constexpr int kMaxNameCharacters = SQL_MAX_DSN_LENGTH;
constexpr int kNameBufferSize = kMaxNameCharacters * 4 + 1;
constexpr int kDescriptionBufferSize = 255;
// The installer's own check counts bytes; these are the characters it refuses as well.
constexpr char kForbiddenNameCharacters[] = "[]{}(),;?*=!@\\";

// The length of the longest start of text that ends on a whole UTF-8 character.
qsizetype wholeCharactersLength(const QByteArray &text)
{
    const auto isContinuation = [&](qsizetype i) { return (uchar(text[i]) & 0xC0) == 0x80; };
    qsizetype lead = text.size() - 1;
    while (lead >= 0 && text.size() - lead <= 3 && isContinuation(lead))
        --lead;
    if (lead < 0)
        return text.size();
    const uchar first = uchar(text[lead]);
    const qsizetype needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return text.size() - lead >= needed ? text.size() : lead;
}

bool allocateEnvironment(void **handle)
{
    SQLHENV env = SQL_NULL_HENV;
    const SQLRETURN result = LibOdbc::SQLAllocEnv(&env);
    *handle = env;
    return SQL_SUCCEEDED(result);
}

// Data sources live in a text file of the driver manager; a line break would end the value
// there and start another key, and a NUL would end the block.
bool fitsProfile(const QString &value)
{
    return !value.contains(QChar(u'\n')) && !value.contains(QChar(u'\r')) && !value.contains(QChar(u'\0'));
}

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
    if (!(allocate ? allocate : allocateEnvironment)(&m_handle)) {
        m_handle = nullptr;
        throw TarvinError(QStringLiteral("Ошибка создания окружения ODBC"));
    }
}

TODBCEnvironment::~TODBCEnvironment()
{
    if (m_handle)
        LibOdbc::SQLFreeEnv(SQLHENV(m_handle));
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
    SQLRETURN result = LibOdbc::SQLDataSources(env, SQL_FETCH_FIRST, name, sizeof name, &nameLength, description,
                                               sizeof description, &descriptionLength);
    target.clear();
    while (SQL_SUCCEEDED(result)) {
        const char *text = reinterpret_cast<const char *>(name);
        target.append(DataSourceNameFromBytes(QByteArray(text, qstrnlen(text, sizeof name))));
        result = LibOdbc::SQLDataSources(env, SQL_FETCH_NEXT, name, sizeof name, &nameLength, description,
                                         sizeof description, &descriptionLength);
    }
}

QString DataSourceNameFromBytes(const QByteArray &bytes)
{
    const QString name = QString::fromUtf8(bytes.left(wholeCharactersLength(bytes)));
    if (name.size() <= kMaxNameCharacters)
        return name;
    // Counted in characters; a character beyond the first plane takes two places in a QString.
    const QList<uint> characters = name.toUcs4();
    return characters.size() <= kMaxNameCharacters
               ? name
               : QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), kMaxNameCharacters);
}

bool IsValidDataSourceName(const QString &name)
{
    if (name.isEmpty() || name.toUcs4().size() > kMaxNameCharacters)
        return false;
    for (const char c : QByteArrayView(kForbiddenNameCharacters))
        if (name.contains(QLatin1Char(c)))
            return false;
    return fitsProfile(name);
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
    if (!IsValidDataSourceName(p.DSN))
        return false;
    for (const QString &value : {p.DSN, p.DBQ, p.DefaultDir, p.UID})
        if (!fitsProfile(value))
            return false;
    return OdbcConfigDataSource(OdbcRequest::AddDataSource, OdbcDriverName, CreateDataSourceBlock(p));
}
