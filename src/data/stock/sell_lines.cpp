#include "sell_lines.h"

#include "core/command_guard.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "core/tarvin_error.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/sql_text.h"
#include "sale_date_rule.h"
#include "stock_ops.h"

#include <QSet>
#include <sqlite3.h>

SaleLines ReadSaleLines(DbCommand &command, DbRecordSet &rows, const QString &statement)
{
    SaleLines lines;
    command.setCommandText(statement);
    command.open(rows);
    try {
        for (; !rows.eof(); rows.next()) {
            SaleLine line;
            line.goodsId = rows.field(QStringLiteral("ID")).asInteger();
            line.name = rows.field(QStringLiteral("Named")).asString();
            line.quantity = rows.field(QStringLiteral("num")).asInteger();
            line.price = rows.field(QStringLiteral("price")).asMoney();
            lines.append(line);
        }
    } catch (...) {
        rows.close();
        throw;
    }
    rows.close();
    return lines;
}

namespace {

DbConnection &sessionConnectionOf(DbCommand &command)
{
    DbConnection &connection = command.connection();
    // One transaction covers the sale only when the window's command runs on the session's connection.
    if (SessionState.CurrentConnection && SessionState.CurrentConnection.get() != &connection)
        throw TarvinError(QStringLiteral("Команда окна работает не на соединении сеанса. Продажа не выполнена."));
    return connection;
}

// SQLite ends a transaction by itself after some failures; a statement run after that would be
// written at once, outside the sale. Elsewhere a statement fails when its transaction is gone.
void checkStillInTransaction(DbConnection &connection)
{
    if (sqlite3 *handle = connection.sqliteHandle(); handle && sqlite3_get_autocommit(handle))
        throw TarvinError(QStringLiteral("База данных отменила транзакцию продажи: ничего не списано."));
}

} // namespace

SaleOfLines SellLines(DbCommand &command, DbRecordSet &rows, const SaleLines &lines, LinesSale mode, const QDate &day,
                      const SaleCompletion &complete)
{
    SaleOfLines outcome;
    if (!SaleDateAllowed(day)) {
        outcome.result = SaleOfLines::Result::DateRefused;
        return outcome;
    }
    try {
        DbConnection &connection = sessionConnectionOf(command);
        DbTransaction transaction(connection);
        for (const SaleLine &line : lines) {
            QString refusal;
            if (SellGoods(command, rows, line.goodsId, line.quantity, line.price, day, &refusal)) {
                outcome.sold.append(line);
            } else {
                rows.close();
                outcome.refused.append(line);
            }
            checkStillInTransaction(connection);
        }
        if (mode == LinesSale::AllOrNothing && !outcome.refused.isEmpty()) {
            // The transaction rolls back as it goes.
            outcome.result = SaleOfLines::Result::NotSold;
        } else {
            if (complete) {
                complete(command, rows, outcome.sold);
                checkStillInTransaction(connection);
            }
            transaction.commit();
            outcome.result = SaleOfLines::Result::Sold;
            return outcome;
        }
    } catch (const std::exception &e) {
        rows.close();
        outcome.result = SaleOfLines::Result::Failed;
        outcome.error = errorText(e);
    }
    // The windows heard nothing of lines that were rolled back: the news waited for a commit.
    outcome.sold.clear();
    return outcome;
}

QString LineNames(const SaleLines &lines)
{
    QStringList names;
    for (const SaleLine &line : lines)
        names << QStringLiteral("«") + line.name + QStringLiteral("»");
    return names.join(QStringLiteral(", "));
}
