#pragma once

#include <libpq-fe.h>

// The few libpq functions the data layer calls itself, loaded on their first call: the program
// links no libpq, whose libraries (TLS, Kerberos, LDAP) would otherwise load at every start. Qt's
// PostgreSQL driver has loaded the same library by the time a connection exists. Each throws
// TarvinError when the library is missing.
namespace LibPq {
ConnStatusType status(const PGconn *connection);
char *encryptPasswordConn(PGconn *connection, const char *password, const char *user, const char *algorithm);
char *errorMessage(const PGconn *connection);
void freemem(void *pointer);
} // namespace LibPq
