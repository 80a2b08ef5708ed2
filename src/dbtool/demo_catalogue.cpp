#include "demo_catalogue.h"

#include "core/progress.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/sql_text.h"
#include "data/schema/demo_catalogue.h"
#include "data/schema/schema.h"
#include "data/stock/stock_ops.h"

namespace {

// The statements below: the catalogue's, the price tags', the order sheet's.
qint64 demoStatements(const DemoCatalogue &c)
{
    const qint64 goods = c.goods.size();
    return c.countries.size() + c.producers.size() + c.suppliers.size() + c.categories.size() + 2 * goods +
           c.incomes.size() + c.outgo.size() + 1 + (goods + 8) / 9 +
           (c.categories.isEmpty() ? 0 : 1 + (qMin<qint64>(goods, 40) + 7) / 8);
}

} // namespace

void fillDemoCatalogue(const std::shared_ptr<DbConnection> &connection, const QDate &today)
{
    DbCommand command(connection);
    const DemoCatalogue catalogue = MakeDemoCatalogue(today);
    // One step per statement; cancelling leaves the transaction to roll back.
    Progress::Task task(QStringLiteral("Заполнение демонстрационного каталога…"), demoStatements(catalogue));
    qint64 done = 0;
    const auto run = [&](const QString &sql, const QVariantList &params = {}) {
        command.setCommandText(sql);
        for (const QVariant &p : params)
            command.addParameter(p);
        command.execute();
        task.advanceOrThrow(++done);
    };

    // Some two thousand statements: one transaction, or full synchronous writes make it crawl.
    DbTransaction transaction(*connection);
    WriteDemoCatalogue(catalogue, run);

    // A few articles waiting for new price tags, and an order sheet named like a category, so the
    // windows that show them have something to show.
    for (int i = 0; i < catalogue.goods.size(); i += 9)
        run(PriceTagAddSql(catalogue.goods[i].ID));
    if (!catalogue.categories.isEmpty()) {
        const DemoCategory &category = catalogue.categories.last();
        run(QStringLiteral("INSERT INTO [Список листов заказа] (id, named) VALUES (1, ?)"), {category.NAMED});
        for (int i = 0; i < catalogue.goods.size() && i < 40; i += 8)
            run(QStringLiteral("INSERT INTO [Лист заказа] (id_goods, [date], quantity, id_list) VALUES (") +
                QString::number(catalogue.goods[i].ID) + u',' + SqlHashDate(today) + QStringLiteral(",5,1)"));
    }
    syncGeneratedKeys(*connection);
    transaction.commit();
}
