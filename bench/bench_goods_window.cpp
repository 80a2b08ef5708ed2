// The goods list of a category of 10 000 articles in a catalogue of 50 000, against the database's
// own time for the listing statement (run and every row read, nothing shown). The window should
// stay close to the statement.
#include "catalogue/goods_list.h"
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/session_state.h"
#include "data/db_command.h"
#include "data/db_connection.h"
#include "data/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int kCatalogue = 50000;
constexpr int kCategory = 10000; // articles of category 1
const int kRuns = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 7;

void createCatalogue(const QString &cs)
{
    DbCommand c(cs);
    DbTransaction t(c.connection());
    for (const char *sql : {"INSERT INTO [Производители] (Named) VALUES ('Bosch')",
                            "INSERT INTO [Производители] (Named) VALUES ('Mann-Filter')",
                            "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, 'Фильтры')"}) {
        c.setCommandText(QString::fromUtf8(sql));
        c.execute();
    }
    for (int i = 1; i <= kCatalogue; ++i) {
        c.setCommandText(
            QStringLiteral("INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
                           "VALUES (?, %1, ?, ?, ?, %2, 10, 3, 7)")
                .arg(1 + i % 2)
                .arg(150 + i % 1000));
        c.addParameter(QStringLiteral("Фильтр масляный двигателя %1").arg(i));
        c.addParameter(QStringLiteral("W%1/80").arg(i));
        c.addParameter(QStringLiteral("A%1").arg(i * 7));
        c.addParameter(QStringLiteral("%1-PR").arg(i * 13));
        c.execute();
        c.setCommandText(QStringLiteral("INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (%1, %2)")
                             .arg(i)
                             .arg(i <= kCategory ? 1 : 2 + i % 40));
        c.execute();
        if (i % 7 == 0) {
            c.setCommandText(QStringLiteral("INSERT INTO [Список печати ценников] (id_goods) VALUES (%1)").arg(i));
            c.execute();
        }
    }
    t.commit();
}

// The database's part: the statement run and each of its nine values read.
int readListing(DbCommand &c, DbRecordSet &rows, const QString &order)
{
    c.setCommandText(TFormGoodsList::listingStatement(1) + order);
    c.open(rows);
    int n = 0;
    for (; !rows.eof(); rows.next(), ++n)
        for (int f = 0; f < 9; ++f)
            rows.field(f).value();
    rows.close();
    return n;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TDataModule1 dataModule;
    QTemporaryDir dir;
    const QString cs = createSqliteDatabase(dir.filePath(QStringLiteral("bench.sqlite")));
    createCatalogue(cs);
    SessionState.ConnectionString = cs;
    SessionState.CurrentConnection = sessionConnection(cs);

    TFormGoodsList list;
    list.resize(900, 600);
    list.show();
    DbCommand command(cs);
    DbRecordSet rows;

    QList<double> statement, window;
    for (int run = 0; run < kRuns; ++run) {
        // The window alternates the direction with every listing; the reference follows it.
        const QString order = run % 2 == 0 ? QStringLiteral(" ORDER BY 1 ASC") : QStringLiteral(" ORDER BY 1 DESC");
        QElapsedTimer t;
        t.start();
        const int read = readListing(command, rows, order);
        statement << t.nsecsElapsed() / 1e6;
        t.restart();
        list.showCategory(1);
        window << t.nsecsElapsed() / 1e6;
        if (read != kCategory || list.ListView->rowCount() != kCategory)
            qFatal("expected %d rows, read %d, listed %d", kCategory, read, list.ListView->rowCount());
    }
    const double s = median(statement);
    const double w = median(window);
    QTextStream out(stdout);
    out << "goods list, " << kCategory << " of " << kCatalogue << " articles, median of " << kRuns << " runs\n";
    out << "  listing statement, rows read: " << QString::number(s, 'f', 1) << " ms\n";
    out << "  goods list listing:           " << QString::number(w, 'f', 1) << " ms\n";
    out << "  ratio window / statement:     " << QString::number(w / s, 'f', 2) << "\n";
    SessionState = SessionStateData(); // the connection closes while the application still runs
    return 0;
}
