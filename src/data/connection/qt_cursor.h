#pragma once

#include "row_cursor.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

class DbConnection;

// A statement run through Qt's driver (PostgreSQL, other ODBC data sources).
class QtCursor : public RowCursor
{
public:
    // Prepares, binds, executes and moves to the first row. Throws DbError.
    QtCursor(std::shared_ptr<DbConnection> connection, const QString &sql, const QList<QVariant> &parameters);

    bool atEnd() const override { return m_atEnd; }
    void next() override;
    int columnCount() const override { return m_record.count(); }
    const QString &columnName(int column) const override { return m_names.at(column); }
    ColumnKind columnKind(int column) const override { return m_kinds.at(column); }
    QVariant value(int column) const override;

    int changes() const { return m_query.numRowsAffected(); }
    bool isSelect() const { return m_query.isSelect(); }

private:
    std::shared_ptr<DbConnection> m_connection;
    QSqlQuery m_query;
    QSqlRecord m_record;
    QList<ColumnKind> m_kinds;
    QStringList m_names;
    QString m_sql;
    bool m_atEnd = true;
};

// The driver's text of a Qt SQL error, database part first.
QString qtDriverText(const class QSqlError &error);
// The error of a failed statement: a plain message for a value out of range and for a right the
// database user lacks, the driver's words otherwise.
class DbError statementError(const QSqlError &error, const QString &sql);
