#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The dated copies of a SQLite database: where they go, how they are named, which ones are kept.
namespace BackupRotation {

// How many of the newest daily copies stay.
constexpr int KeptDailyCopies = 14;

// The folder of the copies: the one the settings name (a relative one is taken from the
// database's folder), or "backups" beside the database.
QString folderFor(const QString &databaseFile, const QString &configuredFolder);

// "<name of the database without its suffix>-yyyy-MM-dd.db": copies of several databases may
// share one folder.
QString copyName(const QString &databaseFile, const QDate &day);
// The day in a copy's name; invalid for a file that is not a copy of that database.
QDate copyDay(const QString &databaseFile, const QString &fileName);

// Of the file names in a copies folder, the copies of that database that go: all but the newest
// KeptDailyCopies up to today, and the first copy of each month (the one of its first day when
// the store was open that day, else the next one). Copies dated after today (a clock set wrong)
// are kept and do not count, so they never push out a copy made today. Other files are never named.
QStringList copiesToRemove(const QString &databaseFile, const QStringList &fileNames, const QDate &today);

// The newest copy of that database among the file names; empty when there is none.
QString newestCopy(const QString &databaseFile, const QStringList &fileNames);

} // namespace BackupRotation
