#include "basket_lines.h"

#include "controls/report_list.h"
#include "data/connection/db_command.h"
#include "data/connection/sql_text.h"

namespace BasketLines {

void setUpList(TReportList *list)
{
    // The last number is the tag a header click reports: the column's position in the listing
    // statement, not in this list. Quantity is third here but has tag 4, as num is the fourth
    // column selected.
    list->setColumns({
        // Room for "001" to "9999".
        {QStringLiteral("№"), Qt::AlignLeft, 35, 0},
        {QStringLiteral("Наименование товара"), Qt::AlignLeft, 250, 1},
        {QStringLiteral("Кол-во"), Qt::AlignHCenter, 65, 4},
        {QStringLiteral("Цена"), Qt::AlignRight, 84, 2},
        {QStringLiteral("Сумма"), Qt::AlignRight, 84, 5},
    });
    list->setStretchColumn(ColNamed);
    list->setMultiSelect(true);
    QFont bold = list->font();
    bold.setBold(true);
    list->setFont(bold);
}

MoneyTotal fill(TReportList *list, DbCommand &command, DbRecordSet &rows, const QString &statement)
{
    MoneyTotal total;
    // The rows reach the screen only when all were read: a failure half way keeps the old ones.
    list->beginFill(true);
    try {
        command.setCommandText(statement);
        command.open(rows);
        QString cells[5];
        for (int n = 1; !rows.eof(); rows.next(), ++n) {
            // The statement's total orders the rows; the sum shown is the program's exact product.
            const Money price = rows.field(QStringLiteral("price")).asMoney();
            const int quantity = rows.field(QStringLiteral("num")).asInteger();
            const MoneyTotal sum = price * quantity;
            cells[ColNumber] = rowNumber(n);
            cells[ColNamed] = rows.field(QStringLiteral("Named")).asString();
            cells[ColQuantity] = QString::number(quantity);
            cells[ColPrice] = formatMoney(price);
            cells[ColSum] = formatMoney(sum);
            list->appendRowCells(cells, 5, rows.field(QStringLiteral("ID")).asInteger());
            total += sum;
        }
    } catch (...) {
        list->cancelFill();
        rows.close();
        throw;
    }
    rows.close();
    list->endFill();
    return total;
}

} // namespace BasketLines
