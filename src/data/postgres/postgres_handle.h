#pragma once

class QSqlDatabase;
struct pg_conn;

// The libpq connection under a connection of Qt's PostgreSQL driver; nullptr for any other driver.
pg_conn *postgresHandle(const QSqlDatabase &db);
