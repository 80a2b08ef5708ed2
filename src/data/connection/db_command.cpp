/*
 * Runs statements and hands their rows to the program in one form for every engine. A DbCommand
 * translates its text for the connection's engine and creates a SqliteCursor for SQLite or a
 * QtCursor for the others; open gives that cursor to a DbRecordSet, which owns it and wraps single
 * values as DbField. The text must be set before the parameters, since setting it clears them.
 * execute leaves behind what lastInsertId later needs, so the key should be read before the
 * command executes anything else.
 */
#include "db_command.h"

#include "core/app_locale.h"
#include "data/sqlite/sqlite_statement.h"
#include "db_connection.h"
#include "db_error.h"
#include "qt_cursor.h"
#include "row_cursor.h"
#include "typed_text.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

// The listener is created on first use and shared by the whole program; the reference lets
// DbTrace::setListener replace it in place.
std::function<void(const QString &)> &traceListener()
{
    static std::function<void(const QString &)> listener;
    return listener;
}

void trace(const QString &sql)
{
    if (auto &listener = traceListener())
        listener(sql);
}

// A decimal read as text: with a point, two to four decimals, the same on every engine.
QString decimalText(const QVariant &value)
{
    bool ok = false;
    const Money m = Money::fromVariant(value, &ok);
    return ok ? m.toSqlText() : value.toString();
}

bool isInsert(const QString &sql)
{
    // Only the start of the text is looked at, so an INSERT behind a leading comment or a WITH
    // clause does not count as one.
    return sql.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive);
}

} // namespace

// ---- DbField

int DbField::asInteger() const
{
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    // An engine's integer, read in place: a listing reads keys and counts from every row.
    case QMetaType::Int:
        return *static_cast<const int *>(m_value.constData());
    case QMetaType::LongLong:
        return int(*static_cast<const qlonglong *>(m_value.constData()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return m_value.toInt();
    case QMetaType::Double:
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return int(std::llround(m_value.toDouble()));
    default: {
        bool ok = false;
        // Whole numbers held as text are settled here; a text with decimals fails toInt and goes
        // on through Money.
        const int v = m_value.toString().trimmed().toInt(&ok);
        if (ok)
            return v;
        const Money m = Money::fromVariant(m_value, &ok);
        if (!ok)
            return 0;
        // Integer division cuts toward zero, so half a unit is added to the absolute value and the
        // sign put back. If a whole had 100 units, 250 would give (250 + 50) / 100 = 3, and -250
        // would give -3.
        const qint64 half = Money::UnitsPerWhole / 2;
        const qint64 u = m.units();
        return int(u >= 0 ? (u + half) / Money::UnitsPerWhole : -((-u + half) / Money::UnitsPerWhole));
    }
    }
}

QString DbField::asString() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::QDate:
        return appLocale().toString(m_value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return appLocale().toString(m_value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::Double:
        return decimalText(m_value);
    default:
        // The column kind matters where the engine delivers a decimal as something other than a
        // double, such as text or an integer.
        if (m_kind == ColumnKind::Decimal)
            return decimalText(m_value);
        return m_value.toString();
    }
}

Money DbField::asMoney() const
{
    return Money::fromVariant(m_value);
}

QDate DbField::asDate() const
{
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate();
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().date();
    // Ten characters hold the ISO date, so a time after it is ignored: "2024-05-01 13:45:10" gives
    // 1 May 2024.
    return QDate::fromString(m_value.toString().left(10), Qt::ISODate);
}

QDateTime DbField::asDateTime() const
{
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    if (m_value.typeId() == QMetaType::QDate)
        return QDateTime(m_value.toDate(), QTime(0, 0));
    const QString text = m_value.toString();
    // Nineteen characters cover the text up to the seconds, so fractions are dropped. The form
    // with a space is tried first, then ISO with its 'T', and last a bare date, read as midnight.
    // If none fits, the result is invalid.
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// ---- DbRecordSet

DbRecordSet::DbRecordSet() = default;
DbRecordSet::~DbRecordSet() = default;

void DbRecordSet::attach(std::unique_ptr<RowCursor> cursor)
{
    m_cursor = std::move(cursor);
}

bool DbRecordSet::isOpen() const
{
    return bool(m_cursor);
}

bool DbRecordSet::eof() const
{
    // A closed set counts as ended, so a loop on eof() simply does not start, while next() and
    // field() throw.
    return !m_cursor || m_cursor->atEnd();
}

void DbRecordSet::next()
{
    if (!m_cursor)
        throw DbError(QStringLiteral("Ошибка программы: выборка не открыта."));
    if (m_cursor->atEnd())
        throw DbError(QStringLiteral("Ошибка программы: чтение за концом выборки."));
    m_cursor->next();
}

void DbRecordSet::close()
{
    m_cursor.reset();
}

int DbRecordSet::fieldCount() const
{
    return m_cursor ? m_cursor->columnCount() : 0;
}

QString DbRecordSet::fieldName(int position) const
{
    if (!m_cursor || position < 0 || position >= m_cursor->columnCount())
        return {};
    return m_cursor->columnName(position);
}

DbField DbRecordSet::field(int position) const
{
    if (!m_cursor)
        throw DbError(QStringLiteral("Ошибка программы: выборка не открыта."));
    // The position is checked before the current row, so a wrong field is reported even when the
    // rows are empty.
    if (position < 0 || position >= m_cursor->columnCount())
        throw DbError(QStringLiteral("В выборке нет поля с номером %1.").arg(position));
    if (m_cursor->atEnd())
        throw DbError(QStringLiteral("Ошибка программы: в выборке нет текущей строки."));
    return DbField(m_cursor->columnName(position), m_cursor->value(position), m_cursor->columnKind(position));
}

DbTextView DbRecordSet::textView(int position) const
{
    DbTextView view;
    // When a condition fails, nothing is thrown here: the call falls through to field(), which
    // either raises the proper DbError or supplies the text.
    if (m_cursor && position >= 0 && position < m_cursor->columnCount() && !m_cursor->atEnd() &&
        m_cursor->utf8Text(position, &view.utf8)) {
        view.isUtf8 = true;
        return view;
    }
    view.text = field(position).asString();
    return view;
}

DbField DbRecordSet::field(const QString &name) const
{
    return field(fieldPosition(name));
}

int DbRecordSet::fieldPosition(const QString &name) const
{
    if (!m_cursor)
        throw DbError(QStringLiteral("Ошибка программы: выборка не открыта."));
    const int position = m_cursor->indexOf(name);
    if (position < 0)
        throw DbError(QStringLiteral("В выборке нет поля \"%1\".").arg(name));
    return position;
}

// ---- DbCommand

DbCommand::DbCommand() = default;

DbCommand::DbCommand(const QString &connectionString) : m_connectionString(connectionString) {}

// Members are initialised in the order they are declared, m_connection first. The string must
// therefore be read from m_connection, because the parameter has already been moved from.
DbCommand::DbCommand(std::shared_ptr<DbConnection> connection)
    : m_connection(std::move(connection)),
      m_connectionString(m_connection ? m_connection->connectionString() : QString())
{
}

DbCommand::~DbCommand() = default;

void DbCommand::setConnectionString(const QString &connectionString)
{
    // The same string keeps the connection in use; a different one drops this command's share, and
    // the next connection() call fetches the matching session.
    if (connectionString == m_connectionString)
        return;
    m_connectionString = connectionString;
    m_connection.reset();
}

QString DbCommand::connectionString() const
{
    return m_connectionString;
}

DbConnection &DbCommand::connection()
{
    if (!m_connection)
        m_connection = sessionConnection(m_connectionString);
    return *m_connection;
}

void DbCommand::setCommandText(const QString &sql)
{
    m_text = sql;
    m_parameters.clear();
}

void DbCommand::addParameter(const QVariant &value)
{
    // Every text a user typed reaches a statement here.
    if (value.typeId() == QMetaType::QString)
        checkTypedText(value.toString());
    m_parameters.append(value);
}

int DbCommand::execute()
{
    DbConnection &c = connection();
    trace(m_text);
    const QString sql = c.translate(m_text);
    // Cleared before the statement runs: if it throws, lastInsertId gives -1 instead of the key of
    // an earlier insert.
    m_lastWasInsert = false;
    if (c.engine() == Engine::Sqlite) {
        SqliteCursor cursor(m_connection, sql, m_parameters);
        cursor.finish();
        // The cursor lives only in this block, so its key is copied to the member now. For the
        // other engines lastInsertId asks the server when it is called.
        m_lastInsertId = cursor.lastInsertId();
        m_lastWasInsert = isInsert(sql);
        return cursor.changes();
    }
    QtCursor cursor(m_connection, sql, m_parameters);
    m_lastWasInsert = isInsert(sql);
    return cursor.changes();
}

void DbCommand::open(DbRecordSet &rows)
{
    // The old rows are closed first, so if the new statement throws, the caller holds a closed set
    // and not stale rows.
    rows.close();
    DbConnection &c = connection();
    trace(m_text);
    const QString sql = c.translate(m_text);
    if (c.engine() == Engine::Sqlite)
        rows.attach(std::make_unique<SqliteCursor>(m_connection, sql, m_parameters));
    else
        rows.attach(std::make_unique<QtCursor>(m_connection, sql, m_parameters));
}

qint64 DbCommand::lastInsertId() const
{
    if (!m_connection || !m_lastWasInsert)
        return -1;
    if (m_connection->engine() == Engine::Sqlite)
        return m_lastInsertId;
    // Both queries answer for the session, not for this statement, so they have to run on the same
    // connection as the INSERT. PostgreSQL's lastval() fails if no sequence has been used in the
    // session yet, and a failed statement there would abort the surrounding transaction.
    const QString sql = m_connection->engine() == Engine::PostgreSql ? QStringLiteral("SELECT lastval()")
                                                                     : QStringLiteral("SELECT @@IDENTITY");
    // A failing read must not spoil a sale's transaction.
    StatementSavepoint savepoint(*m_connection);
    QSqlQuery query(m_connection->database());
    qint64 id = -1;
    if (query.exec(sql) && query.next()) {
        id = query.value(0).toLongLong();
        // The result is finished before the savepoint is released, so no read is still open on the
        // connection at that moment.
        query.finish();
        savepoint.release();
    } else {
        // A key read from nowhere must not let a sale go on as if it had one.
        m_connection->throwIfLost(query.lastError(), sql);
    }
    return id;
}

namespace DbTrace {
void setListener(std::function<void(const QString &sql)> listener)
{
    traceListener() = std::move(listener);
}
} // namespace DbTrace
