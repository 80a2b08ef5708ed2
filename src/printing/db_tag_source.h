#pragma once

#include "data/connection/db_command.h"
#include "tag_data.h"

// The rows of a price-tag query read from the database: the price-tag window opens it with its
// own command on the connection string it was handed.
class DbTagSource : public TagRowSource
{
public:
    DbTagSource(const QString &connectionString, const QString &statement);

    void open() override;
    bool eof() const override { return m_rows.eof(); }
    void next() override { m_rows.next(); }
    QString asString(const QString &column) const override;
    double asCurrency(const QString &column) const override;

private:
    DbCommand m_command;
    DbRecordSet m_rows;
    QString m_statement;
};
