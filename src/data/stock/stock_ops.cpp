/*
 * Sells, guards deliveries and keeps the price-tag list, putting each stock check into the WHERE
 * of the UPDATE that changes the counters. Both SellGoods overloads turn their price into SQL text
 * and go through sell, which takes the pieces first and then writes the outgo row, the remainder
 * and the news. The delivery side only supplies a condition; once the caller's guarded statement
 * has changed no row, the refusal functions read the counters again to pick a message. All of it
 * reuses the caller's command and record set, so a text set on that command earlier is replaced.
 */
#include "stock_ops.h"

#include "core/app_locale.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/connection/db_command.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"

#include <QLocale>
#include <limits>

int AvailableQuantity(DbCommand &command, DbRecordSet &rows, int goodsId)
{
    // Computed from in and out, the same expression StockCoversSql tests, and not read from
    // remainder. The number is only a snapshot: sell checks the stock again when it takes the
    // pieces.
    command.setCommandText(QStringLiteral("SELECT [in] - [out], ID FROM Товар WHERE ID=") + QString::number(goodsId));
    command.open(rows);
    const int available = rows.eof() ? 0 : rows.field(0).asInteger();
    rows.close();
    return available;
}

namespace {

// The refusal's text goes to the caller, who shows it once the transaction is over.
void refuseSale(DbCommand &command, DbRecordSet &rows, int goodsId, QString *refusal)
{
    // A caller that passes no refusal is spared the query for the name.
    if (!refusal)
        return;
    command.setCommandText(QStringLiteral("SELECT named FROM [Товар] WHERE [id]=") + QString::number(goodsId));
    command.open(rows);
    const QString name = rows.eof() ? QString() : rows.field(0).asString();
    rows.close();
    *refusal = QStringLiteral("Заданного количества товара [") + name + QStringLiteral("] нет в наличаи");
}

// The sale with the price as the statement writes it.
bool sell(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity, const QString &sqlPrice, const QDate &date,
          QString *refusal, const QString &token)
{
    // A negative quantity has to stop here: with -3 the stock condition would hold for ordinary
    // stock and the UPDATE would lower out by 3.
    if (quantity <= 0) {
        refuseSale(command, rows, goodsId, refusal);
        return false;
    }
    const QString g = QString::number(goodsId);
    const QString q = QString::number(quantity);
    // Check and take in one statement: another workstation selling the same pieces waits for this
    // row and then finds them gone, so no piece is sold twice. Nothing is written before it.
    command.setCommandText(QStringLiteral("UPDATE [Товар] SET [out] = [out] + ") + q + QStringLiteral(" WHERE ID=") +
                           g + StockCoversSql(quantity) + QLatin1Char(';'));
    // With in 10, out 7 and a quantity of 4 the condition 3 >= 4 fails and no row changes. A
    // missing article or a NULL counter ends here too and gets the same message.
    if (command.execute() == 0) {
        refuseSale(command, rows, goodsId, refusal);
        return false;
    }
    // The column, its placeholder and the bound value go in together or not at all, so all three
    // places test this one flag.
    const bool tokened = !token.isEmpty();
    command.setCommandText(QStringLiteral("INSERT INTO [Уход]  ([id_goods], [quantity], [price], [date]") +
                           (tokened ? QStringLiteral(", [token]") : QString()) + QStringLiteral(") VALUES (") + g +
                           QLatin1Char(',') + q + QLatin1Char(',') + sqlPrice + QLatin1Char(',') + SqlDate(date) +
                           (tokened ? QStringLiteral(", ?") : QString()) + QStringLiteral(");"));
    if (tokened)
        command.addParameter(token);
    command.execute();
    // Must follow the UPDATE of out, whose new value it reads. Recomputing from both counters also
    // brings back into step a remainder that had drifted.
    command.setCommandText(QStringLiteral("UPDATE [Товар] SET [remainder] = [in] - [out] WHERE ID=") + g +
                           QLatin1Char(';'));
    command.execute();

    // Inside a transaction the news waits for its commit (none after a rollback).
    NotificationBus::post(Notify::GoodsChanged, goodsId);
    NotificationBus::post(Notify::RecalcLastSaleDate, 0);
    NotificationBus::post(Notify::LastSaleDate, DayNumber(date));
    return true;
}

} // namespace

bool SellGoods(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity, const QString &priceText,
               const QDate &date, QString *refusal)
{
    return sell(command, rows, goodsId, quantity, CleanPrice(priceText), date, refusal, {});
}

bool SellGoods(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity, const Money &price, const QDate &date,
               QString *refusal, const QString &token)
{
    return sell(command, rows, goodsId, quantity, price.toSqlText(), date, refusal, token);
}

// Begins with AND, so it only fits after an existing WHERE condition. A NULL counter makes the
// comparison unknown, and the row is then left alone.
QString StockCoversSql(qint64 quantity)
{
    return QStringLiteral(" AND [in] - [out] >= ") + QString::number(quantity);
}

// The limit is moved to the constant side: a delivery of 5 asks for in <= 2147483642, so in + 5
// still fits.
QString DeliveryGuardSql(int quantity)
{
    // Bounds on the stored value, so that no engine has to compute a sum beyond 32 bits.
    if (quantity >= 0)
        return QStringLiteral(" AND [in] <= ") + QString::number(std::numeric_limits<int>::max() - quantity);
    // A return of 3 (quantity -3) needs at least 3 on hand. Widened before the negation, because
    // the lowest int has no positive counterpart in 32 bits.
    return StockCoversSql(-qint64(quantity));
}

namespace {

// Held in 64 bits so that the refusals can add a quantity to a counter near the 32-bit limit
// without overflow.
struct Counters
{
    bool found = false;
    qint64 received = 0;
    qint64 onHand = 0;
};

Counters readCounters(DbCommand &command, DbRecordSet &rows, int goodsId)
{
    command.setCommandText(QStringLiteral("SELECT [in], [out] FROM Товар WHERE ID=") + QString::number(goodsId));
    command.open(rows);
    Counters c;
    c.found = !rows.eof();
    c.received = c.found ? rows.field(0).asInteger() : 0;
    c.onHand = c.found ? c.received - rows.field(1).asInteger() : 0;
    rows.close();
    return c;
}

} // namespace

QString DeliveryRefusal(DbCommand &command, DbRecordSet &rows, int goodsId, int quantity)
{
    // This read comes after the refused statement, so the counters may have moved since. The tests
    // below repeat the bounds of DeliveryGuardSql on the fresh values.
    const Counters c = readCounters(command, rows, goodsId);
    const QLocale locale = appLocale();
    if (!c.found)
        return QStringLiteral("Приход не оформлен: товара нет в базе данных. Возможно, его удалили на другом "
                              "рабочем месте.");
    if (quantity < 0 && c.onHand + quantity < 0)
        return QStringLiteral("Приход не оформлен: на складе %1 шт., возврат %2 шт. сделал бы остаток меньше нуля.")
            .arg(locale.toString(c.onHand), locale.toString(-qint64(quantity)));
    if (quantity >= 0 && c.received + quantity > std::numeric_limits<int>::max())
        return QStringLiteral("Приход не оформлен: получено уже %1 шт., с приходом %2 шт. было бы больше %3 — "
                              "столько база данных не хранит.")
            .arg(locale.toString(c.received), locale.toString(quantity),
                 locale.toString(std::numeric_limits<int>::max()));
    // Reached when the fresh counters would allow the delivery, so trying again can succeed.
    return QStringLiteral("Приход не оформлен: остаток товара изменился на другом рабочем месте. Повторите приход.");
}

QString IncomeChangeRefusal(DbCommand &command, DbRecordSet &rows, int goodsId, int oldQuantity, int newQuantity)
{
    const Counters c = readCounters(command, rows, goodsId);
    const QLocale locale = appLocale();
    const qint64 change = qint64(newQuantity) - oldQuantity;
    if (!c.found)
        return QStringLiteral("Приход не изменён: товара нет в базе данных. Возможно, его удалили на другом "
                              "рабочем месте.");
    // For an income of 10 changed to 4 with 3 on hand, change is -6 and 3 - 6 is below zero; the
    // lowest quantity offered is 10 - 3 = 7. A negative stock counts as 0 there, so the offer
    // never exceeds the old quantity.
    if (change < 0 && c.onHand + change < 0) {
        // What is sold of this delivery stays sold: the quantity can go down by what is on hand.
        const qint64 lowest = oldQuantity - qMax<qint64>(c.onHand, 0);
        return QStringLiteral("Приход не изменён: на складе %1 шт., и уменьшение прихода на %2 шт. сделало бы "
                              "остаток меньше нуля. Количество этого прихода можно уменьшить не ниже %3 шт.")
            .arg(locale.toString(c.onHand), locale.toString(-change), locale.toString(lowest));
    }
    if (change > 0 && c.received + change > std::numeric_limits<int>::max())
        return QStringLiteral("Приход не изменён: получено уже %1 шт., с увеличением на %2 шт. было бы больше %3 — "
                              "столько база данных не хранит.")
            .arg(locale.toString(c.received), locale.toString(change),
                 locale.toString(std::numeric_limits<int>::max()));
    return QStringLiteral("Приход не изменён: остаток товара изменился на другом рабочем месте. Повторите изменение.");
}

namespace {
// An empty result means there is nothing to run; PutOnPriceTagList turns it into NotRun.
QString priceTagSql(int goodsId, const QString &before, const QString &after)
{
    if (goodsId <= 0)
        return {};
    return before + QString::number(goodsId) + after;
}
} // namespace

QString PriceTagAddSql(int goodsId)
{
    return priceTagSql(goodsId, QStringLiteral("INSERT INTO [Список печати ценников] (id_goods) VALUES ("),
                       QStringLiteral(");"));
}

QString PriceTagRemoveSql(int goodsId)
{
    return priceTagSql(goodsId, QStringLiteral("DELETE FROM [Список печати ценников] WHERE id_goods = "),
                       QStringLiteral(";"));
}

QString PriceTagFindSql(int goodsId)
{
    return priceTagSql(goodsId, QStringLiteral("SELECT * FROM [Список печати ценников] WHERE id_goods = "),
                       QStringLiteral(";"));
}

PriceTagPut PutOnPriceTagList(DbCommand &command, DbRecordSet &rows, int goodsId)
{
    const QString add = PriceTagAddSql(goodsId);
    if (add.isEmpty())
        return PriceTagPut::NotRun;
    try {
        command.setCommandText(add);
        command.execute();
    } catch (const DbError &) {
        // The insert's error does not say why it failed, so the list is searched for the article:
        // found means AlreadyThere, otherwise the original error is thrown on. An error of this
        // search replaces the insert's.
        command.setCommandText(PriceTagFindSql(goodsId));
        command.open(rows);
        const bool onTheList = !rows.eof();
        rows.close();
        if (!onTheList)
            throw;
        return PriceTagPut::AlreadyThere;
    }
    return PriceTagPut::Added;
}

void NewReceiptStatement(DbCommand &command, const QString &name, const QDateTime &now)
{
    command.setCommandText(QStringLiteral("INSERT INTO [Товарный чек] ([named], [date]) VALUES (?, ") +
                           SqlDateTime(now) + QStringLiteral(");"));
    command.addParameter(name);
}
