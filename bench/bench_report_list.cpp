// Filling the report list with 100 000 rows of seven columns, against only reading the same rows
// from the database. The list should add at most half the read time. BENCH_SMOKE: 2 000 rows, one run.
#include "bench_smoke.h"
#include "controls/report_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>

namespace {

const int kRows = fullOrSmoke(100000, 2000);
// Must equal the number of columns given to setColumns and the number of cells that listGoods
// fills, since the sinks pass it on as the length of the row.
constexpr int kColumns = 7;
const int kRuns = fullOrSmoke(5, 1);

// Opens the default connection, the one a QSqlQuery built without arguments uses, so listGoods
// needs no handle. The connection stays registered after db goes out of scope, and the in-memory
// database lives with it.
void createGoods()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        qFatal("no database: %s", qPrintable(db.lastError().text()));
    QSqlQuery q;
    q.exec(QStringLiteral("CREATE TABLE goods (ID INTEGER PRIMARY KEY, Named TEXT, PNamed TEXT, N1 TEXT, N2 TEXT, "
                          "N3 TEXT, price NUMERIC, remainder INTEGER)"));
    // One transaction around all the inserts; otherwise SQLite would commit after each row.
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO goods VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kRows; ++i) {
        // Values are bound by position, so their order must follow the columns of the CREATE
        // TABLE.
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Фильтр масляный двигателя %1").arg(i));
        // Gives at most 97 different producers: rows 1 and 98 both get number 1.
        q.addBindValue(QStringLiteral("Производитель %1").arg(i % 97));
        q.addBindValue(QStringLiteral("W%1/80").arg(i));
        q.addBindValue(QStringLiteral("A%1").arg(i * 7));
        q.addBindValue(QStringLiteral("%1-PR").arg(i * 13));
        q.addBindValue(150.5 + i % 1000);
        q.addBindValue(i % 50);
        q.exec();
    }
    db.commit();
}

// The listing of the goods list: the rows turned into the texts of the seven columns.
template <typename Sink> void listGoods(Sink &&sink, int limit)
{
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    QSqlQuery q;
    // The rows are read once from first to last, so Qt need not keep earlier ones for going back.
    q.setForwardOnly(true);
    // Names sort as text, with "10" before "2", so the order differs from that of insertion and
    // SQLite has to sort.
    q.exec(QStringLiteral("SELECT Named, N1, N2, N3, price, remainder, ID, PNamed FROM goods ORDER BY 1 ASC LIMIT %1")
               .arg(limit));
    // The same array serves every row: a sink has to take what it needs before it returns, because
    // the next row overwrites the cells.
    QString cells[kColumns];
    while (q.next()) {
        cells[0] = q.value(0).toString();
        // The producer is shown second but selected last, hence index 7; the cells after it lag
        // one behind their place in the list.
        cells[1] = q.value(7).toString();
        cells[2] = q.value(1).toString();
        cells[3] = q.value(2).toString();
        cells[4] = q.value(3).toString();
        cells[5] = locale.toCurrencyString(q.value(4).toDouble());
        cells[6] = q.value(5).toString();
        sink(cells, q.value(6).toInt());
    }
}

// Takes a copy, so the caller's values keep their run order. The list must not be empty; of five
// values it returns the third smallest.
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
    createGoods();

    TReportList list;
    // The last number of each column is the one-based position of its value in the SELECT of
    // listGoods: 8 for the producer, 2 for N1.
    list.setColumns({{QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
                     {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 8},
                     {QStringLiteral("№ детали"), Qt::AlignHCenter, 84, 2},
                     {QStringLiteral("Альт. №"), Qt::AlignHCenter, 65, 3},
                     {QStringLiteral("№ производителя"), Qt::AlignHCenter, 65, 4},
                     {QStringLiteral("Цена продажи"), Qt::AlignRight, 84, 5},
                     {QStringLiteral("Остаток товара"), Qt::AlignRight, 46, 6}});
    list.resize(800, 600);
    list.show();
    // Handles the events of showing the window now, so that they don't fall into the first timed
    // run.
    app.processEvents();

    QList<double> readTimes, fillTimes, firstPaint, paintFull, paintSmall;
    qint64 checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // The cheapest sink: it touches each row without storing it, so this time is the baseline
        // for the fill below.
        listGoods([&](const QString *cells, int id) { checksum += cells[0].size() + id; }, kRows);
        readTimes.append(t.nsecsElapsed() / 1e6);

        t.restart();
        list.beginFill(true, kRows);
        listGoods([&](const QString *cells, int id) { list.appendRowCells(cells, kColumns, id); }, kRows);
        list.endFill();
        fillTimes.append(t.nsecsElapsed() / 1e6);

        // The first paint after a fill lays the rows out once; later ones draw the visible rows.
        t.restart();
        // repaint() paints before it returns, whereas update() would only queue the painting and
        // leave it outside the timing.
        list.viewport()->repaint();
        firstPaint.append(t.nsecsElapsed() / 1e6);
        t.restart();
        list.viewport()->repaint();
        paintFull.append(t.nsecsElapsed() / 1e6);
    }
    // The same repaint with only 100 rows of the same texts: a repaint costs the rows on screen.
    list.beginFill();
    listGoods([&](const QString *cells, int id) { list.appendRowCells(cells, kColumns, id); }, 100);
    list.endFill();
    // Left untimed, so the layout after this fill stays out of the samples below.
    list.viewport()->repaint();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        list.viewport()->repaint();
        paintSmall.append(t.nsecsElapsed() / 1e6);
    }

    const double read = median(readTimes);
    const double fill = median(fillTimes);
    // The fill time includes a read of its own, which is subtracted here: 200 ms read and 260 ms
    // filled give 0.3, and the last line then prints 1.3.
    const double added = (fill - read) / read;
    QTextStream out(stdout);
    out << "rows: " << kRows << " x " << kColumns << " columns, median of " << kRuns << " runs\n";
    out << "read only:           " << QString::number(read, 'f', 1) << " ms\n";
    out << "read + fill list:    " << QString::number(fill, 'f', 1) << " ms\n";
    out << "list adds:           " << QString::number(added, 'f', 3) << " of the read time (goal <= 0.5)\n";
    out << "first paint after the fill: " << QString::number(median(firstPaint), 'f', 1) << " ms ("
        << QString::number(median(firstPaint) / read, 'f', 3) << " of the read time)\n";
    // A value near 1 means that a repaint doesn't grow with the number of rows in the list.
    out << "repaint " << kRows
        << " rows / repaint 100 rows: " << QString::number(median(paintFull) / median(paintSmall), 'f', 2) << "\n";
    out << (added <= 0.5 ? "goal met" : "GOAL MISSED") << " (checksum " << checksum % 1000 << ")\n";
    out << "ratio read + fill / read: " << QString::number(fill / read, 'f', 3) << "\n";
    return 0;
}
