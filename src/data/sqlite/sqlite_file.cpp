/*
 * Works on a whole SQLite file through a connection opened in the constructor, which gets the
 * program's functions and collation before it runs any SQL. Single statements share one prepare,
 * step and finalize path in column(), while a script goes to sqlite3_exec in one call. Both paths
 * store their result code before they throw, and takeSqliteFileAlone depends on that to tell a
 * lock from other failures.
 */
#include "sqlite_file.h"

#include "data/connection/db_error.h"
#include "sqlite_functions.h"

#include <QFile>
#include <sqlite3.h>

SqliteFile::SqliteFile(const QString &path, Mode mode, int busyTimeoutMs) : m_path(path)
{
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand back a handle even when opening fails. The message is read from it before it
    // is closed, and it is closed here because a throwing constructor gets no destructor call.
    if (rc != SQLITE_OK) {
        const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("Не удалось открыть файл базы данных %1.").arg(path), text);
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // The schema's indexes and checks may use the program's collation and functions.
    registerUnicodeFunctions(m_db);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close_v2(m_db);
}

QStringList SqliteFile::column(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    QStringList values;
    // SQLITE_OK can only come from the prepare and lets the first step run. A failed prepare skips
    // the loop and leaves stmt null, which sqlite3_finalize accepts.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            values << QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0));
        }
    }
    sqlite3_finalize(stmt);
    m_lastCode = rc == SQLITE_DONE ? SQLITE_OK : rc;
    if (rc != SQLITE_DONE)
        throw DbError(QStringLiteral("Ошибка файла базы данных %1.").arg(m_path),
                      QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
    return values;
}

void SqliteFile::exec(const QString &sql)
{
    column(sql);
}

void SqliteFile::runScript(const QString &script)
{
    char *message = nullptr;
    m_lastCode = sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    if (m_lastCode != SQLITE_OK)
        throw DbError(QStringLiteral("Ошибка файла базы данных %1.").arg(m_path), text);
}

QList<QPair<QString, qint64>> tableRowCounts(SqliteFile &db)
{
    QList<QPair<QString, qint64>> counts;
    const QStringList tables =
        db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0 ORDER BY name"));
    for (const QString &table : tables) {
        // A name read from the database itself, quoted as an identifier: no typed text reaches here.
        QString quoted = table;
        // A quote inside a quoted identifier is doubled: a"b becomes "a""b".
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QStringList n = db.column(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted));
        counts.append({table, n.value(0).toLongLong()});
    }
    return counts;
}

std::unique_ptr<SqliteFile> takeSqliteFileAlone(const QString &file, bool &inUse)
{
    inUse = false;
    // Opening stands outside the try, so its DbError reaches the caller. SQLite reads the file
    // only at the first statement, so damaged contents show up inside the try.
    auto held = std::make_unique<SqliteFile>(file, SqliteFile::Mode::ReadWrite, 0);
    try {
        // This must precede BEGIN, since SQLite cannot leave WAL mode inside a transaction.
        held->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        held->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    } catch (const DbError &) {
        // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY. It is
        // read before held is reset.
        const int code = held->lastCode() & 0xff;
        inUse = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        held.reset();
    }
    return held;
}
