/*
 * Adds articles to a sales receipt, reads its payment state and deletes it, with SQL built from
 * integer ids. Adding counts the line of the receipt and article first, then raises num or
 * inserts; the same count is asked again after a failed insert to tell a line that appeared
 * meanwhile from another error. The caller's command and record set serve one statement after
 * another, so each read closes rows before the next begins. Only the deletion opens a transaction
 * of its own.
 */
#include "receipt_lines.h"

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"

#include <QString>

namespace {

QString lineCondition(int receiptId, int goodsId)
{
    return QStringLiteral(" WHERE id_check=") + QString::number(receiptId) + QStringLiteral(" AND id_goods=") +
           QString::number(goodsId);
}

int countLines(DbCommand &command, DbRecordSet &rows, int receiptId, int goodsId)
{
    command.setCommandText(QStringLiteral("SELECT count(*) FROM [Чек_товар]") + lineCondition(receiptId, goodsId));
    command.open(rows);
    const int count = rows.eof() ? 0 : rows.field(0).asInteger();
    rows.close();
    return count;
}

void addOnePiece(DbCommand &command, int receiptId, int goodsId)
{
    // The database does the sum, so a num changed elsewhere since the count is raised and not
    // overwritten.
    command.setCommandText(QStringLiteral("UPDATE [Чек_товар] SET num = num + 1") + lineCondition(receiptId, goodsId));
    command.execute();
}

} // namespace

ReceiptLineAdd AddToReceipt(DbCommand &command, DbRecordSet &rows, int receiptId, int goodsId, int newLineQuantity)
{
    if (countLines(command, rows, receiptId, goodsId) > 0) {
        // newLineQuantity plays no part here: a line of 3 pieces becomes 4 even when 5 was passed.
        addOnePiece(command, receiptId, goodsId);
        return ReceiptLineAdd::OneMore;
    }
    try {
        command.setCommandText(QStringLiteral("INSERT INTO [Чек_товар] (id_check, id_goods, num)  VALUES (") +
                               QString::number(receiptId) + QStringLiteral(", ") + QString::number(goodsId) +
                               QStringLiteral(", ?);"));
        command.addParameter(newLineQuantity);
        command.execute();
    } catch (const DbError &) {
        // Only a line that is there now explains the failure.
        if (countLines(command, rows, receiptId, goodsId) == 0)
            throw;
        addOnePiece(command, receiptId, goodsId);
        return ReceiptLineAdd::OneMore;
    }
    return ReceiptLineAdd::NewLine;
}

ReceiptState ReadReceiptState(DbCommand &command, DbRecordSet &rows, int receiptId)
{
    command.setCommandText(QStringLiteral("SELECT date_payed FROM [Товарный чек] WHERE [id] = ") +
                           QString::number(receiptId));
    command.open(rows);
    // A receipt without a row is Missing; with one, a null date_payed means Unpaid and any value
    // Paid.
    const ReceiptState state =
        rows.eof() ? ReceiptState::Missing : (rows.field(0).isNull() ? ReceiptState::Unpaid : ReceiptState::Paid);
    rows.close();
    return state;
}

void DeleteReceipt(DbCommand &command, int receiptId)
{
    const QString r = QString::number(receiptId);
    DbTransaction transaction(command.connection());
    // The lines go first, so none is ever left pointing at a deleted receipt.
    command.setCommandText(QStringLiteral("DELETE FROM [Чек_товар] WHERE id_check=") + r + QLatin1Char(';'));
    command.execute();
    command.setCommandText(QStringLiteral("DELETE FROM [Товарный чек] WHERE ID=") + r);
    command.execute();
    transaction.commit();
}
