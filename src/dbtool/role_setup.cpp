/*
 * Sets up the workstation groups and logins of a PostgreSQL store in two phases. All passwords are
 * collected first, with no connection open; then one transaction prepares the groups and sets
 * every login. The summary is printed only after the commit, so it reports what the server has
 * accepted. With no users named, only the groups are prepared.
 */
#include "role_setup.h"

#include "data/connection/db_connection.h"
#include "password_input.h"

#include <QTextStream>

int setUpStoreRoles(const QString &connectionString, const QList<WorkstationUser> &users, QTextStream &out,
                    QTextStream &err)
{
    struct Login
    {
        WorkstationUser user;
        QString password;
    };
    // Every password first: a run that ends halfway changes nothing on the server.
    QList<Login> logins;
    for (const WorkstationUser &user : users) {
        const std::optional<QString> password =
            readPassword(QStringLiteral("Пароль пользователя %1: ").arg(user.name), err);
        if (!password) {
            err << "Пароль пользователя " << user.name << " не получен: роли не изменены.\n";
            return 1;
        }
        logins.append({user, *password});
    }

    auto connection = DbConnection::open(connectionString);
    // An exception from either step below leaves before commit, so the groups and logins take
    // effect together or not at all.
    DbTransaction transaction(*connection);
    StoreRoles::prepareGroups(*connection);
    for (const Login &login : logins)
        StoreRoles::setLogin(*connection, login.user.kind, login.user.name, login.password);
    transaction.commit();

    // The group names are built from the database name, so it is asked of the open connection.
    const QString database = connection->database().databaseName();
    out << "Группы рабочих мест: " << StoreRoles::groupName(database, StoreRoles::Kind::Administrator)
        << " (администратор), " << StoreRoles::groupName(database, StoreRoles::Kind::Clerk) << " (продавец).\n";
    for (const Login &login : logins)
        out << "Пользователь " << login.user.name << ": "
            << (login.user.kind == StoreRoles::Kind::Administrator ? "рабочее место администратора"
                                                                   : "рабочее место продавца")
            << ".\n";
    return 0;
}
