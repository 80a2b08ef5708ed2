/*
 * Clears sale records, for a period or entirely, or empties the whole stock book, keeping the
 * goods' counters in step. Each function only lists its statements; one shared runner executes
 * them in the order given and commits after the last. That order carries meaning, since the
 * counters are corrected from records which the next statement deletes.
 */
#include "sales_clearing.h"

#include "core/progress.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/sql_text.h"

#include <QStringList>

namespace {

void runInOneTransaction(DbCommand &command, const QStringList &statements)
{
    // A cancel between the statements rolls back what the earlier ones did.
    Progress::Task task(QStringLiteral("Очистка списка продаж…"), statements.size());
    DbTransaction transaction(command.connection());
    for (qsizetype i = 0; i < statements.size(); ++i) {
        command.setCommandText(statements.at(i));
        command.execute();
        // Also called after the last statement, so a cancel arriving then still stops the commit.
        task.advanceOrThrow(i + 1);
    }
    transaction.commit();
}

// Goes last in a list, because it reads out as the earlier statements left it.
const QString RecomputeRemainder = QStringLiteral("UPDATE [Товар]  SET [remainder] = [in] - [out];");

} // namespace

void ClearSalesOfPeriod(DbCommand &command, const QDate &start, const QDate &end)
{
    const QString s = SqlHashDate(start);
    const QString e = SqlHashDate(end);
    // The counters first, while the records to subtract are still there.
    runInOneTransaction(command,
                        {QStringLiteral("UPDATE [Товар], [Уход]  SET [Товар].out = [Товар].out -  [Уход].quantity "
                                        "WHERE [Товар].[id] = [Уход].id_goods  and [Уход].[date] between ") +
                             s + QStringLiteral(" AND ") + e + QStringLiteral(";"),
                         QStringLiteral("DELETE * FROM [Уход]  WHERE [date] between ") + s + QStringLiteral(" AND ") +
                             e + QStringLiteral(";"),
                         RecomputeRemainder});
}

void ClearAllSales(DbCommand &command)
{
    // The subquery needs the sale records, so this runs before they are deleted. An article with
    // in 10 and out 4 ends with out 0 and remainder 10; one without a sale record keeps its out.
    runInOneTransaction(command,
                        {QStringLiteral("UPDATE [Товар]  SET out = 0  WHERE [id] in (SELECT id_goods FROM [Уход]);"),
                         QStringLiteral("DELETE * FROM [Уход] ;"), RecomputeRemainder});
}

void ResetStockBook(DbCommand &command)
{
    // All three counters become zero together, so remainder needs no recomputing.
    runInOneTransaction(command, {QStringLiteral("DELETE * FROM [Уход] "), QStringLiteral("DELETE * FROM [Приход] "),
                                  QStringLiteral("UPDATE [Товар]  SET [out] = 0, [in] = 0, [remainder] = 0;")});
}
