#include "demo_catalogue.h"

#include "data/db_command.h"
#include "data/db_connection.h"
#include "data/demo_catalogue.h"
#include "data/schema.h"
#include "data/sql_text.h"
#include "data/stock_ops.h"

void fillDemoCatalogue(const std::shared_ptr<DbConnection> &connection, const QDate &today)
{
    DbCommand command(connection);
    const auto run = [&command](const QString &sql, const QVariantList &params = {}) {
        command.setCommandText(sql);
        for (const QVariant &p : params)
            command.addParameter(p);
        command.execute();
    };

    // Some two thousand statements: one transaction, or full synchronous writes make it crawl.
    DbTransaction transaction(*connection);
    const DemoCatalogue catalogue = MakeDemoCatalogue(today);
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
