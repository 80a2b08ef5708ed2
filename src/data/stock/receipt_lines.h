#pragma once

class DbCommand;
class DbRecordSet;

// The lines of a sales receipt ([Чек_товар]): one line per receipt and article.

// Adds the article to the receipt: a new line of newLineQuantity pieces, or one more piece on the
// line it has. The table keeps the pair (receipt, article) unique, so when another workstation
// added the article between the count and the insert, the insert fails and that line gains the
// piece instead. Any other failure is thrown.
enum class ReceiptLineAdd { NewLine, OneMore };
ReceiptLineAdd AddToReceipt(DbCommand &command, DbRecordSet &rows, int receiptId, int goodsId, int newLineQuantity);

// Whether the receipt exists and is unpaid, as the database has it now. Leaves rows closed.
enum class ReceiptState { Missing, Unpaid, Paid };
ReceiptState ReadReceiptState(DbCommand &command, DbRecordSet &rows, int receiptId);

// Deletes the receipt and its lines in one transaction on command's connection.
void DeleteReceipt(DbCommand &command, int receiptId);
