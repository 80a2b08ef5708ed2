/*
 * Forwards libpq calls to functions looked up at run time through one shared library object;
 * decltype reads only the prototypes, so the linker needs no libpq.
 */
#include "libpq_library.h"

#include "core/lazy_library.h"

namespace {

LazyLibrary &libpq()
{
    static LazyLibrary library(QStringLiteral("pq"), 5, QStringLiteral("libpq5"));
    return library;
}

} // namespace

// Each function is resolved once; when that throws, the next call tries again.
namespace LibPq {

ConnStatusType status(const PGconn *connection)
{
    static const auto f = libpq().function<decltype(PQstatus)>("PQstatus");
    return f(connection);
}

char *encryptPasswordConn(PGconn *connection, const char *password, const char *user, const char *algorithm)
{
    static const auto f = libpq().function<decltype(PQencryptPasswordConn)>("PQencryptPasswordConn");
    return f(connection, password, user, algorithm);
}

// The text belongs to the connection: callers copy it and do not free it.
char *errorMessage(const PGconn *connection)
{
    static const auto f = libpq().function<decltype(PQerrorMessage)>("PQerrorMessage");
    return f(connection);
}

// Releases memory that libpq allocated, such as the result of encryptPasswordConn.
void freemem(void *pointer)
{
    static const auto f = libpq().function<decltype(PQfreemem)>("PQfreemem");
    f(pointer);
}

} // namespace LibPq
