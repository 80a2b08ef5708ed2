// tarvin-db: creates a new database of Тарвин from the definition script, on SQLite or PostgreSQL,
// on request fills it with a demo catalogue and registers an ODBC data source for a SQLite file.

#include "data/connection_string.h"
#include "data/db_connection.h"
#include "data/db_error.h"
#include "data/odbc_environment.h"
#include "data/schema.h"
#include "demo_catalogue.h"
#include "dsn_registration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

namespace {

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// A PostgreSQL string may leave out the driver: the tool knows which one it means.
QString postgresConnectionString(const QString &given)
{
    ConnectionString cs = ConnectionString::parse(given);
    if (!cs.contains(QStringLiteral("Driver")) && !cs.contains(QStringLiteral("DSN")))
        cs.set(QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode"));
    return cs.toString();
}

int run(const QCommandLineParser &args)
{
    const bool sqlite = args.isSet(QStringLiteral("sqlite"));
    const bool postgres = args.isSet(QStringLiteral("postgres"));
    if (sqlite == postgres) {
        err() << "Укажите ровно одно из: --sqlite ФАЙЛ или --postgres СТРОКА (см. --help).\n";
        return Usage;
    }
    if (postgres && args.isSet(QStringLiteral("register-dsn"))) {
        err() << "--register-dsn регистрирует источник данных только для файла SQLite.\n";
        return Usage;
    }
    // A name the installer would refuse is refused before the database is made.
    if (args.isSet(QStringLiteral("register-dsn")) &&
        !IsValidDataSourceName(args.value(QStringLiteral("register-dsn")))) {
        err() << "Недопустимое имя источника данных: \"" << args.value(QStringLiteral("register-dsn"))
              << "\". Имя — от 1 до 32 знаков, без знаков []{}(),;?*=!@\\.\n";
        return Usage;
    }
    const bool force = args.isSet(QStringLiteral("force"));
    if (args.isSet(QStringLiteral("upgrade"))) {
        if (force || args.isSet(QStringLiteral("demo")) || args.isSet(QStringLiteral("register-dsn"))) {
            err() << "--upgrade дополняет существующую базу и не сочетается с --force, --demo и --register-dsn.\n";
            return Usage;
        }
        QString connectionString;
        if (sqlite) {
            const QFileInfo file(args.value(QStringLiteral("sqlite")));
            if (!file.isFile()) {
                err() << "Файл " << file.absoluteFilePath() << " не найден: дополнять нечего.\n";
                return Failed;
            }
            connectionString = sqliteConnectionString(file.absoluteFilePath());
        } else {
            connectionString = postgresConnectionString(args.value(QStringLiteral("postgres")));
        }
        auto connection = DbConnection::open(connectionString);
        out() << (addSearchSchema(*connection) ? "Добавлен поиск по номерам деталей.\n"
                                               : "Поиск по номерам деталей в базе уже есть.\n");
        return Success;
    }

    QString connectionString;
    QString shown;
    if (sqlite) {
        const QString file = QFileInfo(args.value(QStringLiteral("sqlite"))).absoluteFilePath();
        connectionString = createSqliteDatabase(file, force);
        shown = file;
    } else {
        connectionString = postgresConnectionString(args.value(QStringLiteral("postgres")));
        createPostgresDatabase(connectionString, force);
        shown = resolveConnectionString(connectionString).description;
    }
    out() << "Создана база данных: " << shown << "\n";

    if (args.isSet(QStringLiteral("demo"))) {
        auto connection = DbConnection::open(connectionString);
        fillDemoCatalogue(connection);
        out() << "Заполнен демонстрационный каталог.\n";
    }
    if (args.isSet(QStringLiteral("register-dsn"))) {
        const QString name = args.value(QStringLiteral("register-dsn"));
        registerSqliteDataSource(name, args.value(QStringLiteral("sqlite")));
        out() << "Зарегистрирован источник данных ODBC \"" << name << "\" (вход: DSN=" << name << ").\n";
    }
    out() << "Строка подключения: " << maskSecrets(connectionString) << "\n";
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvin-db"));
    // The parts of --help and the messages Qt's parser writes itself, in Russian as the rest.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Создаёт новую базу данных Тарвина по сценарию определения таблиц.\n"
                       "Примеры:\n"
                       "  tarvin-db --sqlite ~/shop.db --demo --register-dsn Tarvin\n"
                       "  tarvin-db --postgres \"Server=127.0.0.1;Port=5432;Database=shop;UID=clerk;PWD=...\""));
    args.addHelpOption();
    args.addOption(
        {QStringLiteral("sqlite"), QStringLiteral("Создать базу SQLite в файле ФАЙЛ."), QStringLiteral("ФАЙЛ")});
    args.addOption({QStringLiteral("postgres"),
                    QStringLiteral("Создать базу на сервере PostgreSQL по строке подключения (Server, Port, Database, "
                                   "UID, PWD); базы с таким именем на сервере может ещё не быть."),
                    QStringLiteral("СТРОКА")});
    args.addOption({QStringLiteral("force"),
                    QStringLiteral("Заменить существующий файл или таблицы программы в существующей базе.")});
    args.addOption({QStringLiteral("upgrade"),
                    QStringLiteral("Дополнить базу, созданную прежней версией, тем, что нужно этой "
                                   "(поиск по номерам деталей).")});
    args.addOption({QStringLiteral("demo"),
                    QStringLiteral("Заполнить новую базу демонстрационным каталогом магазина запчастей.")});
    args.addOption({QStringLiteral("register-dsn"),
                    QStringLiteral("Зарегистрировать источник данных ODBC ИМЯ для созданного файла SQLite "
                                   "(драйвер SQLite3), чтобы войти в программу с DSN=ИМЯ."),
                    QStringLiteral("ИМЯ")});
    args.process(app);
    if (!args.positionalArguments().isEmpty()) {
        err() << "Лишние аргументы: " << args.positionalArguments().join(QLatin1Char(' ')) << " (см. --help).\n";
        return Usage;
    }

    try {
        return run(args);
    } catch (const TarvinError &e) {
        err() << "Ошибка: " << maskSecrets(e.message()) << "\n";
    } catch (const std::exception &e) {
        err() << "Ошибка: " << maskSecrets(QString::fromLocal8Bit(e.what())) << "\n";
    }
    return Failed;
}
