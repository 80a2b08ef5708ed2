#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Told how far a long job is; returns false to stop it. total is 0 while it is not known.
using ProgressCallback = std::function<bool(qint64 done, qint64 total)>;

// What the check of a copy found.
struct SqliteCopyCheck
{
    QString problem; // empty when the copy is sound
    QList<QPair<QString, qint64>> rowCounts;
    bool ok() const { return problem.isEmpty(); }
};

// PRAGMA integrity_check of the file and the rows of every table; a checksum written beside the
// copy when it was made must still match. Never throws: a file that is no database is a problem.
SqliteCopyCheck checkSqliteCopy(const QString &file);

// The file beside a copy that holds its SHA-256 in the form of sha256sum, so `sha256sum -c` checks
// it by hand too.
QString checksumFileOf(const QString &copy);

enum class BackupOutcome { Made, Cancelled };

// Copies the SQLite database `source` into the file `destination` with SQLite's online backup,
// while other connections go on writing, and checks the copy: integrity_check, and the rows of
// every table equal to the source's. The copy replaces `destination` only once it passed; it
// carries the source's permissions and is a plain rollback-journal file that needs nothing beside
// it. Throws DbError with the reason; a failed or cancelled copy leaves nothing behind. rows, when
// given, gets the rows of all tables as the check counted them in the copy.
BackupOutcome backupSqliteDatabase(const QString &source, const QString &destination,
                                   const ProgressCallback &progress = {}, qint64 *rows = nullptr);
