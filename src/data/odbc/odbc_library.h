#pragma once

#include <odbcinst.h>
#include <sql.h>

// The driver manager's functions (libodbc) and its installer's (libodbcinst) that the data layer
// calls itself, loaded on their first call, as libpq_library.h does for libpq: the first window
// needs neither. Same names and arguments as the C functions; each throws TarvinError when its
// library is missing.
namespace LibOdbc {
SQLRETURN SQLAllocEnv(SQLHENV *environment);
SQLRETURN SQLFreeEnv(SQLHENV environment);
SQLRETURN SQLDataSources(SQLHENV environment, SQLUSMALLINT direction, SQLCHAR *name, SQLSMALLINT nameSize,
                         SQLSMALLINT *nameLength, SQLCHAR *description, SQLSMALLINT descriptionSize,
                         SQLSMALLINT *descriptionLength);
SQLRETURN SQLGetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER size,
                            SQLINTEGER *length);
} // namespace LibOdbc

namespace LibOdbcInst {
BOOL SQLGetConfigMode(UWORD *mode);
BOOL SQLSetConfigMode(UWORD mode);
SQLRETURN SQLInstallerError(WORD error, DWORD *code, LPSTR message, WORD messageSize, WORD *messageLength);
int SQLGetPrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue, LPSTR buffer, int bufferSize,
                               LPCSTR file);
BOOL SQLWritePrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR value, LPCSTR file);
BOOL SQLRemoveDSNFromIni(LPCSTR dataSource);
BOOL SQLWriteDSNToIni(LPCSTR dataSource, LPCSTR driver);
BOOL SQLConfigDataSource(HWND parent, WORD request, LPCSTR driver, LPCSTR attributes);
} // namespace LibOdbcInst
