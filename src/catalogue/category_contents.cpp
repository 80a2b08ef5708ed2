/*
 * Gathers a category and all its descendants breadth first, one query per level, then counts the
 * articles linked to them with one more query. All queries share the caller's command, one after
 * another.
 */
#include "category_contents.h"

#include "controls/tree_view_ado.h"
#include "data/connection/db_command.h"

#include <QSet>
#include <QStringList>

namespace {

// An empty list would give "in ()"; both callers pass at least one id.
QString joined(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(u',');
}

} // namespace

int articlesUnderCategory(DbCommand &command, const TTreeViewADO &tree, int categoryId)
{
    // Level by level: a root is its own parent, and a damaged table may hold a loop.
    QList<int> all{categoryId};
    // Only ids not met before go to the next level, which is what ends the loop. If root 5 is its
    // own parent and has child 7, level {5} returns 5 and 7, and only 7 goes on.
    QSet<int> seen{categoryId};
    QList<int> level{categoryId};
    DbRecordSet rows;
    while (!level.isEmpty()) {
        command.setCommandText(QStringLiteral("SELECT ") + tree.sqlID + QStringLiteral(" FROM ") + tree.TreeTableName +
                               QStringLiteral(" WHERE ") + tree.sqlParentID + QStringLiteral(" in (") + joined(level) +
                               QStringLiteral(");"));
        command.open(rows);
        QList<int> below;
        for (; !rows.eof(); rows.next()) {
            const int id = rows.field(0).asInteger();
            if (!seen.contains(id)) {
                seen.insert(id);
                below << id;
            }
        }
        rows.close();
        all += below;
        level = below;
    }
    command.setCommandText(
        QStringLiteral("SELECT count(*) FROM Товар, Товар_категория_товара WHERE Товар.ID = "
                       "Товар_категория_товара.id_goods AND Товар_категория_товара.id_category in (") +
        joined(all) + QStringLiteral(");"));
    command.open(rows);
    const int count = rows.eof() ? 0 : rows.field(0).asInteger();
    rows.close();
    return count;
}
