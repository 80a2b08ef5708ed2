#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

// The database roles of a store whose workstations share one PostgreSQL database: a group role for
// the administrators' workstations and one for the clerks', each with the rights its workstations
// need on this database and nothing else (no table of its own, no change to a table's definition),
// and login roles that belong to one of them. Roles are the server's, the rights this database's:
// the groups are named after the database, so two stores on one server keep apart.
namespace StoreRoles {

enum class Kind { Administrator, Clerk };

// "<database>_administrators" and "<database>_clerks".
QString groupName(const QString &database, Kind kind);

// What clerk mode writes: a table and the privileges on it ("INSERT, UPDATE, DELETE", or "UPDATE"
// on the listed columns only). Everything else a clerk only reads.
struct TableRight
{
    QString table;
    QString privileges;
    QStringList columns; // empty: the whole row
};
QList<TableRight> clerkWrites();

// Creates the two groups when the server has none of those names and grants them their rights on
// the connection's database: CONNECT, reading every table of the program, and writing what each
// kind of workstation writes. A second run sets the same rights again (a table added by an upgrade
// gets them too). Also takes from PUBLIC the right to connect to the database and to create tables
// in its schema. Throws DbError.
void prepareGroups(DbConnection &connection);

// A login role in the group of its kind (and out of the other group), with that password; an
// existing role gets the new password. The password reaches the server only as a SCRAM-SHA-256
// verifier made here; it is in no statement, message or log. Refuses a superuser, the role the tool
// is connected as, and names the server reserves. Throws DbError.
void setLogin(DbConnection &connection, Kind kind, const QString &name, const QString &password);

} // namespace StoreRoles
