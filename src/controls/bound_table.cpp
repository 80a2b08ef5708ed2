/*
 * Reads ID and text pairs from one table for an item list. Activating calls ReadItems() and
 * deactivating clearItems(), while readRows() runs the query and hands each record to a callback.
 * The static lookups translate between a position in the model and the ID kept under IdRole, with
 * -1 for no match.
 */
#include "bound_table.h"

#include "wait_cursor.h"

#include <QAbstractItemModel>

namespace {
// Closes the rows on every way out, so a failed read leaves no statement open.
struct RowsCloser
{
    DbRecordSet &rows;
    ~RowsCloser() { rows.close(); }
};
} // namespace

BoundTable::BoundTable(const QString &tableName) : TableName(tableName) {}

BoundTable::~BoundTable() = default;

void BoundTable::setConnectionString(const QString &connectionString)
{
    m_command.setConnectionString(connectionString);
}

QString BoundTable::connectionString() const
{
    return m_command.connectionString();
}

void BoundTable::setActive(bool active)
{
    m_active = active;
    if (active)
        ReadItems();
    else
        clearItems();
}

bool BoundTable::readRows(const std::function<void()> &clear,
                          const std::function<void(int id, const QString &text)> &row)
{
    if (!hasConnection())
        return false;
    // Built once and kept: a Statement set beforehand is used as it stands, and later changes of
    // table or field names count only once it is empty again.
    if (Statement.isEmpty())
        Statement = QStringLiteral("SELECT ") + FieldNameID + u',' + FieldName + QStringLiteral(" FROM ") + TableName +
                    QStringLiteral(" ORDER BY ") + FieldName;
    SqlWaitCursor wait;
    m_command.setCommandText(Statement);
    // Reached only with a connection, so without one the old items stay; if open() throws, the
    // list remains empty.
    clear();
    RowsCloser closer{m_rows};
    m_command.open(m_rows);
    const QString idColumn = columnName(FieldNameID);
    const QString textColumn = columnName(FieldName);
    for (; !m_rows.eof(); m_rows.next())
        row(m_rows.field(idColumn).asInteger(), m_rows.field(textColumn).asString());
    return true;
}

int BoundTable::idOfIndex(const QAbstractItemModel *items, int index)
{
    if (!items || index < 0 || index >= items->rowCount())
        return -1;
    return items->index(index, 0).data(IdRole).toInt();
}

int BoundTable::indexOfId(const QAbstractItemModel *items, int id)
{
    const int n = items ? items->rowCount() : 0;
    for (int i = 0; i < n; ++i)
        if (items->index(i, 0).data(IdRole).toInt() == id)
            return i;
    return -1;
}

// Brackets quote a name in SQL but are not part of it: "[NAMED]" gives "NAMED".
QString BoundTable::columnName(const QString &field)
{
    const QString name = field.trimmed();
    if (name.size() >= 2 && name.startsWith(u'[') && name.endsWith(u']'))
        return name.mid(1, name.size() - 2);
    return name;
}
