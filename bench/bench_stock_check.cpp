// The check of the stock counters on a large catalogue, as an administrator's login runs it: every
// article with two deliveries and three sales, the counters agreeing, then a hundred of them broken
// and repaired. On SQLite always; on PostgreSQL too when TARVIN_BENCH_PG names a server. The
// reference: the two sums the check compares the counters with (the movements grouped by article),
// run alone through the data layer and every row read; the check cannot do less.
//
//   build/bench_stock_check [articles]      (BENCH_SMOKE: 1 000 articles, one run)

#include "bench_smoke.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "data/stock/stock_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// One stream serves both engines' reports. It buffers its text: bench() flushes at its end, and
// main's last line goes out when the static stream is destroyed at exit.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Builds one script that fills an empty database with consistent data: each article i gets
// deliveries of 6 + 4 = 10 and sales of 1 + 1 + 1 = 3, so its stored counters 10, 3 and 7 agree
// with its movements. Change a quantity here and the counters must change with it, or the "all
// agree" timing measures broken articles.
QString fill(Engine engine, int articles)
{
    const QString n = QString::number(articles);
    if (engine == Engine::Sqlite) {
        // A WITH clause belongs to a single statement, so this prefix is repeated before each
        // INSERT. With 3 articles it yields 1, 2, 3: the row 3 fails i < 3 and ends the recursion.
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
    // Here the series is a FROM clause, so it follows every SELECT, each branch of a UNION ALL
    // included.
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

const int Runs = fullOrSmoke(5, 1);

// Fastest of the runs, in milliseconds. Each run overwrites found, so the caller gets the count of
// the last one.
double bestCheckMs(DbCommand &command, qsizetype &found)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        found = FindStockDisagreements(command).size();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// The deliveries' and the sales' sums per article, every row read: the best of the runs.
double bestSumsMs(DbCommand &command)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Adding up ids and sums makes use of every row. One article alone gives 1 + 10 from the
        // deliveries and 1 + 3 from the sales, 15, so a zero can only mean that no rows came back,
        // and the ratio would be worthless.
        qint64 total = 0;
        for (const char *table : {"Приход", "Уход"}) {
            command.setCommandText(QStringLiteral("SELECT id_goods, SUM(quantity) AS q FROM [%1] GROUP BY id_goods")
                                       .arg(QString::fromUtf8(table)));
            DbRecordSet rows;
            command.open(rows);
            for (; !rows.eof(); rows.next())
                total += rows.field(0).asInteger() + rows.field(1).asInteger();
        }
        best = qMin(best, t.nsecsElapsed() / 1e6);
        if (total == 0)
            qFatal("the movements' sums read nothing");
    }
    return best;
}

// The ratio of the check (all agreeing) to the reference.
double bench(const QString &engineName, const QString &cs, Engine engine, int articles)
{
    auto connection = DbConnection::open(cs);
    QElapsedTimer t;
    t.start();
    connection->runScript(fill(engine, articles));
    const double fillSeconds = t.elapsed() / 1000.0;
    DbCommand command(connection);
    qsizetype found = 0;
    // Both sides of the ratio are timed before the UPDATE below, while the counters still agree.
    const double agreeing = bestCheckMs(command, found);
    const double sums = bestSumsMs(command);
    // Five movements an article: two deliveries and three sales.
    out() << engineName << ", " << articles << " articles, " << articles * 5 << " movements (filled in "
          << QString::number(fillSeconds, 'f', 1) << " s)\n  check, all agree: " << QString::number(agreeing, 'f', 1)
          << " ms (" << found << " found); the movements' sums alone: " << QString::number(sums, 'f', 1)
          << " ms, ratio " << QString::number(agreeing / sums, 'f', 3) << "\n";
    // Raises the sales counter of every thousandth article from 3 to 4 while its sales still sum
    // to 3. That makes 100 articles of 100 000 and one of 1 000; with fewer than 1 000 none is
    // broken and the repair gets an empty list.
    connection->runScript(QStringLiteral("UPDATE \"товар\" SET \"out\" = \"out\" + 1 WHERE id % 1000 = 0;"));
    const double broken = bestCheckMs(command, found);
    QList<int> ids;
    // The ids are gathered before the timer restarts, so the repair's time leaves out this search.
    for (const StockDisagreement &d : FindStockDisagreements(command))
        ids.append(d.goodsId);
    t.start();
    const int repaired = RepairStock(command, ids);
    const double repairMs = t.nsecsElapsed() / 1e6;
    out() << "  check, " << found << " broken: " << QString::number(broken, 'f', 1) << " ms; repair of " << repaired
          << ": " << QString::number(repairMs, 'f', 1) << " ms\n";
    out().flush();
    return agreeing / sums;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : fullOrSmoke(100000, 1000);
    // Holds the SQLite file and removes it when main returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("check.db"));
    const double ratio = bench(QStringLiteral("SQLite"), createSqliteDatabase(file), Engine::Sqlite, articles);
    const QString server = qEnvironmentVariable("TARVIN_BENCH_PG");
    if (!server.isEmpty()) {
        const QString cs = withDatabase(server, QStringLiteral("tarvin_bench_check"));
        createPostgresDatabase(cs, true);
        // The ratio for PostgreSQL is printed by bench() but not kept: the closing line reports
        // SQLite alone.
        bench(QStringLiteral("PostgreSQL"), cs, Engine::PostgreSql, articles);
        // PostgreSQL cannot drop the database a session is connected to, so this goes through the
        // server's "postgres" database; FORCE ends sessions still open on the dropped one.
        DbConnection::open(withDatabase(server, QStringLiteral("postgres")))
            ->runScript(QStringLiteral("DROP DATABASE \"tarvin_bench_check\" WITH (FORCE);"));
    }
    out() << "ratio check / movements' sums on SQLite: " << QString::number(ratio, 'f', 3) << "\n";
    return 0;
}
