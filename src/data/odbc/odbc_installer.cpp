#include "odbc_installer.h"

#include "odbc_attribute_block.h"
#include "odbc_library.h"

#include <QList>

#include <dlfcn.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace {

const char kDriversFile[] = "odbcinst.ini";
const char kDataSourcesFile[] = "odbc.ini";

// The installer's profile functions act on the user or the system file by its config mode;
// the fallback works on the user's and puts the mode back as it was.
class ConfigModeScope
{
public:
    explicit ConfigModeScope(UWORD mode)
    {
        if (!LibOdbcInst::SQLGetConfigMode(&m_saved))
            m_saved = ODBC_BOTH_DSN;
        LibOdbcInst::SQLSetConfigMode(mode);
    }
    ~ConfigModeScope() { LibOdbcInst::SQLSetConfigMode(m_saved); }
    ConfigModeScope(const ConfigModeScope &) = delete;
    ConfigModeScope &operator=(const ConfigModeScope &) = delete;

private:
    UWORD m_saved = ODBC_BOTH_DSN;
};

QList<DWORD> installerErrorCodes()
{
    QList<DWORD> codes;
    for (WORD i = 1; i <= 8; ++i) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD length = 0;
        if (LibOdbcInst::SQLInstallerError(i, &code, message, sizeof message, &length) != SQL_SUCCESS)
            break;
        codes.append(code);
    }
    return codes;
}

QByteArray driverValue(const QByteArray &driver, const char *key)
{
    char value[1024] = {};
    int length =
        LibOdbcInst::SQLGetPrivateProfileString(driver.constData(), key, "", value, sizeof value, kDriversFile);
    return length > 0 ? QByteArray(value) : QByteArray();
}

// Whether the driver's set-up library can be loaded and offers ConfigDSN; when it does, a failed
// request was refused by the routine itself and is not ours to redo.
bool hasSetupRoutine(const QByteArray &driver)
{
    QByteArray library = driverValue(driver, "Setup64");
    if (library.isEmpty())
        library = driverValue(driver, "Setup");
    if (library.isEmpty())
        return false;
    void *handle = dlopen(library.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    const bool found = dlsym(handle, "ConfigDSN") || dlsym(handle, "ConfigDSNW");
    dlclose(handle);
    return found;
}

struct Pair
{
    QByteArray key;
    QByteArray value;
};

QList<Pair> splitPairs(const QByteArray &block)
{
    QList<Pair> pairs;
    for (const QByteArray &text : OdbcAttributePairs(block)) {
        const qsizetype eq = text.indexOf('=');
        if (eq <= 0)
            pairs.append({text, QByteArray()});
        else
            pairs.append({text.left(eq), text.mid(eq + 1)});
    }
    return pairs;
}

QByteArray dataSourceName(const QList<Pair> &pairs)
{
    for (const Pair &pair : pairs)
        if (pair.key.compare("DSN", Qt::CaseInsensitive) == 0)
            return pair.value;
    return QByteArray();
}

bool userDataSourceExists(const QByteArray &name)
{
    // The keys of its section; an absent section has none.
    char keys[4096] = {};
    return LibOdbcInst::SQLGetPrivateProfileString(name.constData(), nullptr, "", keys, sizeof keys, kDataSourcesFile) >
           0;
}

bool writeUserDataSource(const QByteArray &driver, const QList<Pair> &pairs)
{
    const QByteArray name = dataSourceName(pairs);
    if (name.isEmpty())
        return false;
    ConfigModeScope userFile(ODBC_USER_DSN);
    // SQLWriteDSNToIni would count the name's length in bytes and refuse 17 Russian letters;
    // the name has been checked in characters (IsValidDataSourceName), so the section is written here.
    LibOdbcInst::SQLRemoveDSNFromIni(name.constData());
    if (!LibOdbcInst::SQLWritePrivateProfileString(name.constData(), "Driver", driver.constData(), kDataSourcesFile))
        return false;
    for (const Pair &pair : pairs) {
        if (pair.key.compare("DSN", Qt::CaseInsensitive) == 0)
            continue;
        if (pair.key.isEmpty() ||
            !LibOdbcInst::SQLWritePrivateProfileString(name.constData(), pair.key.constData(), pair.value.constData(),
                                                       kDataSourcesFile)) {
            // No half-written data source stays behind.
            LibOdbcInst::SQLRemoveDSNFromIni(name.constData());
            return false;
        }
    }
    return true;
}

bool removeUserDataSource(const QList<Pair> &pairs)
{
    const QByteArray name = dataSourceName(pairs);
    if (name.isEmpty())
        return false;
    ConfigModeScope userFile(ODBC_USER_DSN);
    // The installer's removal also succeeds for a name it does not know; a set-up routine does not.
    if (!userDataSourceExists(name))
        return false;
    return LibOdbcInst::SQLRemoveDSNFromIni(name.constData()) && !userDataSourceExists(name);
}

} // namespace

bool OdbcDriverInstalled(const QByteArray &driver)
{
    return !driverValue(driver, "Driver").isEmpty();
}

bool OdbcConfigDataSource(OdbcRequest request, const QByteArray &driver, const QByteArray &block)
{
    if (LibOdbcInst::SQLConfigDataSource(nullptr, WORD(request), driver.constData(), block.constData()))
        return true;
    // unixODBC answers "General installer error" both when it cannot reach a set-up routine
    // and for a driver it does not know; only the first case is redone here.
    if (!installerErrorCodes().contains(DWORD(ODBC_ERROR_GENERAL_ERR)))
        return false;
    if (!OdbcDriverInstalled(driver) || hasSetupRoutine(driver))
        return false;
    const QList<Pair> pairs = splitPairs(block);
    switch (request) {
    case OdbcRequest::AddDataSource:
        return writeUserDataSource(driver, pairs);
    case OdbcRequest::RemoveDataSource:
        return removeUserDataSource(pairs);
    }
    return false;
}
