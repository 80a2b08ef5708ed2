#include "sqlite_restore.h"

#include "core/clock.h"
#include "data/connection/db_error.h"
#include "data/sqlite/sqlite_file.h"
#include "sqlite_schema_check.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace {

QString keptName(const QString &file)
{
    const QString base =
        file + QStringLiteral(".before-restore-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

[[noreturn]] void refuseInUse(const QString &file)
{
    throw DbError(QStringLiteral("База данных %1 открыта другой программой (Тарвин на одном из рабочих мест или "
                                 "tarvin-db). Завершите сеансы с этой базой и повторите восстановление; база не "
                                 "изменена.")
                      .arg(file));
}

// Sound as a file is not enough: what replaces the store's database must be one of this program,
// whatever checksum lies beside it (a copy of another program's file has one too).
QString schemaProblemOf(const QString &copy)
{
    try {
        SqliteFile db(copy, SqliteFile::Mode::ReadOnly);
        return checkProgramSchema(db).problem;
    } catch (const DbError &e) {
        return e.driverText().isEmpty() ? e.message() : e.driverText();
    }
}

} // namespace

QString restoreSqliteDatabase(const QString &copy, const QString &file, const ProgressCallback &progress)
{
    const QString target = QFileInfo(file).absoluteFilePath();
    if (QFileInfo(copy).absoluteFilePath() == target)
        throw DbError(QStringLiteral("Копия и восстанавливаемая база — один и тот же файл: %1.").arg(target));
    QString problem = checkSqliteCopy(copy).problem;
    if (problem.isEmpty())
        problem = schemaProblemOf(copy);
    if (!problem.isEmpty())
        throw DbError(QStringLiteral("Копия %1 не прошла проверку: %2. Восстановление отменено, база %3 не изменена; "
                                     "выберите другую копию.")
                          .arg(copy, problem, target));

    // The copy goes beside the file first and is checked there, so a full disk fails here.
    const QString staged = target + QStringLiteral(".restoring");
    if (backupSqliteDatabase(copy, staged, progress) == BackupOutcome::Cancelled)
        throw DbError(QStringLiteral("Восстановление прервано; база %1 не изменена.").arg(target));
    QFile::remove(checksumFileOf(staged));

    QString kept;
    std::unique_ptr<SqliteFile> held;
    if (QFileInfo::exists(target)) {
        try {
            bool inUse = false;
            held = takeSqliteFileAlone(target, inUse);
            if (inUse)
                refuseInUse(target);
        } catch (...) {
            QFile::remove(staged);
            throw;
        }
        // The restored file is open to the same users as the one it replaces.
        QFile::setPermissions(staged, QFile::permissions(target));
        kept = keptName(target);
        if (!QFile::rename(target, kept)) {
            QFile::remove(staged);
            throw DbError(QStringLiteral("Не удалось переименовать базу %1: восстановление отменено.").arg(target));
        }
        // What a damaged file left beside it goes with it: a stale WAL would be read into the copy.
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            if (QFileInfo::exists(target + QLatin1String(suffix)))
                QFile::rename(target + QLatin1String(suffix), kept + QLatin1String(suffix));
    }
    if (!QFile::rename(staged, target)) {
        if (!kept.isEmpty())
            QFile::rename(kept, target);
        QFile::remove(staged);
        throw DbError(
            QStringLiteral("Не удалось поставить копию на место базы %1: восстановление отменено.").arg(target));
    }
    return kept;
}
