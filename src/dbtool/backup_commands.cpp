/*
 * Carries out the backup and restore commands of the command-line tool and returns its exit code.
 * runBackupCommand first turns away options that do not go together, then hands over to one of
 * three workers: SQLite backup, PostgreSQL dump or SQLite restore. Each worker checks its
 * arguments, does the copying under a progress task and reports to the output only after that has
 * succeeded. Cancelling and database errors leave as exceptions for the caller to handle, except
 * in the schema look after a restore.
 */
#include "backup_commands.h"
#include "tool_output.h"

#include "core/clock.h"
#include "core/progress.h"
#include "core/settings_store.h"
#include "data/connection/db_error.h"
#include "data/copies/daily_backup.h"
#include "data/copies/postgres_dump.h"
#include "data/copies/sqlite_backup.h"
#include "data/copies/sqlite_restore.h"
#include "data/copies/sqlite_schema_check.h"
#include "data/sqlite/sqlite_file.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <QTextStream>

using namespace ToolOutput;

namespace {

const QString BackupOption = QStringLiteral("backup");
const QString RestoreOption = QStringLiteral("restore");

// Asked once the copy is back in place: a failure to read it here must not turn that into an error.
bool lacksUpgradeParts(const QString &file)
{
    try {
        SqliteFile db(file, SqliteFile::Mode::ReadOnly);
        return checkProgramSchema(db).lacksUpgradeParts;
    } catch (const DbError &) {
        // The answer only decides whether a hint is printed, so a file that cannot be read simply
        // gets no hint.
        return false;
    }
}

int backupSqlite(const QString &file, const QStringList &rest)
{
    if (rest.size() > 1) {
        err() << "--backup ФАЙЛ [КУДА]: лишние аргументы (см. --help).\n";
        return Usage;
    }
    const QString source = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        err() << "Файл базы данных " << source << " не найден.\n";
        return Failed;
    }
    // Empty when no destination was given, which selects the copy of the day below.
    const QString dest = rest.value(0);
    QString copy;
    QStringList removed;
    qint64 rows = 0;
    // The trailing slash lets a folder be named before it exists: without it, a path that is not
    // there yet is taken as the name of the copy's file.
    if (dest.isEmpty() || QFileInfo(dest).isDir() || dest.endsWith(QLatin1Char('/'))) {
        // The copy of the day, in the folder the program uses (or the one given), with its rotation.
        SettingsStore settings;
        // The settings are consulted only when no folder was given on the command line.
        const QString folder =
            dest.isEmpty() ? DailyBackup::folderFor(source, &settings) : QFileInfo(dest).absoluteFilePath();
        Progress::Task task(QStringLiteral("Копирование базы…"), 0);
        const auto result =
            DailyBackup::makeTodaysCopy(source, folder, Clock::today(), true, Progress::callbackFor(task));
        // The daily copy reports a cancel in its result; it is thrown here so that both branches
        // leave the same way and no success message is printed.
        if (result.kind == DailyBackup::Result::Kind::Cancelled)
            throw Progress::Cancelled();
        copy = result.copy;
        removed = result.removed;
        rows = result.rows;
    } else {
        copy = QFileInfo(dest).absoluteFilePath();
        // A named file is never overwritten: the two names given the wrong way round would
        // otherwise put an old copy over the store's database.
        if (QFileInfo::exists(copy)) {
            err() << "Файл " << copy << " уже существует: укажите для копии новый файл или папку.\n";
            return Failed;
        }
        Progress::Task task(QStringLiteral("Копирование базы…"), 0);
        // The row count for the message comes back through the last argument.
        if (backupSqliteDatabase(source, copy, Progress::callbackFor(task), &rows) == BackupOutcome::Cancelled)
            throw Progress::Cancelled();
    }
    out() << "Копия базы сделана и проверена: " << copy << " (строк во всех таблицах: " << rows << ").\n";
    if (!removed.isEmpty())
        out() << "Удалены старые копии: " << removed.join(QStringLiteral(", ")) << ".\n";
    return Success;
}

int backupPostgres(const QString &connection, const QString &dest, const QStringList &rest)
{
    if (!rest.isEmpty()) {
        err() << "--postgres СТРОКА --backup ФАЙЛ: лишние аргументы (см. --help).\n";
        return Usage;
    }
    const QString file = QFileInfo(dest).absoluteFilePath();
    // As for SQLite: a file named is never overwritten, and that is known before pg_dump starts.
    if (QFileInfo::exists(file)) {
        err() << "Файл " << file << " уже существует: укажите для копии новый файл.\n";
        return Failed;
    }
    {
        // The inner block ends the task before the result is printed.
        Progress::Task task(QStringLiteral("Выгрузка базы программой pg_dump…"), 0);
        dumpPostgresDatabase(connection, file, Progress::callbackFor(task));
    }
    out() << "Копия базы PostgreSQL сделана программой pg_dump (формат custom, для pg_restore): " << file << "\n";
    return Success;
}

int restore(const QString &copy, const QStringList &rest)
{
    // The copy is the option's own value, so the one argument left over must be the database file
    // to replace.
    if (rest.size() != 1) {
        err() << "--restore КОПИЯ ФАЙЛ: укажите копию и файл базы, который она заменит (см. --help).\n";
        return Usage;
    }
    const QString file = QFileInfo(rest.first()).absoluteFilePath();
    QString kept;
    {
        Progress::Task task(QStringLiteral("Восстановление базы…"), 0);
        // The result is the path under which the former database file was kept; when it is empty,
        // the message about it is left out.
        kept = restoreSqliteDatabase(QFileInfo(copy).absoluteFilePath(), file, Progress::callbackFor(task));
    }
    out() << "База " << file << " восстановлена из копии " << QFileInfo(copy).absoluteFilePath() << ".\n";
    if (!kept.isEmpty())
        out() << "Прежний файл базы сохранён как " << kept << "\n";
    // Looked at only after the restore has been reported, since missing parts do not make it a
    // failure: the exit code stays Success.
    if (lacksUpgradeParts(file))
        out() << "Копия сделана прежней версией программы: в базе нет того, что добавили новые версии (поиск по "
                 "номерам деталей, метки продаж). Добавьте это: tarvin-db --sqlite "
              << file << " --upgrade\n";
    return Success;
}

} // namespace

void addBackupOptions(QCommandLineParser &args)
{
    // The option takes one value and the second name arrives as a positional argument: in --backup
    // a.db copies/ the value is a.db and the rest holds copies/.
    args.addOption({BackupOption,
                    QStringLiteral("Проверенная копия базы SQLite: tarvin-db --backup ФАЙЛ [КУДА]. Без КУДА — "
                                   "копия дня в папку backups рядом с базой (или в папку BackupFolder из настроек), "
                                   "где остаются 14 последних копий и первая копия каждого месяца. С --postgres "
                                   "СТРОКА ФАЙЛ — файл, в который pg_dump выгрузит базу (формат custom)."),
                    QStringLiteral("ФАЙЛ")});
    args.addOption({RestoreOption,
                    QStringLiteral("Восстановить базу SQLite из копии: tarvin-db --restore КОПИЯ ФАЙЛ. Копия, не "
                                   "прошедшая проверку, не восстанавливается; прежний ФАЙЛ сохраняется как "
                                   "ФАЙЛ.before-restore-<время>; база, открытая другой программой, не заменяется."),
                    QStringLiteral("КОПИЯ")});
}

bool isBackupCommand(const QCommandLineParser &args)
{
    return args.isSet(BackupOption) || args.isSet(RestoreOption);
}

// Call it only when isBackupCommand holds: with neither option set, the flow would fall through to
// a backup with an empty file name.
int runBackupCommand(const QCommandLineParser &args, const QString &postgresConnection)
{
    const QStringList rest = args.positionalArguments();
    // The postgres option is not in this list because it goes with --backup; its clash with
    // --restore is handled further down with a message of its own.
    for (const char *other : {"force", "upgrade", "demo", "register-dsn", "sqlite", "check", "repair", "yes"})
        if (args.isSet(QLatin1String(other))) {
            err() << "--backup и --restore не сочетаются с --" << other << " (см. --help).\n";
            return Usage;
        }
    if (args.isSet(BackupOption) && args.isSet(RestoreOption)) {
        err() << "Укажите одно из: --backup или --restore (см. --help).\n";
        return Usage;
    }
    // Restore is settled first, so everything after this block is a backup, and the connection
    // string alone decides which engine it is for.
    if (args.isSet(RestoreOption)) {
        if (!postgresConnection.isEmpty()) {
            err() << "--restore восстанавливает базу SQLite; базу PostgreSQL восстанавливает pg_restore.\n";
            return Usage;
        }
        return restore(args.value(RestoreOption), rest);
    }
    if (!postgresConnection.isEmpty())
        return backupPostgres(postgresConnection, args.value(BackupOption), rest);
    // Here --backup names the database to copy, while with a PostgreSQL connection the same value
    // names the file to write.
    return backupSqlite(args.value(BackupOption), rest);
}
