#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

// A connection of its own to a SQLite file through the C interface, for copying and checking
// whole databases: it never shares the session's connection, its thread or its transaction.
class SqliteFile
{
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    // Throws DbError naming the file. busyTimeoutMs 0: a lock held elsewhere fails at once.
    SqliteFile(const QString &path, Mode mode, int busyTimeoutMs = 5000);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return m_db; }
    QString path() const { return m_path; }

    // Runs a statement to its end. Throws DbError; lastCode() then tells a lock held elsewhere.
    void exec(const QString &sql);
    // Every statement of a script, in SQLite's own reading of it (triggers and comments too). Throws DbError.
    void runScript(const QString &script);
    // The first column of every row, as text. Throws DbError.
    QStringList column(const QString &sql);
    // The SQLite result code of the last failure (SQLITE_BUSY when another connection holds a lock).
    int lastCode() const { return m_lastCode; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_lastCode = 0;
};

// The rows of every ordinary table (virtual tables have none of their own: their rows live in
// the shadow tables, which are counted), in the order of the table names.
QList<QPair<QString, qint64>> tableRowCounts(SqliteFile &db);

// Takes the file for this process alone, before it is replaced or deleted: leaving WAL mode needs
// every other connection gone (an idle one too, which a plain exclusive transaction in WAL mode
// would not notice), and the exclusive lock then keeps new ones out until the file is gone. inUse
// tells that another connection has it open (nothing is held then). A file too damaged to be
// opened as a database is in nobody's use: nullptr, inUse false.
std::unique_ptr<SqliteFile> takeSqliteFileAlone(const QString &file, bool &inUse);
