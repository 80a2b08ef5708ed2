// tarvin-db: creates a new database of Тарвин from the definition script, on SQLite or PostgreSQL,
// on request fills it with a demo catalogue and registers an ODBC data source for a SQLite file.

#include "backup_commands.h"
#include "core/progress.h"
#include "data/connection/connection_string.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/odbc/odbc_environment.h"
#include "data/schema/schema.h"
#include "demo_catalogue.h"
#include "dsn_registration.h"
#include "role_setup.h"
#include "stock_check_command.h"
#include "terminal_progress.h"
#include "tool_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

using namespace ToolOutput;

namespace {

// A PostgreSQL string may leave out the driver: the tool knows which one it means.
QString postgresConnectionString(const QString &given)
{
    // A DSN brings its own driver, so one is added only when neither key is present:
    // "Server=db;Database=shop" gains Driver=PostgreSQL Unicode, while "DSN=shop" gains nothing.
    ConnectionString cs = ConnectionString::parse(given);
    if (!cs.contains(QStringLiteral("Driver")) && !cs.contains(QStringLiteral("DSN")))
        cs.set(QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode"));
    return cs.toString();
}

// ---- --check and --repair ----

bool checkRequested(const QCommandLineParser &args)
{
    // Shared by run, which picks the command by it, and main, which accepts a bare argument
    // because of it; the two must agree on what counts as a check.
    return args.isSet(QStringLiteral("check")) || args.isSet(QStringLiteral("repair"));
}

// The database to check: --sqlite FILE, --postgres STRING or the one argument, a file or a connection
// string ("Driver=...;...", "DSN=..."). An existing one only: a check creates nothing.
int runCheck(const QCommandLineParser &args)
{
    const QStringList given = args.positionalArguments();
    const bool sqlite = args.isSet(QStringLiteral("sqlite"));
    const bool postgres = args.isSet(QStringLiteral("postgres"));
    // The three ways to name a database are counted: --sqlite a.db with a bare b.db makes 2 and is
    // refused, and nothing at all makes 0. Two bare arguments count as 1 in the sum, hence the
    // separate test of the size.
    if (int(sqlite) + int(postgres) + int(!given.isEmpty()) != 1 || given.size() > 1) {
        err() << "Укажите ровно одну базу: --sqlite ФАЙЛ, --postgres СТРОКА или ФАЙЛ-ИЛИ-СТРОКА (см. --help).\n";
        return Usage;
    }
    // These options belong to creating or upgrading a database. Refusing them here keeps a command
    // line that mixes both from being half obeyed.
    for (const char *other : {"force", "demo", "upgrade", "register-dsn"}) {
        if (args.isSet(QString::fromLatin1(other))) {
            err() << "--check и --repair проверяют существующую базу и не сочетаются с --" << other << ".\n";
            return Usage;
        }
    }
    QString file = sqlite ? args.value(QStringLiteral("sqlite")) : QString();
    QString connectionString = postgres ? postgresConnectionString(args.value(QStringLiteral("postgres"))) : QString();
    if (!given.isEmpty()) {
        // A bare argument counts as a connection string only when it has a Driver or DSN key.
        // "shop.db" has neither and is taken as a file; so is "Server=db;Database=shop", which
        // needs --postgres to get its driver.
        const ConnectionString cs = ConnectionString::parse(given.first());
        if (cs.contains(QStringLiteral("Driver")) || cs.contains(QStringLiteral("DSN")))
            connectionString = given.first();
        else
            file = given.first();
    }
    QString shown;
    // An empty connectionString means that a file was named: the other two ways have filled it by
    // now.
    if (connectionString.isEmpty()) {
        const QFileInfo info(file);
        // Tested before anything is opened, so a mistyped path is reported as a missing file and
        // cannot turn into a new empty database. A directory fails the test too.
        if (!info.isFile()) {
            err() << "Файл " << info.absoluteFilePath() << " не найден: проверять нечего.\n";
            return Failed;
        }
        connectionString = sqliteConnectionString(info.absoluteFilePath());
        shown = info.absoluteFilePath();
    } else {
        // Messages show the description, since the string itself may hold a password in PWD.
        shown = resolveConnectionString(connectionString).description;
    }
    return runStockCheck(connectionString, shown, args.isSet(QStringLiteral("repair")),
                         args.isSet(QStringLiteral("yes")), out(), err());
}

// Picks one command and returns its exit code; the order of the tests decides which. Backup,
// check, roles and upgrade each return from their own branch, and creating a database is what
// remains. The Usage answers given here all come before this function opens or creates a database.
// Failures of the work itself arrive as exceptions, which main turns into a message and Failed.
int run(const QCommandLineParser &args)
{
    // Tested first, so a copy or restore does not meet the rule below that exactly one of --sqlite
    // and --postgres is given.
    if (isBackupCommand(args))
        return runBackupCommand(args, args.isSet(QStringLiteral("postgres"))
                                          ? postgresConnectionString(args.value(QStringLiteral("postgres")))
                                          : QString());
    // Must stand before the check branch: --check --yes would otherwise run as a plain check with
    // --yes silently ignored.
    if (args.isSet(QStringLiteral("yes")) && !args.isSet(QStringLiteral("repair"))) {
        err() << "--yes подтверждает исправление и нужен только с --repair.\n";
        return Usage;
    }
    if (checkRequested(args))
        return runCheck(args);
    const bool sqlite = args.isSet(QStringLiteral("sqlite"));
    const bool postgres = args.isSet(QStringLiteral("postgres"));
    // Equal flags cover both wrong cases at once: neither option given, or both.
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
    // The workstations' roles, on a database made before; their passwords come in the order named.
    QList<WorkstationUser> users;
    {
        // values() returns the arguments of one option only and loses the order between the two
        // kinds. optionNames() repeats a name for each time it was given, in command-line order,
        // so taking the next value of the matching list restores it: --clerk a --administrator b
        // --clerk c gives the lists [b] and [a, c], and the walk yields a, b, c. Passwords piped
        // in are matched to users by this order.
        QStringList administrators = args.values(QStringLiteral("administrator"));
        QStringList clerks = args.values(QStringLiteral("clerk"));
        for (const QString &option : args.optionNames()) {
            if (option == QLatin1String("administrator") && !administrators.isEmpty())
                users.append({StoreRoles::Kind::Administrator, administrators.takeFirst()});
            else if (option == QLatin1String("clerk") && !clerks.isEmpty())
                users.append({StoreRoles::Kind::Clerk, clerks.takeFirst()});
        }
    }
    // Naming a user is enough to ask for the role setup. --roles alone comes here with an empty
    // list, and then only the groups are prepared and no password is read.
    if (args.isSet(QStringLiteral("roles")) || !users.isEmpty()) {
        if (!postgres) {
            err() << "Роли рабочих мест бывают только на сервере PostgreSQL: укажите --postgres СТРОКА.\n";
            return Usage;
        }
        // --register-dsn is not listed because it was already refused together with --postgres.
        if (force || args.isSet(QStringLiteral("demo")) || args.isSet(QStringLiteral("upgrade"))) {
            err() << "--roles, --administrator и --clerk работают с готовой базой и не сочетаются с --force, --demo и "
                     "--upgrade.\n";
            return Usage;
        }
        return setUpStoreRoles(postgresConnectionString(args.value(QStringLiteral("postgres"))), users, out(), err());
    }
    if (args.isSet(QStringLiteral("upgrade"))) {
        // --register-dsn has to be refused here as well, because this branch returns before the
        // registration at the end.
        if (force || args.isSet(QStringLiteral("demo")) || args.isSet(QStringLiteral("register-dsn"))) {
            err() << "--upgrade дополняет существующую базу и не сочетается с --force, --demo и --register-dsn.\n";
            return Usage;
        }
        QString connectionString;
        if (sqlite) {
            const QFileInfo file(args.value(QStringLiteral("sqlite")));
            // An upgrade works on an existing database only, so a wrong path stops here instead of
            // being opened.
            if (!file.isFile()) {
                err() << "Файл " << file.absoluteFilePath() << " не найден: дополнять нечего.\n";
                return Failed;
            }
            connectionString = sqliteConnectionString(file.absoluteFilePath());
        } else {
            connectionString = postgresConnectionString(args.value(QStringLiteral("postgres")));
        }
        // Each part is added on its own, and the result tells whether it was missing. A database
        // that has the search but no sale tokens gains only the tokens, and a second run just
        // reports that both are there.
        auto connection = DbConnection::open(connectionString);
        out() << (addSchemaPart(*connection, SchemaPart::Search) ? "Добавлен поиск по номерам деталей.\n"
                                                                 : "Поиск по номерам деталей в базе уже есть.\n");
        out() << (addSchemaPart(*connection, SchemaPart::SaleTokens)
                      ? "Добавлены метки продаж: по ним программа узнаёт, записана ли продажа, когда связь с "
                        "сервером оборвалась при её подтверждении.\n"
                      : "Метки продаж в базе уже есть.\n");
        return Success;
    }

    QString connectionString;
    QString shown;
    bool newFile = false;
    if (sqlite) {
        const QString file = QFileInfo(args.value(QStringLiteral("sqlite"))).absoluteFilePath();
        // Has to be read before createSqliteDatabase, after which the file exists in either case.
        // It decides whether a cancelled demo may delete the file: one that was there before and
        // was replaced under --force is kept.
        newFile = !QFileInfo::exists(file);
        connectionString = createSqliteDatabase(file, force);
        shown = file;
    } else {
        // The completed string, with its driver, serves the creation, the demo's connection and
        // the line printed at the end alike.
        connectionString = postgresConnectionString(args.value(QStringLiteral("postgres")));
        createPostgresDatabase(connectionString, force);
        shown = resolveConnectionString(connectionString).description;
    }
    out() << "Создана база данных: " << shown << "\n";
    out().flush(); // before the progress line of the catalogue

    if (args.isSet(QStringLiteral("demo"))) {
        auto connection = DbConnection::open(connectionString);
        // Only cancelling is handled here. Another error goes on to main, and the database created
        // above stays in place.
        try {
            fillDemoCatalogue(connection);
        } catch (const Progress::Cancelled &) {
            // The catalogue rolled back; a file made for it goes too, so nothing half-made stays.
            connection.reset();
            // The connection is released first so that SQLite no longer holds the file when it is
            // removed. For PostgreSQL newFile stays false, so remove is not called with shown,
            // which is then a description and not a path.
            if (newFile && QFile::remove(shown))
                err() << "Прервано: файл " << shown << " не создан.\n";
            else
                err() << "Прервано: демонстрационный каталог не записан, база " << shown << " пуста.\n";
            return Failed;
        }
        out() << "Заполнен демонстрационный каталог.\n";
    }
    // Comes after the demo, so a cancelled run that deletes its file leaves no data source
    // pointing at it. --postgres was refused above, so the sqlite value is present here.
    if (args.isSet(QStringLiteral("register-dsn"))) {
        const QString name = args.value(QStringLiteral("register-dsn"));
        registerSqliteDataSource(name, args.value(QStringLiteral("sqlite")));
        out() << "Зарегистрирован источник данных ODBC \"" << name << "\" (вход: DSN=" << name << ").\n";
    }
    // Masked because a string given with PWD would otherwise print the password to the terminal or
    // a log.
    out() << "Строка подключения: " << maskSecrets(connectionString) << "\n";
    return Success;
}

} // namespace

// Declares the options, lets Qt parse them, hands over to run and turns whatever it throws into a
// message on stderr and exit code 1. The texts of cancelling and of errors are written here, so
// commands may simply throw.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvin-db"));
    // The parts of --help and the messages Qt's parser writes itself, in Russian as the rest.
    QTranslator qtTranslator;
    // Installed before the options are added, because the parser takes its own help texts through
    // the translator at that time. When the translation is not found, Qt's texts stay in English
    // and the tool works as before. The application does not own the translator, so it has to live
    // as long as main.
    if (qtTranslator.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Создаёт новую базу данных Тарвина по сценарию определения таблиц.\n"
                       "Примеры:\n"
                       "  tarvin-db --sqlite ~/shop.db --demo --register-dsn Tarvin\n"
                       "  tarvin-db --postgres \"Server=127.0.0.1;Port=5432;Database=shop;UID=clerk\"\n"
                       "  tarvin-db --check ~/shop.db\n"
                       "  tarvin-db --repair --yes \"Driver=PostgreSQL Unicode;Server=...;Database=shop;UID=...\"\n"
                       "Пароль PostgreSQL — в ~/.pgpass (права 0600) или в PGPASSWORD: в командной строке\n"
                       "его видит каждый пользователь компьютера (ps)."));
    args.addHelpOption();
    args.addOption(
        {QStringLiteral("sqlite"), QStringLiteral("Создать базу SQLite в файле ФАЙЛ."), QStringLiteral("ФАЙЛ")});
    // The help points to ~/.pgpass and PGPASSWORD before PWD, because command-line arguments can
    // be read by other users of the computer.
    args.addOption({QStringLiteral("postgres"),
                    QStringLiteral("Создать базу на сервере PostgreSQL по строке подключения (Server, Port, Database, "
                                   "UID; пароль — из ~/.pgpass или PGPASSWORD, либо PWD); базы с таким именем на "
                                   "сервере может ещё не быть."),
                    QStringLiteral("СТРОКА")});
    args.addOption({QStringLiteral("force"),
                    QStringLiteral("Заменить существующий файл или таблицы программы в существующей базе.")});
    args.addOption(
        {QStringLiteral("upgrade"), QStringLiteral("Дополнить базу, созданную прежней версией, тем, что нужно этой "
                                                   "(поиск по номерам деталей, метки продаж).")});
    args.addOption({QStringLiteral("demo"),
                    QStringLiteral("Заполнить новую базу демонстрационным каталогом магазина запчастей.")});
    args.addOption({QStringLiteral("register-dsn"),
                    QStringLiteral("Зарегистрировать источник данных ODBC ИМЯ для созданного файла SQLite "
                                   "(драйвер SQLite3), чтобы войти в программу с DSN=ИМЯ."),
                    QStringLiteral("ИМЯ")});
    args.addOption({QStringLiteral("roles"),
                    QStringLiteral("Подготовить в готовой базе PostgreSQL группы ролей рабочих мест: "
                                   "БАЗА_administrators (всё, что делает администратор) и БАЗА_clerks (продавец: "
                                   "продажи, корзина, чеки, листы заказа, список ценников; без права менять или "
                                   "удалять таблицы).")});
    // May be repeated, as may --clerk; run pairs the repeated values with their places on the
    // command line.
    args.addOption({QStringLiteral("administrator"),
                    QStringLiteral("Создать пользователя ИМЯ для рабочего места администратора (или сменить ему "
                                   "пароль); пароль читается со стандартного ввода. Можно указать несколько раз."),
                    QStringLiteral("ИМЯ")});
    args.addOption({QStringLiteral("clerk"),
                    QStringLiteral("Создать пользователя ИМЯ для рабочего места продавца (или сменить ему пароль); "
                                   "пароль читается со стандартного ввода. Можно указать несколько раз."),
                    QStringLiteral("ИМЯ")});
    args.addOption({QStringLiteral("check"),
                    QStringLiteral("Проверить, что приход, расход и остаток каждого товара сходятся с его "
                                   "приходами и продажами, и перечислить товары, у которых не сходятся. База — "
                                   "--sqlite ФАЙЛ, --postgres СТРОКА или ФАЙЛ-ИЛИ-СТРОКА после ключа. Выход: 0 — "
                                   "всё сходится, 1 — есть расхождения (или проверка не удалась), 2 — неверные "
                                   "аргументы.")});
    args.addOption({QStringLiteral("repair"),
                    QStringLiteral("То же, затем показать, что изменится, спросить подтверждения и пересчитать "
                                   "счётчики этих товаров по приходам и продажам одной транзакцией. Выход: 0 — "
                                   "теперь всё сходится, 1 — исправление не подтверждено или не удалось.")});
    args.addOption({QStringLiteral("yes"),
                    QStringLiteral("С --repair: исправить без вопроса (для сценариев; без терминала и без --yes "
                                   "--repair ничего не меняет).")});
    args.addPositionalArgument(QStringLiteral("ФАЙЛ-ИЛИ-СТРОКА"),
                               QStringLiteral("С --check и --repair: файл SQLite или строка подключения "
                                              "(\"Driver=...;...\", \"DSN=...\")."),
                               QStringLiteral("[ФАЙЛ-ИЛИ-СТРОКА]"));
    // Must come before process, which would reject the backup options as unknown.
    addBackupOptions(args);
    // Ends the program itself after --help or an unknown option, so the code below sees only
    // declared options.
    args.process(app);
    // Bare arguments have a meaning only for the check, the repair and the backup commands.
    // Elsewhere they are refused rather than ignored: "--sqlite a.db b.db" would otherwise create
    // a.db without a word about b.db.
    if (!args.positionalArguments().isEmpty() && !checkRequested(args) && !isBackupCommand(args)) {
        err() << "Лишние аргументы: " << args.positionalArguments().join(QLatin1Char(' ')) << " (см. --help).\n";
        return Usage;
    }

    // A progress line on the terminal for the long work: the demo catalogue, the check, the repair.
    TerminalProgress progress;
    // Handlers are tried from top to bottom, so the general std::exception stands last. Each one
    // prints its message and goes on to the Failed at the end.
    try {
        return run(args);
    } catch (const Progress::Cancelled &) {
        // A cancelled demo catalogue does not get here, as run catches that itself; this is for
        // cancelling in other work.
        err() << "Прервано: ничего не изменено.\n";
    } catch (const TarvinError &e) {
        // An error text may quote the connection string, so secrets are masked here and in the
        // handler below.
        err() << "Ошибка: " << maskSecrets(e.message()) << "\n";
    } catch (const std::exception &e) {
        err() << "Ошибка: " << maskSecrets(QString::fromLocal8Bit(e.what())) << "\n";
    }
    return Failed;
}
