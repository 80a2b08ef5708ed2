/*
 * Names the dated copies of a database and decides from a list of file names which may go, without
 * touching the disk itself. copyName and copyDay are inverses, and copiesByDay uses copyDay to
 * drop foreign files and sort the rest by date. Both copiesToRemove and newestCopy work on that
 * sorted map.
 */
#include "backup_rotation.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace BackupRotation {

namespace {

QString stemOf(const QString &databaseFile)
{
    // Only the last suffix is cut, so "shop.v2.db" gives "shop.v2".
    return QFileInfo(databaseFile).completeBaseName();
}

// The copies of the database by day, oldest first.
QMap<QDate, QString> copiesByDay(const QString &databaseFile, const QStringList &fileNames)
{
    QMap<QDate, QString> copies;
    for (const QString &name : fileNames) {
        const QDate day = copyDay(databaseFile, name);
        if (day.isValid())
            copies.insert(day, name);
    }
    return copies;
}

} // namespace

QString folderFor(const QString &databaseFile, const QString &configuredFolder)
{
    const QDir databaseFolder = QFileInfo(databaseFile).absoluteDir();
    const QString configured = configuredFolder.trimmed();
    if (configured.isEmpty())
        return QDir::cleanPath(databaseFolder.filePath(QStringLiteral("backups")));
    // An absolute configured path comes back as it is; only a relative one is joined to the
    // database's folder.
    return QDir::cleanPath(databaseFolder.absoluteFilePath(configured));
}

QString copyName(const QString &databaseFile, const QDate &day)
{
    return stemOf(databaseFile) + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db");
}

QDate copyDay(const QString &databaseFile, const QString &fileName)
{
    const QString prefix = stemOf(databaseFile) + QLatin1Char('-');
    const QString suffix = QStringLiteral(".db");
    constexpr int DateLength = 10; // yyyy-MM-dd
    // The exact length keeps databases with similar names apart: "shop-old-2024-01-05.db" starts
    // with "shop-" but is too long to be a copy of "shop".
    if (fileName.size() != prefix.size() + DateLength + suffix.size() || !fileName.startsWith(prefix) ||
        !fileName.endsWith(suffix))
        return {};
    const QDate day = QDate::fromString(fileName.mid(prefix.size(), DateLength), QStringLiteral("yyyy-MM-dd"));
    // Only the name the copies are given: "2026-1-5" or a different spelling is somebody else's file.
    return day.isValid() && copyName(databaseFile, day) == fileName ? day : QDate();
}

QStringList copiesToRemove(const QString &databaseFile, const QStringList &fileNames, const QDate &today)
{
    const QMap<QDate, QString> copies = copiesByDay(databaseFile, fileNames);
    QStringList remove;
    int newer = 0;
    // The first copy of each month, oldest first.
    QMap<QDate, QString> firstOfMonth;
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it) {
        const QDate month(it.key().year(), it.key().month(), 1);
        // The map runs oldest first, so the first copy met in a month stays its entry.
        if (!firstOfMonth.contains(month))
            firstOfMonth.insert(month, it.value());
    }
    for (auto it = copies.constEnd(); it != copies.constBegin();) {
        // Step back before reading, since constEnd() points past the last copy.
        --it;
        // This test stands before the count, so a copy with a future date uses up none of the
        // daily places.
        if (it.key() > today)
            continue;
        if (newer++ < KeptDailyCopies)
            continue;
        // With daily copies from 1 to 20 January and today the 20th, the 7th to the 20th stay as
        // the newest 14, the 1st stays here, and the 2nd to the 6th are removed.
        if (firstOfMonth.value(QDate(it.key().year(), it.key().month(), 1)) == it.value())
            continue;
        // The walk goes from newest to oldest, so prepending returns the names oldest first.
        remove.prepend(it.value());
    }
    return remove;
}

QString newestCopy(const QString &databaseFile, const QStringList &fileNames)
{
    const QMap<QDate, QString> copies = copiesByDay(databaseFile, fileNames);
    return copies.isEmpty() ? QString() : copies.last();
}

} // namespace BackupRotation
