#pragma once

#include "sqlite_backup.h"

#include <QString>

// pg_dump as found on the PATH; empty when PostgreSQL's client programs are not installed.
QString pgDumpProgram();

// Dumps the PostgreSQL database of the connection string into the new file `destination` with
// pg_dump in its custom format (what pg_restore reads), then lists the dump with pg_restore when that
// is installed; an existing file is refused, never overwritten. A password in the string reaches
// pg_dump in a passfile of its own, never on a command line; without one, pg_dump takes it from
// PGPASSWORD, PGPASSFILE or ~/.pgpass as libpq does. Every other value goes in the environment, so
// none of them is read as options. progress gets the bytes written so far (total 0). Throws DbError,
// also when pg_dump is missing.
void dumpPostgresDatabase(const QString &connectionString, const QString &destination,
                          const ProgressCallback &progress = {});
