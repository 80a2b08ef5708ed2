/*
 * Builds, extends and drops the program's tables from SQL scripts held as Qt resources, and makes
 * the SQLite file or PostgreSQL database that holds them. Both creators check what is already
 * there, clear it when told to overwrite, and end in createSchema, which runs the engine's script
 * in one transaction. Optional parts are cut out of that same script, so an extended database gets
 * the SQL a new one gets. After rows are inserted with explicit keys on PostgreSQL,
 * syncGeneratedKeys must run before the next insert that generates one.
 */
#include "schema.h"

#include "data/connection/connection_string.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/sqlite/case_folding.h"
#include "data/sqlite/sqlite_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QString schemaScript(Engine engine)
{
    QString path;
    switch (engine) {
    case Engine::Sqlite:
        path = QStringLiteral(":/tarvin/schema/sqlite.sql");
        break;
    case Engine::PostgreSql:
        path = QStringLiteral(":/tarvin/schema/postgresql.sql");
        break;
    case Engine::Odbc:
        // An empty script is the answer for "no script": createSchema and addSchemaPart test for
        // it and throw before they touch the database. A resource that cannot be opened gives the
        // same answer.
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString schemaPartMarker(SchemaPart part)
{
    switch (part) {
    case SchemaPart::Search:
        // The line breaks on both sides make the marker match a whole line, so the same words
        // inside a longer comment do not count. The script therefore needs plain "\n" line ends
        // and at least one line before the marker.
        return QStringLiteral("\n-- search:\n");
    case SchemaPart::SaleTokens:
        return QStringLiteral("\n-- sale tokens:\n");
    }
    return {};
}

QString schemaPartScript(Engine engine, SchemaPart part)
{
    const QString script = schemaScript(engine);
    const qsizetype start = script.indexOf(schemaPartMarker(part));
    if (start < 0)
        return {};
    // The part ends at the nearest marker after its own, or at the end of the script. The part's
    // own marker is passed over because at > start is false for it.
    qsizetype end = script.size();
    for (const SchemaPart other : {SchemaPart::Search, SchemaPart::SaleTokens})
        if (const qsizetype at = script.indexOf(schemaPartMarker(other)); at > start && at < end)
            end = at;
    // start is the line break before the marker, so the text begins one past it. With start 100
    // and the next marker at 180 this takes characters 101 to 180, the last being the line break
    // that ends the part.
    return script.mid(start + 1, end - start);
}

bool hasSchemaPart(DbConnection &connection, SchemaPart part)
{
    if (part == SchemaPart::SaleTokens) {
        // The table's record, not a probing statement: the sale asks before each sale, and a failed
        // statement would stand in the server's log every time.
        return connection.database().record(QStringLiteral("уход")).contains(QStringLiteral("token"));
    }
    // Outside a transaction: on PostgreSQL a failed query would spoil it. (The table's record does
    // not list SQLite's generated columns.)
    QSqlQuery probe(connection.database());
    // No row is read: that the statement compiles is the whole answer. A missing table gives false
    // just as a missing column does, which is why addSchemaPart looks for the table afterwards.
    return probe.exec(QStringLiteral("SELECT \"numbers\" FROM \"товар\" WHERE 1 = 0"));
}

bool addSchemaPart(DbConnection &connection, SchemaPart part)
{
    // This comes before the transaction is opened, because the probe for the search part may fail
    // and PostgreSQL would then refuse the rest of the transaction.
    if (hasSchemaPart(connection, part))
        return false;
    if (!existingTables(connection).contains(QStringLiteral("товар")))
        throw DbError(QStringLiteral("В базе нет таблиц программы: дополнять нечего. Создайте её заново."));
    const QString script = schemaPartScript(connection.engine(), part);
    if (script.isEmpty())
        throw DbError(QStringLiteral("Дополнить можно только базу SQLite или PostgreSQL."));
    DbTransaction transaction(connection);
    connection.runScript(script);
    transaction.commit();
    return true;
}

QStringList schemaTables()
{
    return {QStringLiteral("товар"),
            QStringLiteral("товар_категория_товара"),
            QStringLiteral("категории товаров"),
            QStringLiteral("производители"),
            QStringLiteral("страны"),
            QStringLiteral("поставщики"),
            QStringLiteral("приход"),
            QStringLiteral("уход"),
            QStringLiteral("список печати ценников"),
            QStringLiteral("лист заказа"),
            QStringLiteral("список листов заказа"),
            QStringLiteral("корзина"),
            QStringLiteral("товарный чек"),
            QStringLiteral("чек_товар"),
            QStringLiteral("владелец")};
}

void createSchema(DbConnection &connection)
{
    const QString script = schemaScript(connection.engine());
    if (script.isEmpty())
        throw DbError(QStringLiteral("Создать базу данных можно только в SQLite или PostgreSQL."));
    DbTransaction transaction(connection);
    connection.runScript(script);
    transaction.commit();
}

QStringList existingTables(DbConnection &connection)
{
    // The result holds the names as schemaTables spells them and in its order, whatever case the
    // database reports. Callers can thus look for a name with a plain, case-sensitive contains.
    QStringList found;
    const QStringList present = connection.database().tables(QSql::Tables);
    for (const QString &table : schemaTables())
        for (const QString &p : present)
            if (p.compare(table, Qt::CaseInsensitive) == 0) {
                found << table;
                // One match is enough; without the break, two tables differing only in case would
                // list the name twice, and dropSchema would drop it twice.
                break;
            }
    return found;
}

void dropSchema(DbConnection &connection)
{
    DbTransaction transaction(connection);
    for (const QString &table : existingTables(connection))
        connection.runScript(QStringLiteral("DROP TABLE \"%1\";").arg(table));
    transaction.commit();
}

QString createSqliteDatabase(const QString &path, bool overwrite)
{
    // All the refusals come before the first deletion, so a wrong path, a missing folder or a
    // database in use leaves the existing files as they were.
    const QFileInfo info(path);
    if (info.exists() && !overwrite)
        throw DbError(
            QStringLiteral("Файл %1 уже существует. Чтобы заменить его новой базой, укажите --force.").arg(path));
    if (info.exists() && !info.isFile())
        throw DbError(QStringLiteral("%1 — это не файл; базу данных туда записать нельзя.").arg(path));
    if (!info.absoluteDir().exists())
        throw DbError(QStringLiteral("Папка %1 не существует.").arg(info.absolutePath()));
    // Deleting a database in use, its WAL with it, would lose what its program writes on.
    std::unique_ptr<SqliteFile> held;
    if (info.exists()) {
        bool inUse = false;
        held = takeSqliteFileAlone(path, inUse);
        if (inUse)
            throw DbError(QStringLiteral("База данных %1 открыта другой программой (Тарвин на одном из рабочих мест "
                                         "или tarvin-db). Завершите сеансы с этой базой и повторите; база не "
                                         "изменена.")
                              .arg(path));
    }
    // The empty suffix is the database itself, the others its companions, such as "shop.db-wal"
    // for "shop.db". They are removed even when the database is missing, since SQLite could take a
    // leftover journal for the new file's own.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile old(path + suffix);
        if (old.exists() && !old.remove())
            throw DbError(QStringLiteral("Не удалось удалить файл %1: %2").arg(old.fileName(), old.errorString()));
    }
    // The hold on the old file lasts until the deletions are done and is given up before a new
    // file appears under the same name.
    held.reset();
    // An empty file is a valid empty SQLite database. Creating it here first reports a folder
    // without write permission with the system's own error text.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Не удалось создать файл %1: %2").arg(path, file.errorString()));
    file.close();

    // The absolute path keeps the returned string valid when it is used later from another working
    // directory.
    const QString connectionString = sqliteConnectionString(info.absoluteFilePath());
    try {
        auto connection = DbConnection::open(connectionString);
        createSchema(*connection);
    } catch (...) {
        // The local connection pointer has already gone out of scope here, which matters on
        // Windows, where an open file cannot be removed. A half-made database would otherwise make
        // the next call without overwrite refuse the path.
        QFile::remove(path);
        throw;
    }
    return connectionString;
}

QString sqliteConnectionString(const QString &path)
{
    ConnectionString cs;
    cs.set(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    cs.set(QStringLiteral("Database"), path);
    return cs.toString();
}

QString withDatabase(const QString &connectionString, const QString &database)
{
    ConnectionString cs = ConnectionString::parse(connectionString);
    cs.set(QStringLiteral("Database"), database);
    return cs.toString();
}

namespace {

QString quotedIdentifier(QString name)
{
    // Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b". The quotes also
    // preserve capitals, which PostgreSQL would otherwise fold to small letters.
    return QLatin1Char('"') + name.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString quotedLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

QString firstValue(DbConnection &connection, const QString &sql)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql))
        throw DbError(QStringLiteral("Не удалось прочитать настройки сервера."), query.lastError().text(), sql);
    // No row and a NULL value both come out as an empty string, which utf8CharacterType passes on
    // as "none found".
    return query.next() ? query.value(0).toString() : QString();
}

// A UTF-8 character type the server offers, so that ILIKE and lower() fold Russian letters: the
// server's own when it is one, else a locale of the server's, Russian first. Empty when it has none.
QString utf8CharacterType(DbConnection &maintenance)
{
    const auto utf8 = [](const QString &type) {
        const QString t = type.toLower();
        return t.endsWith(QLatin1String(".utf8")) || t.endsWith(QLatin1String(".utf-8"));
    };
    const QString own =
        firstValue(maintenance, QStringLiteral("SELECT datctype FROM pg_database WHERE datname = 'template0'"));
    if (utf8(own))
        return own;
    // True sorts before false under DESC, so of C.utf8, en_US.utf8 and ru_RU.utf8 the Russian one
    // wins, and without it C.utf8. The escaped underscore stands for itself instead of matching
    // any character.
    return firstValue(
        maintenance,
        QStringLiteral(
            "SELECT collctype FROM pg_collation WHERE collprovider = 'c' AND collencoding IN (-1, 6) "
            "AND (lower(collctype) LIKE '%.utf8' OR lower(collctype) LIKE '%.utf-8') "
            "ORDER BY lower(collctype) LIKE 'ru\\_ru%' DESC, lower(collctype) LIKE 'c.%' DESC, collctype LIMIT 1"));
}

bool postgresDatabaseExists(DbConnection &maintenance, const QString &name)
{
    QSqlQuery query(maintenance.database());
    // The name is compared exactly, capitals included, which agrees with the quoted name in CREATE
    // DATABASE.
    query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    query.addBindValue(name);
    if (!query.exec())
        throw DbError(QStringLiteral("Не удалось прочитать список баз данных сервера."), query.lastError().text());
    return query.next();
}

} // namespace

void createPostgresDatabase(const QString &connectionString, bool overwrite)
{
    const ConnectionTarget target = resolveConnectionString(connectionString);
    if (target.engine != Engine::PostgreSql)
        throw DbError(QStringLiteral("Строка подключения ведёт не к PostgreSQL."));
    if (target.database.isEmpty())
        throw DbError(QStringLiteral("В строке подключения не указана база данных (Database=)."));

    std::shared_ptr<DbConnection> connection;
    try {
        connection = DbConnection::open(connectionString);
    } catch (const DbError &first) {
        // Perhaps the server is there and only the database is missing: ask the server.
        std::shared_ptr<DbConnection> maintenance;
        try {
            maintenance = DbConnection::open(withDatabase(connectionString, QStringLiteral("postgres")));
        } catch (const DbError &) {
            // The server cannot be asked either, so the error of the caller's own connection
            // string is reported, not that of the "postgres" database the caller never named.
            throw first;
        }
        // The database exists, so the first failure had another cause. The inner handler has ended
        // by now, and the bare throw passes on the original error.
        if (postgresDatabaseExists(*maintenance, target.database))
            throw;
        const QString type = utf8CharacterType(*maintenance);
        if (type.isEmpty())
            throw DbError(QStringLiteral("Сервер PostgreSQL не знает ни одного языкового стандарта UTF-8, а без него "
                                         "база данных не приводит русские буквы к одному регистру и поиск не находит "
                                         "товары. Установите на сервере локаль ru_RU.UTF-8 (или C.UTF-8) и запустите "
                                         "эту команду снова."));
        // CREATE DATABASE takes no bound parameters and cannot run inside a transaction, hence the
        // quoting and the lack of a DbTransaction. template0 is needed because PostgreSQL refuses
        // a differing encoding or locale with other templates. arg() applies to the last piece
        // alone, so a "%1" in the database name stays untouched.
        maintenance->runScript(
            QStringLiteral("CREATE DATABASE ") + quotedIdentifier(target.database) +
            QStringLiteral(" ENCODING 'UTF8' LC_COLLATE %1 LC_CTYPE %1 TEMPLATE template0;").arg(quotedLiteral(type)));
        maintenance.reset();
        connection = DbConnection::open(connectionString);
    }
    // A database that does not fold Russian letters would make every search miss; it is refused
    // before anything in it is changed.
    if (!foldsRussianLetters(connection))
        throw DbError(QStringLiteral("База данных %1 создана с типом символов «%2»: PostgreSQL не приводит в ней "
                                     "русские буквы к одному регистру, и поиск по слову «ФИЛЬТР» не найдёт «Фильтр».\n"
                                     "Удалите её (DROP DATABASE) и запустите эту команду снова: она создаст базу с "
                                     "типом символов UTF-8.")
                          .arg(target.database, characterType(connection)));
    const QStringList present = existingTables(*connection);
    if (!present.isEmpty()) {
        if (!overwrite)
            throw DbError(QStringLiteral("В базе данных %1 уже есть таблицы программы (%2). Чтобы заменить их "
                                         "пустыми, укажите --force.")
                              .arg(target.database, present.join(QStringLiteral(", "))));
        dropSchema(*connection);
    }
    createSchema(*connection);
}

void syncGeneratedKeys(DbConnection &connection)
{
    if (connection.engine() != Engine::PostgreSql)
        return;
    // Rows inserted with their keys named (a demo catalogue, data brought over from another
    // database) leave the identity behind; the next insert would then collide with them.
    // Only tables that have a generated key are asked: a failing query would spoil a transaction.
    QSqlQuery tables(connection.database());
    if (!tables.exec(QStringLiteral("SELECT table_name FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND column_name = 'id' AND is_identity = 'YES'")))
        throw DbError(QStringLiteral("Не удалось прочитать список таблиц: %1").arg(tables.lastError().text()));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // The names were all read beforehand, so no result is still being walked while these
    // statements run on the same connection.
    for (const QString &table : names) {
        QSqlQuery set(connection.database());
        // With false as third argument the next key is exactly the value set: a largest id of 57
        // gives 58, an empty table gives 1. The name is quoted inside the literal too, because
        // pg_get_serial_sequence reads it as an identifier and would fold its capitals.
        if (!set.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                     "COALESCE((SELECT MAX(\"id\") FROM %1), 0) + 1, false)")
                          .arg(quotedIdentifier(table))))
            throw DbError(QStringLiteral("Не удалось выровнять счётчик ключей таблицы %1: %2")
                              .arg(table, set.lastError().text()));
    }
}
