/*
 * Decides where a database's copies live, makes the day's copy and prunes older ones.
 * BackupRotation supplies the names and picks what goes, while backupSqliteDatabase copies and
 * checks. No state is kept between calls: what exists is read from the folder each time.
 */
#include "daily_backup.h"

#include "backup_rotation.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "data/connection/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DailyBackup {

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

QString folderFor(const QString &databaseFile, SettingsStore *settings)
{
    QString configured;
    if (settings) {
        try {
            configured = ReadSettingString(settings, Settings::Key, Settings::BackupFolder, true);
        } catch (const TarvinError &) {
        }
    }
    return BackupRotation::folderFor(databaseFile, configured);
}

Result makeTodaysCopy(const QString &databaseFile, const QString &folder, const QDate &today, bool replaceToday,
                      const ProgressCallback &progress)
{
    Result result;
    const QDir dir(folder);
    result.copy = dir.filePath(BackupRotation::copyName(databaseFile, today));
    // The name is built from the date, so a file already there counts as today's copy; kind stays
    // AlreadyMade and the rotation does not run either.
    if (!replaceToday && QFileInfo::exists(result.copy))
        return result;
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Не удалось создать папку для копий базы данных: %1.").arg(folder));
    if (backupSqliteDatabase(databaseFile, result.copy, progress, &result.rows) == BackupOutcome::Cancelled) {
        result.kind = Result::Kind::Cancelled;
        return result;
    }
    result.kind = Result::Kind::Made;
    // The folder is listed after the copy is in place, so the rotation counts today's file too; a
    // cancelled run returns before this and removes nothing.
    for (const QString &name : BackupRotation::copiesToRemove(databaseFile, filesIn(folder), today)) {
        const QString file = dir.filePath(name);
        // The checksum goes only after its copy: one that cannot be deleted keeps its checksum and
        // is not listed in removed.
        if (QFile::remove(file)) {
            QFile::remove(checksumFileOf(file));
            result.removed << name;
        }
    }
    return result;
}

QDateTime lastGoodCopy(const QString &databaseFile, const QString &folder)
{
    const QString newest = BackupRotation::newestCopy(databaseFile, filesIn(folder));
    if (newest.isEmpty())
        return {};
    return QFileInfo(QDir(folder).filePath(newest)).lastModified();
}

} // namespace DailyBackup
