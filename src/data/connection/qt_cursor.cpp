/*
 * Runs one statement through Qt's SQL driver and hands out its result row by row. The constructor
 * executes the text, takes the column names and kinds from the result's record and, for a select,
 * already stands on the first row; next() then moves the query and keeps m_atEnd in step. A driver
 * error in either place goes to the connection's throwIfLost first, and otherwise leaves as a
 * DbError built by statementError.
 */
#include "qt_cursor.h"

#include "data/stock/money.h"
#include "db_connection.h"
#include "db_error.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>

namespace {

ColumnKind kindOfType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ColumnKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnKind::Decimal;
    case QMetaType::QDate:
        return ColumnKind::Date;
    case QMetaType::QDateTime:
        return ColumnKind::DateTime;
    case QMetaType::QString:
        return ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

QVariant boundValue(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>().toSqlText();
    return value;
}

} // namespace

QString qtDriverText(const QSqlError &error)
{
    QStringList parts;
    const QString db = error.databaseText().trimmed();
    const QString drv = error.driverText().trimmed();
    if (!db.isEmpty())
        parts << db;
    // A driver that gives the same text for both parts is quoted once.
    if (!drv.isEmpty() && drv != db)
        parts << drv;
    return parts.join(QStringLiteral(" — "));
}

DbError statementError(const QSqlError &error, const QString &sql)
{
    // Under 22003 its wording alone tells the two ranges apart: "numeric field overflow" gives
    // Amount, "integer out of range" WholeNumber.
    const QString driverText = qtDriverText(error);
    if (error.nativeErrorCode() == QLatin1String("42501"))
        return DbError(QStringLiteral("У пользователя базы данных нет права на это действие: оно не выполнено."),
                       driverText, sql);
    // numeric_value_out_of_range: a whole number beyond its integer type, an amount beyond numeric(19,4).
    if (error.nativeErrorCode() == QLatin1String("22003"))
        return DbError::outOfRange(driverText.contains(QLatin1String("numeric"), Qt::CaseInsensitive)
                                       ? DbError::Range::Amount
                                       : DbError::Range::WholeNumber,
                                   driverText, sql);
    return DbError(QStringLiteral("Ошибка базы данных."), driverText, sql);
}

QtCursor::QtCursor(std::shared_ptr<DbConnection> connection, const QString &sql, const QList<QVariant> &parameters)
    : m_connection(std::move(connection)), m_query(m_connection->database()), m_sql(sql)
{
    StatementSavepoint savepoint(*m_connection);
    // Under a savepoint the rows are read at once: releasing it is a statement of its own, and
    // the driver drops the rows of a forward-only query that are still on their way.
    m_query.setForwardOnly(!savepoint.isSet());
    bool ok = false;
    if (parameters.isEmpty()) {
        ok = m_query.exec(sql);
    } else {
        ok = m_query.prepare(sql);
        if (ok) {
            for (const QVariant &p : parameters)
                m_query.addBindValue(boundValue(p));
            ok = m_query.exec();
        }
    }
    if (!ok) {
        // Must come before the throw below, which would report a broken connection as an ordinary
        // database error.
        m_connection->throwIfLost(m_query.lastError(), sql);
        throw statementError(m_query.lastError(), sql);
    }
    savepoint.release();
    m_record = m_query.record();
    m_kinds.reserve(m_record.count());
    for (int i = 0; i < m_record.count(); ++i) {
        m_kinds.append(kindOfType(m_record.field(i).metaType()));
        m_names.append(m_record.fieldName(i));
    }
    // A statement without a result set has no row to stand on: m_atEnd keeps its initial true.
    if (m_query.isSelect())
        next();
}

void QtCursor::next()
{
    if (m_query.next()) {
        m_atEnd = false;
        return;
    }
    // QSqlQuery::next() returns false both after the last row and on a failure, so lastError()
    // decides which it was; the cursor counts as ended even when this throws.
    m_atEnd = true;
    if (m_query.lastError().isValid()) {
        m_connection->throwIfLost(m_query.lastError(), m_sql);
        throw statementError(m_query.lastError(), m_sql);
    }
}

QVariant QtCursor::value(int column) const
{
    // Qt may give NULL as a typed null, such as a null QString; the cursor's callers are promised
    // an invalid QVariant.
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return {};
    return v;
}
