// The check of the stock counters on a large catalogue, as an administrator's login runs it: every
// article with two deliveries and three sales, the counters agreeing, then a hundred of them broken
// and repaired. On SQLite always; on PostgreSQL too when TARVIN_BENCH_PG names a server.
//
//   build/bench_stock_check [articles]

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "data/stock/stock_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString fill(Engine engine, int articles)
{
    const QString n = QString::number(articles);
    if (engine == Engine::Sqlite) {
        const QString series =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
        return series +
               QStringLiteral("INSERT INTO \"товар\" (id, named, price, \"in\", \"out\", remainder) "
                              "SELECT i, 'Товар ' || i, 100.0, 10, 3, 7 FROM n;\n") +
               series +
               QStringLiteral("INSERT INTO \"приход\" (id_goods, quantity, price, date) SELECT i, 6, 1.0, '2024-01-05' "
                              "FROM n UNION ALL SELECT i, 4, 1.0, '2024-01-09' FROM n;\n") +
               series +
               QStringLiteral("INSERT INTO \"уход\" (id_goods, quantity, price, date) SELECT i, 1, 1.0, '2024-02-01' "
                              "FROM n UNION ALL SELECT i, 1, 1.0, '2024-02-02' FROM n UNION ALL "
                              "SELECT i, 1, 1.0, '2024-02-03' FROM n;\nANALYZE;\n");
    }
    const QString series = QStringLiteral(" FROM generate_series(1, %1) AS i").arg(n);
    return QStringLiteral("INSERT INTO \"товар\" (id, named, price, \"in\", \"out\", remainder) "
                          "SELECT i, 'Товар ' || i, 100.0, 10, 3, 7") +
           series +
           QStringLiteral(
               ";\nINSERT INTO \"приход\" (id_goods, quantity, price, date) SELECT i, 6, 1.0, DATE '2024-01-05'") +
           series + QStringLiteral(" UNION ALL SELECT i, 4, 1.0, DATE '2024-01-09'") + series +
           QStringLiteral(
               ";\nINSERT INTO \"уход\" (id_goods, quantity, price, date) SELECT i, 1, 1.0, DATE '2024-02-01'") +
           series + QStringLiteral(" UNION ALL SELECT i, 1, 1.0, DATE '2024-02-02'") + series +
           QStringLiteral(" UNION ALL SELECT i, 1, 1.0, DATE '2024-02-03'") + series + QStringLiteral(";\nANALYZE;\n");
}

double bestCheckMs(DbCommand &command, qsizetype &found)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        found = FindStockDisagreements(command).size();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void bench(const QString &engineName, const QString &cs, Engine engine, int articles)
{
    auto connection = DbConnection::open(cs);
    QElapsedTimer t;
    t.start();
    connection->runScript(fill(engine, articles));
    const double fillSeconds = t.elapsed() / 1000.0;
    DbCommand command(connection);
    qsizetype found = 0;
    const double agreeing = bestCheckMs(command, found);
    out() << engineName << ", " << articles << " articles, " << articles * 5 << " movements (filled in "
          << QString::number(fillSeconds, 'f', 1) << " s)\n  check, all agree: " << QString::number(agreeing, 'f', 1)
          << " ms (" << found << " found)\n";
    connection->runScript(QStringLiteral("UPDATE \"товар\" SET \"out\" = \"out\" + 1 WHERE id % 1000 = 0;"));
    const double broken = bestCheckMs(command, found);
    QList<int> ids;
    for (const StockDisagreement &d : FindStockDisagreements(command))
        ids.append(d.goodsId);
    t.start();
    const int repaired = RepairStock(command, ids);
    const double repairMs = t.nsecsElapsed() / 1e6;
    out() << "  check, " << found << " broken: " << QString::number(broken, 'f', 1) << " ms; repair of " << repaired
          << ": " << QString::number(repairMs, 'f', 1) << " ms\n";
    out().flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("check.db"));
    bench(QStringLiteral("SQLite"), createSqliteDatabase(file), Engine::Sqlite, articles);
    const QString server = qEnvironmentVariable("TARVIN_BENCH_PG");
    if (!server.isEmpty()) {
        const QString cs = withDatabase(server, QStringLiteral("tarvin_bench_check"));
        createPostgresDatabase(cs, true);
        bench(QStringLiteral("PostgreSQL"), cs, Engine::PostgreSql, articles);
        DbConnection::open(withDatabase(server, QStringLiteral("postgres")))
            ->runScript(QStringLiteral("DROP DATABASE \"tarvin_bench_check\" WITH (FORCE);"));
    }
    return 0;
}
