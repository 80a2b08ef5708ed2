#include "db_tag_source.h"

DbTagSource::DbTagSource(const QString &connectionString, const QString &statement)
    : m_command(connectionString), m_statement(statement)
{
}

void DbTagSource::open()
{
    m_command.setCommandText(m_statement);
    m_command.open(m_rows);
}

QString DbTagSource::asString(const QString &column) const
{
    return m_rows.field(column).asString();
}

double DbTagSource::asCurrency(const QString &column) const
{
    // Money keeps four decimals exactly; the tag formats it once more for the locale.
    return double(m_rows.field(column).asMoney().units()) / Money::UnitsPerWhole;
}
