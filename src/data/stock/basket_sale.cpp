#include "basket_sale.h"

#include "core/tarvin_error.h"
#include "data/connection/db_command.h"

QString BasketLinesStatement()
{
    return QStringLiteral("SELECT Товар.Named, Товар.price, Товар.ID  ,Корзина.num  ,(Товар.price * Корзина.num) as "
                          "total FROM Товар, Корзина  WHERE Товар.ID = Корзина.id_goods ");
}

SaleOfLines SellBasket(DbCommand &command, DbRecordSet &rows, const SaleLines &lines, const QDate &day)
{
    return SellLines(command, rows, lines, LinesSale::WhatIsInStock, day,
                     [](DbCommand &command, DbRecordSet &, const SaleLines &sold) {
                         // What was sold leaves the basket with the sale, so a second press cannot sell it again.
                         if (sold.isEmpty())
                             return;
                         QStringList each;
                         for (const SaleLine &line : sold)
                             each << QStringLiteral("(id_goods = %1 AND num = %2)")
                                         .arg(QString::number(line.goodsId), QString::number(line.quantity));
                         command.setCommandText(QStringLiteral("DELETE FROM [Корзина] WHERE ") +
                                                each.join(QStringLiteral(" OR ")));
                         // On PostgreSQL the other seat's sale holds these rows until it commits; then
                         // they are gone, and so is the reason to sell them here.
                         if (command.execute() != sold.size())
                             throw TarvinError(QStringLiteral("Корзину изменили или продали на другом рабочем месте. "
                                                              "Проверьте её и продайте ещё раз."));
                     });
}
