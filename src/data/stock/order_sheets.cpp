/*
 * Creates and deletes order sheets and fills them with articles that are running out. A sheet is a
 * row in one table and its lines sit in another, tied by id_list, so deletion handles both in one
 * transaction. NoOrderSheet is a sheet number without a deletable sheet: its lines survive both
 * deletion and the orphan cleanup. Each function overwrites the text of the command it is given.
 */
#include "order_sheets.h"

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"

#include <limits>

namespace {

// A workstation that takes the same ID at the same moment makes the insert fail on the table's
// unique key; a few tries are plenty for a store's handful of workstations.
constexpr int AddTries = 3;

// The first column of the first row; 0 for none and for NULL.
int scalarInteger(DbCommand &command, DbRecordSet &rows, const QString &sql)
{
    command.setCommandText(sql);
    command.open(rows);
    const int value = rows.eof() ? 0 : rows.field(0).asInteger();
    rows.close();
    return value;
}

// Unless both dates are valid there is no condition at all, and the whole history counts. BETWEEN
// includes both end days.
QString periodCondition(const QString &dateColumn, const RunningOutRequest &request)
{
    if (!request.from.isValid() || !request.to.isValid())
        return {};
    return QStringLiteral(" AND ") + dateColumn + QStringLiteral(" BETWEEN ") + SqlHashDate(request.from) +
           QStringLiteral(" AND ") + SqlHashDate(request.to);
}

} // namespace

int AddOrderSheet(DbCommand &command, DbRecordSet &rows, const QString &name)
{
    for (int attempt = 1;; ++attempt) {
        // Declared outside the try so the handler can see it; 0 there means the failure came
        // before a number was chosen, which is not retried.
        int id = 0;
        try {
            DbTransaction transaction(command.connection());
            const int largest =
                scalarInteger(command, rows, QStringLiteral("SELECT MAX(id) FROM [Список листов заказа]"));
            if (largest == std::numeric_limits<int>::max())
                throw TarvinError(QStringLiteral("Номера листов заказа исчерпаны: новый лист не заведён."));
            // An empty table gives 0 and so the first id 1; ids 1, 2 and 7 give 8. Gaps stay
            // unused, but the number of a deleted highest sheet is handed out again, so lines left
            // under it would turn up in the new sheet.
            id = qMax(largest, 0) + 1;
            command.setCommandText(QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (") +
                                   QString::number(id) + QStringLiteral(", ?)"));
            command.addParameter(name);
            command.execute();
            transaction.commit();
            return id;
        } catch (const DbError &) {
            // Only a key taken meanwhile is worth another try.
            const bool taken =
                id > 0 && scalarInteger(command, rows,
                                        QStringLiteral("SELECT COUNT(*) FROM [Список листов заказа] WHERE id = ") +
                                            QString::number(id)) > 0;
            if (!taken || attempt == AddTries)
                throw;
        }
    }
}

void DeleteOrderSheet(DbCommand &command, int sheetId)
{
    if (sheetId == NoOrderSheet)
        return;
    const QString s = QString::number(sheetId);
    DbTransaction transaction(command.connection());
    command.setCommandText(QStringLiteral("DELETE FROM [Лист заказа] WHERE id_list = ") + s);
    command.execute();
    command.setCommandText(QStringLiteral("DELETE FROM [Список листов заказа] WHERE id = ") + s);
    command.execute();
    transaction.commit();
}

// The NULL filter matters: with one NULL in the list, NOT IN is never true and nothing would be
// deleted.
int DeleteOrphanOrderLines(DbCommand &command)
{
    command.setCommandText(QStringLiteral("DELETE FROM [Лист заказа] WHERE [id_list] not in (SELECT [id] FROM "
                                          "[Список листов заказа] WHERE [id] is not NULL) AND [id_list] <> ") +
                           QString::number(NoOrderSheet));
    return command.execute();
}

// With threshold 2, an article with remainder 1 and outflows of 3 and 4 in the period gets a line
// of 7. EXISTS repeats the period so that articles without outflow are skipped, not added with a
// NULL quantity. NOT EXISTS keeps a second run from adding an article already on this sheet.
QString RunningOutGoodsSql(const RunningOutRequest &request)
{
    const QString s = QString::number(request.sheetId);
    const QString sold = periodCondition(QStringLiteral("u.[date]"), request);
    return QStringLiteral("INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) SELECT t.ID, ") +
           SqlHashDate(request.today) +
           QStringLiteral(", (SELECT SUM(u.quantity) FROM [Уход] u WHERE u.id_goods = t.ID") + sold +
           QStringLiteral("), ") + s + QStringLiteral(" FROM [Товар] t WHERE t.remainder <= ") +
           QString::number(request.threshold) +
           QStringLiteral(" AND EXISTS (SELECT u.ID FROM [Уход] u WHERE u.id_goods = t.ID") + sold +
           QStringLiteral(") AND NOT EXISTS (SELECT lo.id_goods FROM [Лист заказа] lo WHERE lo.id_goods = t.ID "
                          "AND lo.id_list = ") +
           s + QLatin1Char(')');
}

int AddRunningOutGoods(DbCommand &command, const RunningOutRequest &request)
{
    command.setCommandText(RunningOutGoodsSql(request));
    return command.execute();
}
