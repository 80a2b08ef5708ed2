/*
 * Rewrites or deletes one recorded sale and moves its article's counters by the difference between
 * the new and the old quantity. The order matters: the sale's row is locked, its old quantity
 * read, out corrected, remainder recomputed from it, and the sale's row written last. Both early
 * returns come before any value has changed, because the locking update writes quantity back to
 * itself.
 */
#include "sale_change.h"

#include "core/tarvin_error.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"
#include "money.h"
#include "stock_ops.h"

namespace {
bool articleExists(DbCommand &command, DbRecordSet &rows, int goodsId)
{
    command.setCommandText(QStringLiteral("SELECT ID FROM Товар WHERE ID=") + QString::number(goodsId));
    command.open(rows);
    const bool found = !rows.eof();
    rows.close();
    return found;
}
} // namespace

SaleChange ChangeRecordedSale(DbCommand &command, DbRecordSet &rows, int outgoId, int newQuantity, const Money &price,
                              const QDate &date)
{
    // Checked before any statement runs; zero passes, as it means deletion.
    if (newQuantity < 0)
        throw TarvinError(QStringLiteral("Количество продажи не может быть меньше нуля. Продажа не изменена."));
    const QString where = QStringLiteral(" WHERE [id]=") + QString::number(outgoId) + u';';
    // Locked first, so the quantity read next is the one last committed and a second change of
    // this sale waits here until this one is done.
    command.setCommandText(QStringLiteral("UPDATE [Уход] SET quantity = quantity") + where);
    // No row touched means the sale is gone. Past this point the row exists and is held, so the
    // read below needs no check for an empty result.
    if (command.execute() == 0)
        return SaleChange::Gone;
    command.setCommandText(QStringLiteral("SELECT id_goods, quantity FROM [Уход]") + where);
    command.open(rows);
    const int goodsId = rows.field(0).asInteger();
    // Old 5 and new 2 give -3, so out falls by 3; old 2 and new 5 give 3, which the stock must
    // cover.
    const qint64 change = qint64(newQuantity) - rows.field(1).asInteger();
    rows.close();

    // A change of price or date alone leaves the article untouched and asks nothing of the stock.
    if (change != 0) {
        const QString g = QString::number(goodsId);
        // The article before the sale: a raise the stock does not cover leaves everything as it was.
        command.setCommandText(QStringLiteral("UPDATE [Товар] SET [out] = [out] + (") + QString::number(change) +
                               QStringLiteral(") WHERE [id]=") + g + (change > 0 ? StockCoversSql(change) : QString()) +
                               u';');
        // A raise can miss its row because the stock is short or the article is gone, so a second
        // query tells which.
        if (command.execute() == 0)
            return articleExists(command, rows, goodsId) ? SaleChange::NotInStock : SaleChange::Gone;
        // A statement of its own, since within the update above [out] would still read as its old
        // value.
        command.setCommandText(QStringLiteral("UPDATE [Товар] SET [remainder] = [in] - [out] WHERE [id]=") + g + u';');
        command.execute();
    }
    if (newQuantity == 0) {
        command.setCommandText(QStringLiteral("DELETE FROM [Уход]") + where);
    } else {
        command.setCommandText(QStringLiteral("UPDATE [Уход] SET  quantity = ") + QString::number(newQuantity) +
                               QStringLiteral(",price = ") + price.toSqlText() + QStringLiteral(",[date] = ") +
                               SqlDate(date) + where);
    }
    command.execute();
    return SaleChange::Written;
}
