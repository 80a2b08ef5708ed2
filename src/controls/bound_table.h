#pragma once

#include "data/connection/db_command.h"

#include <QString>
#include <functional>

class QAbstractItemModel;

// What the bound combo box and list box share: the two-column table (a key and a name) behind
// their items, the control's own command and record set, and how an item keeps its row's ID.
class BoundTable
{
public:
    // The SELECT that fills the items; when empty it is built once from the next three and kept.
    QString Statement;
    QString TableName;
    QString FieldName = QStringLiteral("NAMED");
    QString FieldNameID = QStringLiteral("ID");

    // The role under which an item keeps its row's ID.
    static constexpr int IdRole = Qt::UserRole;

    void setConnectionString(const QString &connectionString);
    QString connectionString() const;
    // True reads the items; false clears them. The property holds the value written.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    virtual void ReadItems() = 0;

protected:
    explicit BoundTable(const QString &tableName);
    virtual ~BoundTable();
    BoundTable(const BoundTable &) = delete;
    BoundTable &operator=(const BoundTable &) = delete;

    virtual void clearItems() = 0;
    bool hasConnection() const { return !m_command.connectionString().isEmpty(); }

    // Runs Statement under the wait cursor: clear is called once the statement is set and before
    // it runs, row for each row in order. Without a connection string nothing runs and nothing is
    // called; the result is false. Database errors go to the caller.
    bool readRows(const std::function<void()> &clear, const std::function<void(int id, const QString &text)> &row);

    // -1 for an index that has no item, else the ID kept with that item.
    static int idOfIndex(const QAbstractItemModel *items, int index);
    // The first item that keeps id, -1 when none does.
    static int indexOfId(const QAbstractItemModel *items, int id);

    // A column as the record set names it: "[NAMED]" is the column NAMED.
    static QString columnName(const QString &field);

    DbCommand m_command;
    DbRecordSet m_rows;

private:
    bool m_active = false;
};
