/*
 * Sorts a failed statement's error into lost connection or ordinary failure. connectionBroken
 * picks the test by engine: the native driver handle behind the QSqlDatabase is asked first, and
 * for PostgreSQL the error's SQLSTATE can settle it as well.
 */
#include "connection_loss.h"

#include "data/odbc/odbc_library.h"
#include "data/postgres/libpq_library.h"
#include "data/postgres/postgres_handle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <sql.h>
#include <sqlext.h>

namespace {

bool serverEndsSession(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
           code == QLatin1String("57P03");
}

bool postgresConnectionBad(const QSqlDatabase &db)
{
    PGconn *connection = postgresHandle(db);
    return connection && LibPq::status(connection) == CONNECTION_BAD;
}

bool odbcConnectionDead(const QSqlDatabase &db)
{
    if (!db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // The size check comes before the cast below, which reads the variant's bytes as a raw
    // SQLHANDLE; a missing or differently sized handle counts as not dead.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(SQLHANDLE))
        return false;
    SQLHANDLE connection = *static_cast<const SQLHANDLE *>(handle.constData());
    if (!connection)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r =
        LibOdbc::SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
    // A driver that cannot tell is taken at its word that the connection is alive.
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

} // namespace

bool connectionBroken(const QSqlDatabase &db, Engine engine, const QSqlError &error)
{
    switch (engine) {
    case Engine::Sqlite:
        return false;
    case Engine::PostgreSql:
        // Either sign is enough: an error 57P01 counts even while libpq does not report
        // CONNECTION_BAD.
        return postgresConnectionBad(db) || serverEndsSession(error);
    case Engine::Odbc:
        return odbcConnectionDead(db);
    }
    return false;
}
