#include "role_setup.h"

#include "data/db_connection.h"
#include "data/store_roles.h"
#include "password_input.h"

#include <QTextStream>

int setUpStoreRoles(const QString &connectionString, const QStringList &administrators, const QStringList &clerks,
                    QTextStream &out, QTextStream &err)
{
    struct Login
    {
        StoreRoles::Kind kind;
        QString name;
        QString password;
    };
    // Every password first: a run that ends halfway changes nothing on the server.
    QList<Login> logins;
    for (const auto &[kind, names] :
         {std::pair{StoreRoles::Kind::Administrator, administrators}, std::pair{StoreRoles::Kind::Clerk, clerks}}) {
        for (const QString &name : names) {
            const std::optional<QString> password =
                readPassword(QStringLiteral("Пароль пользователя %1: ").arg(name), err);
            if (!password) {
                err << "Пароль пользователя " << name << " не получен: роли не изменены.\n";
                return 1;
            }
            logins.append({kind, name, *password});
        }
    }

    auto connection = DbConnection::open(connectionString);
    DbTransaction transaction(*connection);
    StoreRoles::prepareGroups(*connection);
    for (const Login &login : logins)
        StoreRoles::setLogin(*connection, login.kind, login.name, login.password);
    transaction.commit();

    const QString database = connection->database().databaseName();
    out << "Группы рабочих мест: " << StoreRoles::groupName(database, StoreRoles::Kind::Administrator)
        << " (администратор), " << StoreRoles::groupName(database, StoreRoles::Kind::Clerk) << " (продавец).\n";
    for (const Login &login : logins)
        out << "Пользователь " << login.name << ": "
            << (login.kind == StoreRoles::Kind::Administrator ? "рабочее место администратора"
                                                              : "рабочее место продавца")
            << ".\n";
    return 0;
}
