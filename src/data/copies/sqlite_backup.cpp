#include "sqlite_backup.h"

#include "data/connection/db_error.h"
#include "data/sqlite/sqlite_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sqlite3.h>

namespace {

// About 1 MB of 4 KB pages a step; progress and a cancel are seen between steps.
constexpr int PagesPerStep = 256;
constexpr int BusyRetryMs = 50;

QString sha256Of(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

void writeChecksum(const QString &copy)
{
    QSaveFile out(checksumFileOf(copy));
    if (!out.open(QIODevice::WriteOnly))
        return; // the copy stands without it: the check of its structure still holds
    out.write((sha256Of(copy) + QStringLiteral("  ") + QFileInfo(copy).fileName() + QLatin1Char('\n')).toUtf8());
    out.commit();
}

void removeWithCompanions(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

QString countsDiffer(const QList<QPair<QString, qint64>> &source, const QList<QPair<QString, qint64>> &copy)
{
    for (const auto &[table, rows] : source) {
        qint64 copied = -1;
        for (const auto &c : copy)
            if (c.first == table)
                copied = c.second;
        if (copied < 0)
            return QStringLiteral("в копии нет таблицы «%1»").arg(table);
        if (copied != rows)
            return QStringLiteral("в таблице «%1» копии строк %2, в базе %3")
                .arg(table, QString::number(copied), QString::number(rows));
    }
    if (copy.size() != source.size())
        return QStringLiteral("в копии таблиц %1, в базе %2")
            .arg(QString::number(copy.size()), QString::number(source.size()));
    return {};
}

// Copies every page of the source's main database into the destination's.
BackupOutcome copyPages(SqliteFile &source, SqliteFile &destination, const ProgressCallback &progress)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
    if (!backup)
        throw DbError(QStringLiteral("Не удалось начать копирование базы данных %1.").arg(source.path()),
                      QString::fromUtf8(sqlite3_errmsg(destination.handle())));
    int rc = SQLITE_OK;
    bool cancelled = false;
    while (true) {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        const qint64 total = sqlite3_backup_pagecount(backup);
        const qint64 done = total - sqlite3_backup_remaining(backup);
        if (rc == SQLITE_DONE) {
            if (progress)
                progress(total, total); // the check that follows is not counted
            break;
        }
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        if (progress && !progress(done, total)) {
            cancelled = true;
            break;
        }
        if (rc != SQLITE_OK)
            sqlite3_sleep(BusyRetryMs);
    }
    sqlite3_backup_finish(backup);
    if (cancelled)
        return BackupOutcome::Cancelled;
    if (rc != SQLITE_DONE)
        throw DbError(QStringLiteral("Не удалось скопировать базу данных %1.").arg(source.path()),
                      QString::fromUtf8(sqlite3_errstr(rc)));
    return BackupOutcome::Made;
}

} // namespace

QString checksumFileOf(const QString &copy)
{
    return copy + QStringLiteral(".sha256");
}

SqliteCopyCheck checkSqliteCopy(const QString &file)
{
    SqliteCopyCheck check;
    if (!QFileInfo(file).isFile()) {
        check.problem = QStringLiteral("файл не найден");
        return check;
    }
    QFile sums(checksumFileOf(file));
    if (sums.open(QIODevice::ReadOnly)) {
        const QString recorded = QString::fromUtf8(sums.readAll()).section(QLatin1Char(' '), 0, 0).trimmed();
        if (!recorded.isEmpty() && recorded != sha256Of(file)) {
            check.problem = QStringLiteral("содержимое файла изменилось после того, как копия была сделана и "
                                           "проверена (контрольная сумма в %1 не совпадает)")
                                .arg(QFileInfo(sums).fileName());
            return check;
        }
    }
    try {
        SqliteFile db(file, SqliteFile::Mode::ReadOnly);
        const QStringList verdict = db.column(QStringLiteral("PRAGMA integrity_check"));
        if (verdict != QStringList{QStringLiteral("ok")}) {
            check.problem = QStringLiteral("проверка целостности (PRAGMA integrity_check) нашла ошибки: ") +
                            verdict.mid(0, 3).join(QStringLiteral("; "));
            return check;
        }
        check.rowCounts = tableRowCounts(db);
    } catch (const DbError &e) {
        check.problem = e.driverText().isEmpty() ? e.message() : e.driverText();
    }
    return check;
}

BackupOutcome backupSqliteDatabase(const QString &source, const QString &destination, const ProgressCallback &progress,
                                   qint64 *rows)
{
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("Файл базы данных не найден: %1").arg(source));
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        throw DbError(QStringLiteral("Копия не может заменить саму базу данных: %1.").arg(source));
    const QString partial = destination + QStringLiteral(".partial");
    removeWithCompanions(partial);
    QList<QPair<QString, qint64>> sourceCounts;
    bool cancelled = false;
    try {
        // A connection of the copy's own, never writing. It holds one read transaction from the
        // first page to the last count: in WAL mode that is one snapshot of the database while
        // other connections go on writing (they are not held up, and the backup never restarts),
        // so "equal to the source" means equal to the database as it stood when the copy began.
        // A file in rollback-journal mode keeps its writers waiting until the copy is done.
        SqliteFile from(source, SqliteFile::Mode::ReadWrite);
        from.exec(QStringLiteral("BEGIN"));
        sourceCounts = tableRowCounts(from); // the first read fixes the snapshot
        SqliteFile to(partial, SqliteFile::Mode::Create);
        cancelled = copyPages(from, to, progress) == BackupOutcome::Cancelled;
        from.exec(QStringLiteral("COMMIT"));
        // The source's pages carry its WAL mode; the copy is one file that opens read-only anywhere.
        if (!cancelled)
            to.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        removeWithCompanions(partial);
        throw;
    }
    if (cancelled) {
        removeWithCompanions(partial);
        return BackupOutcome::Cancelled;
    }
    const SqliteCopyCheck check = checkSqliteCopy(partial);
    QString problem = check.problem;
    if (problem.isEmpty())
        problem = countsDiffer(sourceCounts, check.rowCounts);
    if (!problem.isEmpty()) {
        removeWithCompanions(partial);
        throw DbError(QStringLiteral("Копия базы данных %1 не прошла проверку: %2.").arg(source, problem));
    }
    QFile::setPermissions(partial, QFile::permissions(source));
    QFile::remove(checksumFileOf(destination));
    QFile::remove(destination);
    if (!QFile::rename(partial, destination)) {
        removeWithCompanions(partial);
        throw DbError(QStringLiteral("Не удалось записать копию базы данных в файл %1.").arg(destination));
    }
    writeChecksum(destination);
    if (rows) {
        *rows = 0;
        for (const auto &table : check.rowCounts)
            *rows += table.second;
    }
    return BackupOutcome::Made;
}
