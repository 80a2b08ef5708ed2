/*
 * Forwards each call to the ODBC driver manager or its installer to a function looked up in a
 * shared library at run time. The wrappers of LibOdbc share one library object and those of
 * LibOdbcInst another, so work with one library does not need the other. A wrapper resolves its
 * function on first use, keeps the pointer in a local static and passes its arguments and result
 * through unchanged.
 */
#include "odbc_library.h"

#include "core/lazy_library.h"

namespace {

// A local static is built on the first call, not at program start, and C++ guards that first
// construction against concurrent callers.
LazyLibrary &odbc()
{
    static LazyLibrary library(QStringLiteral("odbc"), 2, QStringLiteral("libodbc2"));
    return library;
}

LazyLibrary &odbcInst()
{
    static LazyLibrary library(QStringLiteral("odbcinst"), 2, QStringLiteral("libodbcinst2"));
    return library;
}

} // namespace

// Each function is resolved once; when that throws, the next call tries again.
namespace LibOdbc {

SQLRETURN SQLAllocEnv(SQLHENV *environment)
{
    // decltype only reads the prototype from the header, so the name leaves no reference for the
    // linker; the leading :: names the C function and not this wrapper.
    static const auto f = odbc().function<decltype(::SQLAllocEnv)>("SQLAllocEnv");
    return f(environment);
}

SQLRETURN SQLFreeEnv(SQLHENV environment)
{
    static const auto f = odbc().function<decltype(::SQLFreeEnv)>("SQLFreeEnv");
    return f(environment);
}

SQLRETURN SQLDataSources(SQLHENV environment, SQLUSMALLINT direction, SQLCHAR *name, SQLSMALLINT nameSize,
                         SQLSMALLINT *nameLength, SQLCHAR *description, SQLSMALLINT descriptionSize,
                         SQLSMALLINT *descriptionLength)
{
    static const auto f = odbc().function<decltype(::SQLDataSources)>("SQLDataSources");
    return f(environment, direction, name, nameSize, nameLength, description, descriptionSize, descriptionLength);
}

SQLRETURN SQLGetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER size,
                            SQLINTEGER *length)
{
    static const auto f = odbc().function<decltype(::SQLGetConnectAttr)>("SQLGetConnectAttr");
    return f(connection, attribute, value, size, length);
}

} // namespace LibOdbc

namespace LibOdbcInst {

BOOL SQLGetConfigMode(UWORD *mode)
{
    static const auto f = odbcInst().function<decltype(::SQLGetConfigMode)>("SQLGetConfigMode");
    return f(mode);
}

BOOL SQLSetConfigMode(UWORD mode)
{
    // The mode stays in force for later profile calls, so a caller that changes it for one task
    // has to put it back.
    static const auto f = odbcInst().function<decltype(::SQLSetConfigMode)>("SQLSetConfigMode");
    return f(mode);
}

SQLRETURN SQLInstallerError(WORD error, DWORD *code, LPSTR message, WORD messageSize, WORD *messageLength)
{
    static const auto f = odbcInst().function<decltype(::SQLInstallerError)>("SQLInstallerError");
    return f(error, code, message, messageSize, messageLength);
}

int SQLGetPrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue, LPSTR buffer, int bufferSize,
                               LPCSTR file)
{
    // A null entry asks for the names of the section's keys instead of one value.
    static const auto f = odbcInst().function<decltype(::SQLGetPrivateProfileString)>("SQLGetPrivateProfileString");
    return f(section, entry, defaultValue, buffer, bufferSize, file);
}

BOOL SQLWritePrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR value, LPCSTR file)
{
    static const auto f = odbcInst().function<decltype(::SQLWritePrivateProfileString)>("SQLWritePrivateProfileString");
    return f(section, entry, value, file);
}

BOOL SQLRemoveDSNFromIni(LPCSTR dataSource)
{
    static const auto f = odbcInst().function<decltype(::SQLRemoveDSNFromIni)>("SQLRemoveDSNFromIni");
    return f(dataSource);
}

BOOL SQLWriteDSNToIni(LPCSTR dataSource, LPCSTR driver)
{
    static const auto f = odbcInst().function<decltype(::SQLWriteDSNToIni)>("SQLWriteDSNToIni");
    return f(dataSource, driver);
}

BOOL SQLConfigDataSource(HWND parent, WORD request, LPCSTR driver, LPCSTR attributes)
{
    // No length goes along with the attributes: the installer finds their end by the double NUL.
    static const auto f = odbcInst().function<decltype(::SQLConfigDataSource)>("SQLConfigDataSource");
    return f(parent, request, driver, attributes);
}

} // namespace LibOdbcInst
