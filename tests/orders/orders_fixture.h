#pragma once

#include "data/connection/db_error.h"
#include "goods_fixture.h"

#include <QRegularExpression>

// The shop of the goods fixture with its sales on the books: every article's out is the sum of its
// outgo rows (Bravo's seven pieces went on 10 February), so a sale can be checked against them.
namespace OrdersFixture {

inline QStringList statements()
{
    return {"INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 7, 300.00, '2024-02-10')"};
}

// Every counter and movement, after checking that remainder = in - out and out = the sum of [Уход].
inline QString stock(const GoodsProgram &p)
{
    [&] {
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE remainder <> [in] - [out]"), 0);
        QCOMPARE(p.count("SELECT COUNT(*) FROM Товар WHERE [out] <> (SELECT COALESCE(SUM(quantity), 0) FROM [Уход] "
                         "WHERE [Уход].id_goods = Товар.ID)"),
                 0);
    }();
    DbCommand command(p.cs);
    DbRecordSet rows;
    QStringList out;
    command.setCommandText("SELECT ID, [in], [out], remainder FROM Товар ORDER BY ID");
    command.open(rows);
    for (; !rows.eof(); rows.next())
        out << QStringLiteral("%1:%2/%3/%4")
                   .arg(rows.field(0).asString(), rows.field(1).asString(), rows.field(2).asString(),
                        rows.field(3).asString());
    command.setCommandText("SELECT id_goods, quantity, price FROM [Уход] ORDER BY ID");
    command.open(rows);
    for (; !rows.eof(); rows.next())
        out << QStringLiteral("out %1×%2 at %3")
                   .arg(rows.field(0).asString(), rows.field(1).asString(), rows.field(2).asMoney().toSqlText());
    return out.join(u' ');
}

// The stock the goods list shows, article by article, against what the database holds.
inline void goodsListShowsTheStock(const GoodsProgram &p, const TFormGoodsList *list)
{
    for (int r = 0; r < list->ListView->rowCount(); ++r) {
        const int id = list->ListView->rowId(r);
        QCOMPARE(list->ListView->cellText(r, TFormGoodsList::ColRemainder).toInt(),
                 p.count(QStringLiteral("SELECT remainder FROM Товар WHERE ID = %1").arg(id)));
    }
}

// The statements a sale of a list runs itself, as opposed to the refreshes of the other windows.
inline bool saleStatement(const QString &sql)
{
    static const QStringList starts{"SELECT [in] - [out], ID FROM Товар WHERE ID=",
                                    "SELECT named FROM [Товар] WHERE [id]=",
                                    "INSERT INTO [Уход]",
                                    "UPDATE [Товар] SET",
                                    "DELETE FROM [Корзина]",
                                    "UPDATE [Товарный чек]",
                                    "SELECT Товар.Named, Товар.price, Товар.ID  ,Чек_товар.num"};
    for (const QString &start : starts)
        if (sql.startsWith(start))
            return true;
    return false;
}

// Fails the failAt-th statement the sale runs of its own in its transaction; how many it saw goes to seen.
inline void failSaleStatement(int failAt, int *seen)
{
    *seen = 0;
    DbTrace::setListener([failAt, seen](const QString &sql) {
        const bool inSale = SessionState.CurrentConnection && SessionState.CurrentConnection->inTransaction();
        if (inSale && saleStatement(sql) && ++*seen == failAt)
            throw DbError(QStringLiteral("Сбой, устроенный тестом"), QString(), sql);
    });
}

} // namespace OrdersFixture
