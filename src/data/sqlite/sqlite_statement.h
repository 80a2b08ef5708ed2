#pragma once

#include "data/connection/row_cursor.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>

class DbConnection;
struct sqlite3_stmt;

// A statement run straight on the SQLite handle of a connection that Qt's driver opened: values go
// from the database into the record set without a detour through the driver's row buffer.
class SqliteCursor : public RowCursor
{
public:
    // Prepares, binds and steps to the first row. Throws DbError.
    SqliteCursor(std::shared_ptr<DbConnection> connection, const QString &sql, const QList<QVariant> &parameters);
    ~SqliteCursor() override;

    bool atEnd() const override { return m_atEnd; }
    void next() override;
    int columnCount() const override { return m_columns; }
    const QString &columnName(int column) const override { return m_names.at(column); }
    ColumnKind columnKind(int column) const override { return m_kinds.at(column); }
    QVariant value(int column) const override;
    bool utf8Text(int column, QByteArrayView *bytes) const override;

    // Runs the statement to its end.
    void finish();
    int changes() const;
    qint64 lastInsertId() const;

private:
    void step();

    std::shared_ptr<DbConnection> m_connection;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    int m_columns = 0;
    QList<ColumnKind> m_kinds;
    QStringList m_names;
    bool m_atEnd = true;
};
