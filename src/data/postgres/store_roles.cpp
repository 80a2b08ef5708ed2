/*
 * Sets up the PostgreSQL roles through which a store's workstations reach its database.
 * prepareGroups creates two group roles per database and sets their rights anew on each run;
 * setLogin then creates or changes a login and puts it into one of the groups. The order matters:
 * the tables must exist before prepareGroups, and both groups before setLogin. Statements that
 * carry names or a verifier are first composed by the server in formatted() and then executed by
 * run(). No transaction is opened here, so a caller that wants all or nothing has to open one.
 */
#include "store_roles.h"

#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/qt_cursor.h"
#include "data/schema/schema.h"
#include "libpq_library.h"
#include "postgres_handle.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace StoreRoles {

namespace {

// The first value of a query with bound values; invalid when no row comes back.
QVariant firstValue(DbConnection &connection, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(connection.database());
    query.prepare(sql);
    // Values are bound by position, so their order must follow the question marks in the
    // statement.
    for (const QVariant &v : values)
        query.addBindValue(v);
    // throwIfLost sees the error first; the DbError is raised only when it returns.
    if (!query.exec()) {
        connection.throwIfLost(query.lastError(), sql);
        throw DbError(QStringLiteral("Не удалось прочитать сведения о ролях сервера."), qtDriverText(query.lastError()),
                      sql);
    }
    // A row that holds NULL still gives a valid QVariant, whose text is empty. roleExists relies
    // on the first fact and keySequence on the second.
    return query.next() ? query.value(0) : QVariant();
}

// A statement whose names (%I) and texts (%L) the server puts in itself with format(), from values
// given to it as bound values: a name or a text from the command line is never part of a statement.
QString formatted(DbConnection &connection, const QString &pattern, const QStringList &values)
{
    // Two values give "SELECT format(?::text, ?::text, ?::text)", the first being the pattern. The
    // casts are there because format() accepts arguments of any type and so gives the server no
    // type for a bare parameter. With the pattern "GRANT %I TO %I" and the values shop_clerks and
    // Anna the result is GRANT shop_clerks TO "Anna": the server adds quotes only where a name
    // needs them.
    QString sql = QStringLiteral("SELECT format(?::text");
    QVariantList bound{pattern};
    for (const QString &v : values) {
        sql += QStringLiteral(", ?::text");
        bound << v;
    }
    sql += u')';
    return firstValue(connection, sql, bound).toString();
}

// secret: the statement carries a password verifier and is kept out of the error.
void run(DbConnection &connection, const QString &statement, const QString &failure, bool secret = false)
{
    // The statement is executed as finished text, since PostgreSQL takes no bound parameters in
    // CREATE ROLE, GRANT and the like.
    QSqlQuery query(connection.database());
    if (!query.exec(statement)) {
        // The statement is not passed on here, unlike in firstValue, because it may hold a
        // verifier.
        connection.throwIfLost(query.lastError());
        throw DbError(failure, qtDriverText(query.lastError()), secret ? QString() : statement);
    }
}

void runFormatted(DbConnection &connection, const QString &pattern, const QStringList &values, const QString &failure)
{
    // Values are used up in the order of the placeholders, so each list must match its pattern
    // from left to right.
    run(connection, formatted(connection, pattern, values), failure);
}

QString currentDatabase(DbConnection &connection)
{
    return firstValue(connection, QStringLiteral("SELECT current_database()")).toString();
}

bool roleExists(DbConnection &connection, const QString &name)
{
    // Only the presence of a row counts. The comparison is exact, including case, as it is for a
    // name quoted by %I.
    return firstValue(connection, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {name}).isValid();
}

void requirePostgres(DbConnection &connection)
{
    // The statements below use PostgreSQL's own catalogs and syntax, and the verifier needs its
    // driver's connection.
    if (connection.engine() != Engine::PostgreSql)
        throw DbError(QStringLiteral("Роли рабочих мест бывают только в базе данных на сервере PostgreSQL."));
}

// The key sequence of a table with a generated key, already quoted by the server; empty without one.
QString keySequence(DbConnection &connection, const QString &table)
{
    return firstValue(connection,
                      QStringLiteral("SELECT pg_get_serial_sequence(quote_ident(table_name), 'id') FROM "
                                     "information_schema.columns WHERE table_schema = current_schema() AND "
                                     "table_name = ? AND column_name = 'id'"),
                      {table})
        .toString();
}

// The SCRAM-SHA-256 verifier libpq makes of a password, as PostgreSQL stores it.
QString scramVerifier(DbConnection &connection, const QString &name, const QString &password)
{
    // The handle still belongs to Qt's driver: it is borrowed for this call and must not be closed
    // here.
    PGconn *pg = postgresHandle(connection.database());
    if (!pg)
        throw DbError(QStringLiteral("Драйвер PostgreSQL не дал доступа к соединению."));
    // The verifier is computed on this side, so the plain password does not appear in any
    // statement. The temporary byte arrays live until the end of this expression, long enough for
    // the call.
    char *verifier =
        LibPq::encryptPasswordConn(pg, password.toUtf8().constData(), name.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        throw DbError(QStringLiteral("Не удалось зашифровать пароль."), QString::fromUtf8(LibPq::errorMessage(pg)));
    // The verifier is plain ASCII, so Latin-1 loses nothing. It is copied first because the next
    // line releases libpq's memory.
    const QString text = QString::fromLatin1(verifier);
    LibPq::freemem(verifier);
    return text;
}

// What an existing role holds beyond what a workstation's role may, as the words of ALTER ROLE that
// take it away (only those: a role that is not a superuser may not even repeat the others).
QString rightsToTakeBack(DbConnection &connection, const QString &name, bool login)
{
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("SELECT rolcreatedb, rolcreaterole, rolreplication, rolbypassrls, rolinherit, "
                                 "rolcanlogin FROM pg_roles WHERE rolname = ?"));
    query.addBindValue(name);
    if (!query.exec()) {
        connection.throwIfLost(query.lastError());
        throw DbError(QStringLiteral("Не удалось прочитать сведения о ролях сервера."),
                      qtDriverText(query.lastError()));
    }
    // An unknown role has nothing to take back.
    if (!query.next())
        return {};
    QString words;
    // The order follows the first four columns of the query, since the loop uses one index for
    // both. Each word starts with a space so that it can be appended directly to ALTER ROLE %I.
    const char *const taken[] = {" NOCREATEDB", " NOCREATEROLE", " NOREPLICATION", " NOBYPASSRLS"};
    for (int i = 0; i < 4; ++i)
        if (query.value(i).toBool())
            words += QLatin1String(taken[i]);
    // A member uses the group's rights only when it inherits them.
    if (!query.value(4).toBool())
        words += QLatin1String(" INHERIT");
    // login is the wanted state, and a word is added only when the role differs from it. A role
    // with CREATEDB, without INHERIT and without LOGIN gives " NOCREATEDB INHERIT LOGIN" when
    // login is true.
    if (query.value(5).toBool() != login)
        words += login ? QLatin1String(" LOGIN") : QLatin1String(" NOLOGIN");
    // Superuser rights are not covered by these words; callers refuse a superuser before they get
    // here.
    return words;
}

void checkLoginName(DbConnection &connection, const QString &name)
{
    // Throws, so the first failed check ends the function. Checks on the text alone come first,
    // those that ask the server after them.
    const auto refuse = [&](const QString &why) {
        throw DbError(QStringLiteral("Имя «%1» не годится для пользователя рабочего места: %2").arg(name, why));
    };
    if (name.trimmed().isEmpty())
        throw DbError(QStringLiteral("Имя пользователя рабочего места не может быть пустым."));
    if (name != name.trimmed())
        refuse(QStringLiteral("в начале или в конце имени пробел."));
    // Trimming has dealt with the ends; this finds a tab or a line break inside the name.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            refuse(QStringLiteral("в имени управляющий знак."));
    // Counted in UTF-8 bytes: 63 Latin letters fit, but only 31 Russian ones, at two bytes each.
    // The server would cut a longer name short, and a later search by the full name would not find
    // the role.
    if (name.toUtf8().size() > 63)
        refuse(QStringLiteral("PostgreSQL хранит в имени роли не больше 63 байт."));
    if (name.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive))
        refuse(QStringLiteral("имена на «pg_» сервер оставляет себе."));
    const QString database = currentDatabase(connection);
    // Without this, setLogin would give a group role a password and the right to log in.
    if (name == groupName(database, Kind::Administrator) || name == groupName(database, Kind::Clerk))
        refuse(QStringLiteral("так называется группа рабочих мест."));
    if (name == firstValue(connection, QStringLiteral("SELECT current_user")).toString())
        refuse(QStringLiteral("от имени этого пользователя работает tarvin-db; он владеет таблицами."));
    // A name not yet on the server gives no row, which reads as false, so new users pass.
    if (firstValue(connection, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = ?"), {name}).toBool())
        refuse(QStringLiteral("это суперпользователь сервера: ему доступно всё, и права рабочего места его не "
                              "ограничат."));
    // An owner can alter or drop its objects whatever has been granted or revoked. The name is
    // bound twice, once for the owner of the database and once for the owners of relations in the
    // current schema.
    const QVariant owns =
        firstValue(connection,
                   QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba "
                                  "WHERE d.datname = current_database() AND r.rolname = ?) "
                                  "OR EXISTS (SELECT 1 FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner "
                                  "WHERE c.relnamespace = current_schema()::regnamespace AND r.rolname = ?)"),
                   {name, name});
    if (owns.toBool())
        refuse(QStringLiteral("этот пользователь владеет базой данных или её таблицами и может их изменить или "
                              "удалить."));
}

} // namespace

QString groupName(const QString &database, Kind kind)
{
    // Roles are shared by all databases of a server, so the database name keeps the groups of two
    // stores apart: "shop" gives shop_administrators and shop_clerks.
    return database + (kind == Kind::Administrator ? QStringLiteral("_administrators") : QStringLiteral("_clerks"));
}

// What a clerk may change beyond reading. An empty column list means the whole table. The
// privileges are pasted into the GRANT as they stand, so they must remain fixed SQL words. A table
// with INSERT here also gets rights on its key sequence in prepareGroups.
QList<TableRight> clerkWrites()
{
    const QString rows = QStringLiteral("INSERT, UPDATE, DELETE");
    return {
        // Sales and their changes, and the article's counters they move.
        {QStringLiteral("уход"), rows, {}},
        {QStringLiteral("товар"), QStringLiteral("UPDATE"), {QStringLiteral("out"), QStringLiteral("remainder")}},
        // Order sheets' lines (the sheets themselves are the administrator's), the basket, receipts,
        // the price-tag print list.
        {QStringLiteral("лист заказа"), rows, {}},
        {QStringLiteral("корзина"), rows, {}},
        {QStringLiteral("товарный чек"), rows, {}},
        {QStringLiteral("чек_товар"), rows, {}},
        {QStringLiteral("список печати ценников"), rows, {}},
    };
}

// Works from the outside in: the groups themselves, then the database, the schema, each table with
// its sequence, and last the clerks' extra rights. Running it again is the way to bring existing
// groups into line after clerkWrites or the tables change.
void prepareGroups(DbConnection &connection)
{
    requirePostgres(connection);
    const QString database = currentDatabase(connection);
    const QString administrators = groupName(database, Kind::Administrator);
    const QString clerks = groupName(database, Kind::Clerk);
    // "_administrators" takes 15 bytes, which leaves the database name at most 48: 48 Latin
    // letters or 24 Russian ones.
    if (administrators.toUtf8().size() > 63 || clerks.toUtf8().size() > 63)
        throw DbError(
            QStringLiteral("Имя базы данных «%1» слишком длинное для имён групп ролей (%2): PostgreSQL хранит "
                           "в имени роли не больше 63 байт.")
                .arg(database, clerks));
    for (const QString &group : {administrators, clerks}) {
        if (!roleExists(connection, group)) {
            runFormatted(connection, QStringLiteral("CREATE ROLE %I NOLOGIN"), {group},
                         QStringLiteral("Не удалось создать группу ролей %1 (нужно право CREATEROLE).").arg(group));
            // A role just created has none of the extra rights, so there is nothing to take back.
            continue;
        }
        // Checked separately because rightsToTakeBack does not look at this attribute.
        if (firstValue(connection, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = ?"), {group}).toBool())
            throw DbError(
                QStringLiteral("Роль %1 на сервере — суперпользователь: группой рабочих мест она быть не может.")
                    .arg(group));
        // A group lends its members its rights and nothing beyond them.
        const QString beyond = rightsToTakeBack(connection, group, false);
        // The appended words come from a fixed set and contain no placeholder, so the group
        // remains the only value of the pattern.
        if (!beyond.isEmpty())
            runFormatted(connection, QStringLiteral("ALTER ROLE %I") + beyond, {group},
                         QStringLiteral("Не удалось изменить группу ролей %1.").arg(group));
    }
    const QString failure = QStringLiteral("Не удалось дать группам рабочих мест их права.");
    // Only the store's workstations connect, and nobody but the owner defines tables.
    runFormatted(connection, QStringLiteral("REVOKE ALL ON DATABASE %I FROM PUBLIC"), {database}, failure);
    // The REVOKE above also takes away the CONNECT that PUBLIC has by default, so the groups need
    // it granted by name.
    runFormatted(connection, QStringLiteral("GRANT CONNECT ON DATABASE %I TO %I, %I"),
                 {database, administrators, clerks}, failure);
    const QString schema = firstValue(connection, QStringLiteral("SELECT current_schema()")).toString();
    runFormatted(connection, QStringLiteral("REVOKE CREATE ON SCHEMA %I FROM PUBLIC"), {schema}, failure);
    // Without USAGE on the schema, the table rights granted below could not be used.
    runFormatted(connection, QStringLiteral("GRANT USAGE ON SCHEMA %I TO %I, %I"), {schema, administrators, clerks},
                 failure);

    const QStringList tables = existingTables(connection);
    if (tables.isEmpty())
        throw DbError(QStringLiteral("В базе данных %1 нет таблиц программы: сначала создайте их (tarvin-db --postgres "
                                     "\"…\").")
                          .arg(database));
    QStringList clerkSequences;
    // Only tables a clerk inserts into need their sequence; «товар», with UPDATE alone, is left
    // out.
    for (const TableRight &right : clerkWrites())
        if (right.privileges.contains(QLatin1String("INSERT")))
            clerkSequences << right.table;
    for (const QString &table : tables) {
        // Each run sets exactly these rights, whatever the groups had before.
        runFormatted(connection, QStringLiteral("REVOKE ALL ON TABLE %I FROM %I, %I"), {table, administrators, clerks},
                     failure);
        runFormatted(connection, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %I TO %I"),
                     {table, administrators}, failure);
        // Clerks may read every table; their writing rights follow in the last loop.
        runFormatted(connection, QStringLiteral("GRANT SELECT ON TABLE %I TO %I"), {table, clerks}, failure);
        // The sequence has its own rights: INSERT on the table alone does not let a role draw the
        // next key from it.
        const QString sequence = keySequence(connection, table);
        if (sequence.isEmpty())
            continue;
        runFormatted(connection, QStringLiteral("REVOKE ALL ON SEQUENCE %s FROM %I, %I"),
                     {sequence, administrators, clerks}, failure);
        // A new row takes its key from the sequence; lastval() reads it back.
        runFormatted(connection, QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE %s TO %I"), {sequence, administrators},
                     failure);
        if (clerkSequences.contains(table))
            runFormatted(connection, QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE %s TO %I"), {sequence, clerks},
                         failure);
    }
    // Has to follow the loop above: its REVOKE on a table also removes rights on single columns,
    // and would wipe these grants.
    for (const TableRight &right : clerkWrites()) {
        if (!tables.contains(right.table))
            continue;
        QStringList values;
        QString columns;
        for (const QString &column : right.columns) {
            // The first column opens the bracket and later ones add a comma. For «товар» the
            // pattern becomes GRANT UPDATE (%I, %I) ON TABLE %I TO %I, with the values out,
            // remainder, товар and the clerks' group. In SQL a column list belongs only to the
            // privilege right before it, so an entry with columns should name a single privilege.
            columns += columns.isEmpty() ? QStringLiteral(" (%I") : QStringLiteral(", %I");
            values << column;
        }
        if (!columns.isEmpty())
            columns += u')';
        values << right.table << clerks;
        runFormatted(connection,
                     QStringLiteral("GRANT ") + right.privileges + columns + QStringLiteral(" ON TABLE %I TO %I"),
                     values, failure);
    }
}

// Serves both for a new login and for changing the password or the group of an existing one. All
// checks come before the first statement that changes a role.
void setLogin(DbConnection &connection, Kind kind, const QString &name, const QString &password)
{
    requirePostgres(connection);
    checkLoginName(connection, name);
    if (password.isEmpty())
        throw DbError(QStringLiteral("Пароль пользователя %1 пуст: рабочее место без пароля не создаётся.").arg(name));
    const QString database = currentDatabase(connection);
    const QString group = groupName(database, kind);
    const QString other = groupName(database, kind == Kind::Administrator ? Kind::Clerk : Kind::Administrator);
    // Both groups are needed, even the one the login will not join: pg_has_role below raises an
    // error for a role that does not exist.
    for (const QString &g : {group, other})
        if (!roleExists(connection, g))
            throw DbError(
                QStringLiteral("Группы ролей %1 на сервере нет: сначала подготовьте группы (--roles).").arg(g));

    const QString verifier = scramVerifier(connection, name, password);
    // An existing role gets only the corrections it needs: one that has CREATEDB but is otherwise
    // in order gives ALTER ROLE %I WITH NOCREATEDB PASSWORD %L. A new role is given LOGIN and
    // INHERIT outright.
    const QString pattern = roleExists(connection, name)
                                ? QStringLiteral("ALTER ROLE %I WITH") + rightsToTakeBack(connection, name, true) +
                                      QStringLiteral(" PASSWORD %L")
                                : QStringLiteral("CREATE ROLE %I WITH LOGIN INHERIT PASSWORD %L");
    // The verifier reaches formatted() as a bound value, so an error there shows only question
    // marks; the final true keeps the finished statement out of an error from run().
    run(connection, formatted(connection, pattern, {name, verifier}),
        QStringLiteral("Не удалось создать пользователя %1 или сменить его пароль (нужно право CREATEROLE).").arg(name),
        true);
    const QString failure = QStringLiteral("Не удалось включить пользователя %1 в группу %2.").arg(name, group);
    // MEMBER also counts membership through another role, and a login that already has it needs no
    // new GRANT.
    if (!firstValue(connection, QStringLiteral("SELECT pg_has_role(?, ?, 'MEMBER')"), {name, group}).toBool())
        runFormatted(connection, QStringLiteral("GRANT %I TO %I"), {group, name}, failure);
    // A clerk's login that was an administrator's is one no longer.
    if (firstValue(connection, QStringLiteral("SELECT pg_has_role(?, ?, 'MEMBER')"), {name, other}).toBool())
        runFormatted(connection, QStringLiteral("REVOKE %I FROM %I"), {other, name}, failure);
}

} // namespace StoreRoles
