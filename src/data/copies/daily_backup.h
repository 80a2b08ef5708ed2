#pragma once

#include "sqlite_backup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class SettingsStore;

// The dated copies of a SQLite database in its copies folder: today's copy made once a day, the
// rotation applied after it, and the time of the last good copy for the status bar.
namespace DailyBackup {

// The folder the settings give (BackupFolder) or "backups" beside the database; a settings file
// that cannot be read counts as no setting.
QString folderFor(const QString &databaseFile, SettingsStore *settings);

struct Result
{
    enum class Kind { AlreadyMade, Made, Cancelled };
    Kind kind = Kind::AlreadyMade;
    QString copy;        // today's copy
    QStringList removed; // the copies the rotation let go
    qint64 rows = 0;     // Made: the rows of all tables in the copy, as its check counted them
};

// Makes today's copy of the database in the folder (created when missing) unless there is one
// already and replaceToday is false, then removes the copies the rotation lets go. Throws DbError
// when the copy cannot be made or fails its check; older copies are then left as they were.
Result makeTodaysCopy(const QString &databaseFile, const QString &folder, const QDate &today, bool replaceToday,
                      const ProgressCallback &progress = {});

// When the newest copy of the database in the folder was made; invalid when there is none.
QDateTime lastGoodCopy(const QString &databaseFile, const QString &folder);

} // namespace DailyBackup
