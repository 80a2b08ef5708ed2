#include "stock_check.h"

#include "core/progress.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"

#include <QStringList>

namespace {

// The sums of an article's movements, for a statement on [Товар] as the outer table.
const QString IncomesOf =
    QStringLiteral("Nz((SELECT SUM(quantity) FROM [Приход] WHERE [Приход].id_goods = [Товар].ID), 0)");
const QString SalesOf = QStringLiteral("Nz((SELECT SUM(quantity) FROM [Уход] WHERE [Уход].id_goods = [Товар].ID), 0)");

// A NULL counter disagrees as well: the lists would show nothing for it and a sale would find no stock.
// Where in and out agree with the sums, remainder = in - out is remainder = the sums' difference. That
// difference is the one compared: the sums are 64-bit on both engines, while in - out of two counters
// (32-bit on PostgreSQL) fails the whole check when written far enough apart by hand.
QString disagreementCondition(const QString &incomes, const QString &sales, const QString &table)
{
    const QString in = table + QStringLiteral(".[in]");
    const QString out = table + QStringLiteral(".[out]");
    const QString remainder = table + QStringLiteral(".[remainder]");
    return QStringLiteral("(%1 IS NULL OR %2 IS NULL OR %3 IS NULL OR %3 <> %4 - %5 OR %1 <> %4 OR %2 <> %5)")
        .arg(in, out, remainder, incomes, sales);
}

// The deliveries and the sales summed per article once each, then joined to the articles: the database
// reads every movement once instead of once per article.
QString checkStatement()
{
    return QStringLiteral("SELECT t.ID, t.Named, t.[in], t.[out], t.[remainder], Nz(i.q, 0) AS incomes, "
                          "Nz(o.q, 0) AS sales FROM [Товар] t "
                          "LEFT JOIN (SELECT id_goods, SUM(quantity) AS q FROM [Приход] GROUP BY id_goods) i "
                          "ON i.id_goods = t.ID "
                          "LEFT JOIN (SELECT id_goods, SUM(quantity) AS q FROM [Уход] GROUP BY id_goods) o "
                          "ON o.id_goods = t.ID WHERE ") +
           disagreementCondition(QStringLiteral("Nz(i.q, 0)"), QStringLiteral("Nz(o.q, 0)"), QStringLiteral("t")) +
           QStringLiteral(" ORDER BY t.ID");
}

std::optional<qint64> counter(const DbField &field)
{
    if (field.isNull())
        return std::nullopt;
    return field.value().toLongLong();
}

QString idList(const QList<int> &ids, qsizetype from, qsizetype count)
{
    QStringList texts;
    for (qsizetype i = from; i < from + count; ++i)
        texts.append(QString::number(ids.at(i)));
    return texts.join(u',');
}

// Articles per statement of the repair: a list of IDs an engine takes without strain.
constexpr qsizetype RepairChunk = 500;

QString shown(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("пусто");
}

} // namespace

QList<StockDisagreement> FindStockDisagreements(DbCommand &command)
{
    Progress::Task task(QStringLiteral("Проверка остатков товара…"), 0);
    DbRecordSet rows;
    command.setCommandText(checkStatement());
    command.open(rows);
    QList<StockDisagreement> found;
    for (; !rows.eof(); rows.next()) {
        StockDisagreement d;
        d.goodsId = rows.field(0).asInteger();
        d.name = rows.field(1).asString();
        d.in = counter(rows.field(2));
        d.out = counter(rows.field(3));
        d.remainder = counter(rows.field(4));
        d.incomes = rows.field(5).value().toLongLong();
        d.sales = rows.field(6).value().toLongLong();
        found.append(d);
        task.advanceOrThrow(found.size());
    }
    return found;
}

int RepairStock(DbCommand &command, const QList<int> &goodsIds)
{
    if (goodsIds.isEmpty())
        return 0;
    Progress::Task task(QStringLiteral("Исправление остатков товара…"), goodsIds.size());
    DbTransaction transaction(command.connection());
    int changed = 0;
    for (qsizetype from = 0; from < goodsIds.size(); from += RepairChunk) {
        const qsizetype count = qMin(RepairChunk, goodsIds.size() - from);
        const QString ids = idList(goodsIds, from, count);
        // The rows locked first: a sale on another workstation commits before the sums below are
        // read, or waits until this transaction is done. The sums then count every movement the
        // counters do.
        command.setCommandText(QStringLiteral("UPDATE [Товар] SET [in] = [in] WHERE ID IN (") + ids +
                               QStringLiteral(");"));
        command.execute();
        command.setCommandText(QStringLiteral("UPDATE [Товар] SET [in] = %1, [out] = %2, [remainder] = %1 - %2 "
                                              "WHERE ID IN (%3) AND ")
                                   .arg(IncomesOf, SalesOf, ids) +
                               disagreementCondition(IncomesOf, SalesOf, QStringLiteral("[Товар]")) +
                               QStringLiteral(";"));
        changed += command.execute();
        task.advanceOrThrow(from + count);
    }
    transaction.commit();
    return changed;
}

QString StockDisagreementText(const StockDisagreement &d)
{
    QStringList changes;
    if (d.inDisagrees())
        changes.append(QStringLiteral("приход %1 → %2").arg(shown(d.in), QString::number(d.incomes)));
    if (d.outDisagrees())
        changes.append(QStringLiteral("расход %1 → %2").arg(shown(d.out), QString::number(d.sales)));
    if (d.remainderDisagrees())
        changes.append(
            QStringLiteral("остаток %1 → %2").arg(shown(d.remainder), QString::number(d.expectedRemainder())));
    return QStringLiteral("«%1» (ID %2): %3")
        .arg(d.name, QString::number(d.goodsId), changes.join(QStringLiteral(", ")));
}
