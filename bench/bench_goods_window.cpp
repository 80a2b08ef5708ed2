// The goods list of a category of 10 000 articles in a catalogue of 50 000, against the database's
// own time for the listing statement (run and every row read, nothing shown). The window should
// stay close to the statement. The first listing of the new window, first use included, is timed
// on its own: every user's first listing is one. BENCH_SMOKE: 500 of 2 000 articles, one run.
#include "bench_ratio.h"
#include "bench_smoke.h"
#include "catalogue/goods_list.h"
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

const int kCatalogue = fullOrSmoke(50000, 2000);
const int kCategory = fullOrSmoke(10000, 500); // articles of category 1
const int kRuns = fullOrSmoke(
    qMax(7, qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 21), 1);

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

// The database's part: the statement run and each of its nine values read through the data layer
// the cheapest way it offers: the five texts as views of the engine's own text, the others as values.
qint64 touched = 0;
int readListing(DbCommand &c, DbRecordSet &rows, const QString &order)
{
    c.setCommandText(TFormGoodsList::listingStatement(1) + order);
    c.open(rows);
    int n = 0;
    for (; !rows.eof(); rows.next(), ++n) {
        for (int f : {0, 7, 1, 2, 3}) {
            const DbTextView text = rows.textView(f);
            touched += text.isUtf8 ? text.utf8.size() : text.text.size();
        }
        for (int f : {4, 5, 6, 8})
            touched += rows.field(f).value().isNull();
    }
    rows.close();
    return n;
}

// The median of the values, with their least and greatest.
QString medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 (min %2, max %3)")
        .arg(QString::number(v.at(v.size() / 2), 'f', 2), QString::number(v.first(), 'f', 2),
             QString::number(v.last(), 'f', 2));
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

    const QString order = QStringLiteral(" ORDER BY 1 ASC"); // the window's order on show: by name
    // Statement and window take turns. A run is three listings of each, alternating, and sets the
    // window's fastest against the statement's fastest: on a machine busy with other work a listing
    // now and then waits for the processor, and the least disturbed of three is the work itself.
    auto timeStatement = [&] {
        QElapsedTimer t;
        t.start();
        const int read = readListing(command, rows, order);
        if (read != kCategory)
            qFatal("expected %d rows, read %d", kCategory, read);
        return t.nsecsElapsed() / 1e6;
    };
    // The window lists the category it is given in the order on show, ascending by name. The
    // listing paints the rows of the one before when it processes the pending events: a listing's
    // time holds one painting of the list.
    auto timeWindow = [&] {
        QElapsedTimer t;
        t.start();
        list.showCategory(1);
        const double ms = t.nsecsElapsed() / 1e6;
        if (list.ListView->rowCount() != kCategory)
            qFatal("expected %d rows, listed %d", kCategory, list.ListView->rowCount());
        return ms;
    };

    // The new window's first listing, before anything else is read: the statement's first
    // preparation, the list's first layout and every cache filled on the way are in it.
    const double firstListing = timeWindow();
    // Then two listings of each (the window's first among them) before the runs.
    for (int warm = 0; warm < 2; ++warm) {
        readListing(command, rows, order);
        if (warm > 0)
            list.showCategory(1);
    }

    constexpr int kTries = 3;
    QList<double> statement, window, ratio;
    for (int run = 0; run < kRuns; ++run) {
        double bestWindow = 0, bestStatement = 0;
        for (int i = 0; i < kTries; ++i) {
            // Each side goes first in every other try.
            const bool windowFirst = (run + i) % 2 == 0;
            const double first = windowFirst ? timeWindow() : timeStatement();
            const double second = windowFirst ? timeStatement() : timeWindow();
            const double w = windowFirst ? first : second;
            const double st = windowFirst ? second : first;
            bestWindow = i == 0 ? w : qMin(bestWindow, w);
            bestStatement = i == 0 ? st : qMin(bestStatement, st);
        }
        window << bestWindow;
        statement << bestStatement;
        ratio << bestWindow / bestStatement;
    }
    QTextStream out(stdout);
    out << "goods list, " << kCategory << " of " << kCatalogue << " articles, median of " << kRuns
        << " runs, each the best of " << kTries << " listings of each side\n";
    out << "  listing statement, rows read: " << medianOf(statement) << " ms\n";
    out << "  goods list listing:           " << medianOf(window) << " ms\n";
    out << "  first listing of the new window, first use included (one listing): "
        << QString::number(firstListing, 'f', 2) << " ms, ratio to the statement's median "
        << QString::number(firstListing / RunRatios::median(statement), 'f', 2) << "\n";
    out << "ratio window / statement: " << medianOf(ratio) << "\n";
    out.flush();
    SessionState = SessionStateData(); // the connection closes while the application still runs
    return 0;
}
