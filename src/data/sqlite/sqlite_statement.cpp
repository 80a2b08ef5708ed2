/*
 * Runs one SQL statement as a forward-only cursor on the connection's SQLite handle. The
 * constructor prepares, binds, records the column names and kinds and takes the first step, so a
 * statement that returns no rows has already done its work when the constructor returns. After
 * that, next() moves one row at a time, and values are read from the current row by their stored
 * type, with the declared column type deciding which texts become dates. Failures reported by
 * SQLite go through raise(), which turns the result code into a DbError.
 */
#include "sqlite_statement.h"

#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/stock/money.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace {

// Sorts a declared type into a kind by its lower-case name. Dates are compared whole, the others
// mostly by a part of the name, so that lengths and precisions do not matter: varchar(50) is Text,
// BIGINT is Integer, decimal(10,2) is Decimal. The first test that fits wins.
ColumnKind kindOfDeclaredType(const char *declared)
{
    if (!declared)
        return ColumnKind::Other; // an expression: its values say what they are
    const QByteArray type = QByteArray(declared).toLower();
    if (type == "date")
        return ColumnKind::Date;
    if (type == "datetime" || type.startsWith("timestamp"))
        return ColumnKind::DateTime;
    if (type.contains("int"))
        return ColumnKind::Integer;
    if (type == "real" || type.startsWith("numeric") || type.startsWith("decimal") || type == "money")
        return ColumnKind::Decimal;
    if (type.contains("char") || type.contains("text") || type.contains("clob"))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

// The message belongs to the connection and is replaced by later calls on it, so it is read first,
// before anything else touches db.
[[noreturn]] void raise(sqlite3 *db, int code, const QString &sql)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    // Extended result codes keep the primary code in their low byte, so the mask catches every
    // variant of busy and locked.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw DbError(QStringLiteral("База данных занята другой программой. Повторите действие позже."), text, sql);
    // The schema's checks that keep whole numbers to 32 bits.
    if (text.endsWith(QLatin1String("CHECK constraint failed: int32")))
        throw DbError::outOfRange(DbError::Range::WholeNumber, text, sql);
    throw DbError(QStringLiteral("Ошибка базы данных."), text, sql);
}

// Binds one value by its QVariant type; index counts from 1. Null is tested before the type, so a
// null date or number is stored as NULL and not as an empty text or zero. Money is a registered
// type with an id known only at run time, which a case label cannot hold, so it is tested ahead of
// the switch.
void bind(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value, const QString &sql)
{
    int rc = SQLITE_OK;
    auto bindText = [&](const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when the lambda
        // returns.
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (value.typeId() == qMetaTypeId<Money>()) {
        rc = bindText(value.value<Money>().toSqlText());
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QDate:
            // Year first and zero-padded, so that comparing the stored texts also compares the
            // dates.
            rc = bindText(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
            break;
        case QMetaType::QDateTime:
            rc = bindText(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = bindText(value.toString());
        }
    }
    if (rc != SQLITE_OK)
        raise(db, rc, sql);
}

// Reads a stored date and time, trying the longer forms first. The cut to 19 characters drops
// fractions of a second: 2024-05-03 10:20:30.125 is read as 10:20:30. If no form fits but the
// first ten characters are a date, the result is its midnight; otherwise it is an invalid
// QDateTime, which value() checks for.
QDateTime dateTimeFromText(const QString &text)
{
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(text.left(19), QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace

SqliteCursor::SqliteCursor(std::shared_ptr<DbConnection> connection, const QString &sql,
                           const QList<QVariant> &parameters)
    : m_connection(std::move(connection)), m_sql(sql)
{
    sqlite3 *db = m_connection->sqliteHandle();
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    // A text that is empty or holds only a comment prepares without an error but gives no
    // statement, so the pointer is checked as well as the code.
    if (rc != SQLITE_OK || !m_stmt) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raise(db, rc, sql);
    }
    // The destructor does not run for an object whose constructor throws, so the statement is
    // finalized here on every failure after the prepare.
    try {
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        // SQLite treats a parameter left unbound as NULL, so without this check a missing value
        // would change the result without an error.
        if (expected != parameters.size())
            throw DbError(QStringLiteral("Ошибка программы: запросу нужно параметров %1, передано %2.")
                              .arg(QString::number(expected), QString::number(parameters.size())),
                          QString(), sql);
        for (int i = 0; i < parameters.size(); ++i)
            bind(db, m_stmt, i + 1, parameters.at(i), sql);
        m_columns = sqlite3_column_count(m_stmt);
        m_kinds.reserve(m_columns);
        m_names.reserve(m_columns);
        for (int i = 0; i < m_columns; ++i) {
            m_kinds.append(kindOfDeclaredType(sqlite3_column_decltype(m_stmt, i)));
            m_names.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
        }
        // The first step runs here, so atEnd() is right from the start and errors of execution are
        // thrown by the constructor.
        step();
    } catch (...) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw;
    }
}

SqliteCursor::~SqliteCursor()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void SqliteCursor::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_atEnd = false;
        return;
    }
    // Set before raise(), so a cursor whose step failed counts as ended and next() refuses to step
    // it again.
    m_atEnd = true;
    if (rc != SQLITE_DONE)
        raise(m_connection->sqliteHandle(), rc, m_sql);
}

void SqliteCursor::next()
{
    // Stepping a finished statement makes SQLite reset it and run it again from the start; for an
    // INSERT that would add the row twice.
    if (m_atEnd)
        throw DbError(QStringLiteral("Ошибка программы: чтение за концом выборки."), QString(), m_sql);
    step();
}

void SqliteCursor::finish()
{
    while (!m_atEnd)
        step();
}

// This count and the row id below are kept by the connection, not by the statement. Read them
// before another statement on the same connection changes them.
int SqliteCursor::changes() const
{
    return sqlite3_changes(m_connection->sqliteHandle());
}

qint64 SqliteCursor::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_connection->sqliteHandle());
}

// Needs a current row. The type stored in this row decides the result, since SQLite columns can
// hold mixed types.
QVariant SqliteCursor::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, column);
        // 2147483647 comes back as int, 2147483648 as qint64.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return v;
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    default: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        const QString text = QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
        switch (m_kinds.at(column)) {
        case ColumnKind::Date: {
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            // A text that cannot be read as a date is returned as it is, so odd stored values stay
            // visible.
            return date.isValid() ? QVariant(date) : QVariant(text);
        }
        case ColumnKind::DateTime: {
            const QDateTime dt = dateTimeFromText(text);
            return dt.isValid() ? QVariant(dt) : QVariant(text);
        }
        default:
            return text;
        }
    }
    }
}

bool SqliteCursor::utf8Text(int column, QByteArrayView *bytes) const
{
    // Tested before the text is asked for, because sqlite3_column_text would convert a number in
    // place. When the result is false, *bytes is left untouched.
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return false;
    switch (m_kinds.at(column)) {
    case ColumnKind::Date:
    case ColumnKind::DateTime:
    case ColumnKind::Decimal:
        return false; // these read as dates and decimals, not as their stored text
    default:
        break;
    }
    // The view points into SQLite's own memory and holds only until the cursor steps or is
    // destroyed; a caller that needs the text longer must copy it.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    *bytes = QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
    return true;
}
