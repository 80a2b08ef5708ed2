// The goods list of a category of 100 000 articles ordered by name: in the readers' order, as the
// adapter orders every ORDER BY on SQLite (a column by its key, anything else by the collation),
// against SQLite's binary order: the adapter's statement with and without the readers' order, through
// the sqlite3 C API, the rows read alike. Runs alternate; the ratio is the median of the runs' ratios.
// BENCH_SMOKE: 1 000 articles, one run.
#include "bench_ratio.h"
#include "bench_smoke.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "data/sqlite/reader_collation.h"
#include "data/stock/money.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <sqlite3.h>
#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

const int kRuns = fullOrSmoke(21, 1);
constexpr int kTurns = 3;

const QString Listing = QStringLiteral(
    "SELECT Товар.Named, Товар.N1, Товар.N2, Товар.N3, Товар.price, Товар.remainder, Товар.ID,"
    " (SELECT Производители.Named FROM Производители WHERE Товар.id_producer = Производители.ID) AS PNamed"
    " FROM Товар, Товар_категория_товара WHERE Товар.ID = Товар_категория_товара.id_goods"
    " AND Товар_категория_товара.id_category = 1 ORDER BY 1 ASC");

// Names as a store writes them: a few kinds of part, makers in Latin and Cyrillic, numbers.
void fill(const QString &file, int articles)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO \"категории товаров\" (pid, named) VALUES (1, 'Все запчасти')", nullptr, nullptr,
                 nullptr);
    for (int p = 1; p <= 50; ++p)
        sqlite3_exec(db,
                     QStringLiteral("INSERT INTO \"производители\" (named, id_country) VALUES ('Производитель %1', 1)")
                         .arg(p)
                         .toUtf8()
                         .constData(),
                     nullptr, nullptr, nullptr);
    sqlite3_stmt *goods = nullptr, *category = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"товар\" (named, id_producer, n1, n2, n3, price, \"in\", \"out\", remainder) "
                       "VALUES (?,?,?,?,?,?,10,0,10)",
                       -1, &goods, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO \"товар_категория_товара\" (id_goods, id_category) VALUES (?, 1)", -1,
                       &category, nullptr);
    static const char *kinds[] = {"Фильтр масляный",   "фильтр воздушный",     "Свеча зажигания",  "Ремень ГРМ",
                                  "Колодки тормозные", "Амортизатор передний", "Ёлочка крепёжная", "Насос водяной",
                                  "Термостат",         "Датчик кислорода",     "ЕВРО-болт",        "Шланг"};
    static const char *makers[] = {"Bosch", "MANN", "Denso", "NGK", "Лада", "ЗМЗ", "Gates", "Sachs"};
    for (int i = 1; i <= articles; ++i) {
        const QByteArray name = QStringLiteral("%1 %2 %3")
                                    .arg(QString::fromUtf8(kinds[i * 7 % 12]), QString::fromUtf8(makers[i * 13 % 8]))
                                    .arg(i * 7919 % 100000)
                                    .toUtf8();
        const QByteArray n1 = QStringLiteral("%1A%2").arg(i * 7919 % 100000, 5, 10, QChar('0')).arg(i % 997).toUtf8();
        const QByteArray n2 = QStringLiteral("W %1/%2").arg(i % 977).arg(i % 89).toUtf8();
        const QByteArray n3 = QStringLiteral("0 %1").arg(i % 999, 3, 10, QChar('0')).toUtf8();
        sqlite3_bind_text(goods, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(goods, 2, 1 + i % 50);
        sqlite3_bind_text(goods, 3, n1.constData(), int(n1.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 4, n2.constData(), int(n2.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 5, n3.constData(), int(n3.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(goods, 6, double(100 + i % 9000) + double(i % 100) / 100.0);
        sqlite3_step(goods);
        sqlite3_reset(goods);
        sqlite3_bind_int(category, 1, i);
        sqlite3_step(category);
        sqlite3_reset(category);
    }
    sqlite3_finalize(goods);
    sqlite3_finalize(category);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

// Lists and reads every row into the values a list shows; returns the milliseconds, counts the rows.
double list(sqlite3 *db, const QByteArray &statement, qint64 &rowsRead)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, statement.constData(), int(statement.size()), &s, nullptr);
    qint64 n = 0, length = 0;
    Money total;
    while (sqlite3_step(s) == SQLITE_ROW) {
        length += columnText(s, 0).size() + columnText(s, 1).size() + columnText(s, 2).size() +
                  columnText(s, 3).size() + columnText(s, 7).size();
        total += Money::fromUnits(std::llround(sqlite3_column_double(s, 4) * 10000.0));
        length += sqlite3_column_int(s, 5) + sqlite3_column_int(s, 6);
        ++n;
    }
    sqlite3_finalize(s);
    rowsRead = n;
    return timer.nsecsElapsed() / 1e6;
}

// Whether the listing's names come in the order `compare` gives; run outside the timed runs.
bool listedInOrder(sqlite3 *db, const QByteArray &statement, int (*compare)(QByteArrayView, QByteArrayView))
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, statement.constData(), int(statement.size()), &s, nullptr);
    QByteArray previous;
    bool first = true, ordered = true;
    while (ordered && sqlite3_step(s) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
        ordered = first || compare(previous, name) <= 0;
        previous = name;
        first = false;
    }
    sqlite3_finalize(s);
    return ordered;
}

int binaryCompare(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseSensitive);
}

// Keeps the process on the processor it runs on (one of those it may use): moved to another one,
// a listing would find its caches cold there, which falls on whichever side runs then.
void stayOnThisProcessor()
{
#ifdef Q_OS_LINUX
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof(one), &one);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : fullOrSmoke(100000, 1000);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("collation.db"));
    const QString cs = createSqliteDatabase(file);
    fill(file, articles);

    // The statement as the adapter writes it for SQLite, run on the data layer's own connection
    // (its functions and collation registered); the reference drops only the readers' order: the
    // key the adapter puts before a column's term and the collation it gives any other term.
    auto connection = DbConnection::open(cs);
    const QString translated = connection->translate(Listing);
    const QRegularExpression readersOrder(QStringLiteral(R"(%1\("[^"]*"(?:\."[^"]*")*\)(?: asc| desc)?, | collate %2)")
                                              .arg(QLatin1String(ReaderKeyFunction), QLatin1String(ReaderCollation)));
    const QString plain = QString(translated).remove(readersOrder);
    if (plain == translated)
        qFatal("the adapter gave ORDER BY neither the readers' key nor their collation: %s", qPrintable(translated));
    const QByteArray readers = translated.toUtf8();
    const QByteArray binary = plain.toUtf8();
    sqlite3 *db = connection->sqliteHandle();
    stayOnThisProcessor();
    qint64 rowsReaders = 0, rowsBinary = 0;
    list(db, readers, rowsReaders); // warms the file cache and both statements' pages
    list(db, binary, rowsBinary);
    QList<double> readersTimes, binaryTimes;
    RunRatios ratio;
    for (int run = 0; run < kRuns; ++run) {
        // A run takes each side's best of a few listings in turn: what another process on the
        // machine takes from one of them falls out.
        double r = 1e300, b = 1e300;
        for (int turn = 0; turn < kTurns; ++turn) {
            const bool readersFirst = (run * kTurns + turn) % 2 == 0;
            if (readersFirst)
                r = qMin(r, list(db, readers, rowsReaders));
            b = qMin(b, list(db, binary, rowsBinary));
            if (!readersFirst)
                r = qMin(r, list(db, readers, rowsReaders));
        }
        readersTimes << r;
        binaryTimes << b;
        ratio.add(r, b);
    }
    QTextStream out(stdout);
    out << "goods listing of " << rowsReaders << " rows ordered by name, " << kRuns << " runs, each the best of "
        << kTurns << " alternating listings of each side\n"
        << "readers' order: " << RunRatios::median(readersTimes) << " ms (" << readers.mid(readers.indexOf("order by"))
        << ")\n"
        << "binary order: " << RunRatios::median(binaryTimes) << " ms (" << binary.mid(binary.indexOf("order by"))
        << ")\n";
    if (rowsReaders != rowsBinary || rowsReaders != articles) {
        out << "ERROR: the listings read " << rowsReaders << " and " << rowsBinary << " rows\n";
        return 1;
    }
    if (!listedInOrder(db, readers, compareForReadersUtf8) || !listedInOrder(db, binary, binaryCompare)) {
        out << "ERROR: a listing is not in the order it stands for\n";
        return 1;
    }
    out << "ratio collation / binary: " << ratio.text() << "\n";
    return 0;
}
