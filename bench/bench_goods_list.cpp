// Reads the goods list of one category holding every article of a large catalogue, three ways,
// in one run on one file: through the data layer, straight through the sqlite3 C API, and through
// Qt's SQLite driver alone on the data layer's own connection (the program's connection path, its
// functions registered, without the record set). Prints the times and the ratios to the C API.
// Every way reads each row into the values the list shows: texts as QString, the price as Money,
// the stock and the ID as integers, the price-tag mark as null or not. All three run the same SQL
// text: the adapter's translation, ordered by the readers' collation.

#include "bench_smoke.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/sql_dialect.h"
#include "data/schema/schema.h"
#include "data/sqlite/sqlite_functions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <sqlite3.h>

namespace {

// The C API and Qt readers fetch by position, so the order of columns matters: 0 Named, 1 to 3 the
// numbers, 4 price, 5 remainder, 6 ID, 7 PNamed, 8 id_goods. The two subqueries yield NULL where
// nothing matches, so an article without a price-tag mark still gets its row.
const QString GoodsListStatement =
    QStringLiteral("SELECT Товар.Named, Товар.N1, Товар.N2, Товар.N3, Товар.price, Товар.remainder, Товар.ID  ,(SELECT "
                   "Производители.Named "
                   "FROM Производители WHERE Товар.id_producer = Производители.ID) as PNamed  ,(SELECT id_goods FROM "
                   "[Список печати ценников] "
                   "WHERE id_goods = Товар.ID) as id_goods  FROM Товар, Товар_категория_товара  WHERE Товар.ID = "
                   "Товар_категория_товара.id_goods  AND Товар_категория_товара.id_category = 1 ORDER BY 1 ASC");

// What one reading adds up to. Feeding every value into a sum makes each reader really fetch and
// convert it, and lets main check that the three ways saw the same data. Being sums, they do not
// show a difference in the order of rows.
struct Totals
{
    qint64 rows = 0;
    qint64 textLength = 0;
    Money price;
    qint64 stock = 0;
    qint64 marked = 0;
    bool operator==(const Totals &o) const
    {
        return rows == o.rows && textLength == o.textLength && price == o.price && stock == o.stock &&
               marked == o.marked;
    }
};

// Fills the tables of an existing schema. Every value is computed from i, so the same count gives
// the same catalogue each time.
void fillCatalogue(const QString &file, int articles)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // One transaction for all the rows; otherwise each INSERT would commit on its own, which makes
    // filling far slower.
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
    sqlite3_stmt *goods = nullptr;
    sqlite3_stmt *category = nullptr;
    sqlite3_stmt *tag = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"товар\" (named, id_producer, n1, n2, n3, price, \"in\", \"out\", remainder) "
                       "VALUES (?,?,?,?,?,?,?,?,?)",
                       -1, &goods, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO \"товар_категория_товара\" (id_goods, id_category) VALUES (?, 1)", -1,
                       &category, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO \"список печати ценников\" (id_goods) VALUES (?)", -1, &tag, nullptr);
    static const char *names[] = {"Фильтр масляный",   "Фильтр воздушный",     "Свеча зажигания", "Ремень ГРМ",
                                  "Колодки тормозные", "Амортизатор передний", "Рычаг подвески",  "Насос водяной",
                                  "Термостат",         "Датчик кислорода"};
    for (int i = 1; i <= articles; ++i) {
        const QByteArray name = QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 10])).arg(i).toUtf8();
        // Padded to five digits before the A: i = 1 gives 07919A1, and i = 13 gives 102947, cut to
        // 2947, hence 02947A13.
        const QByteArray n1 = QStringLiteral("%1A%2").arg(i * 7919 % 100000, 5, 10, QChar('0')).arg(i % 997).toUtf8();
        const QByteArray n2 = QStringLiteral("W %1/%2").arg(i % 977).arg(i % 89).toUtf8();
        const QByteArray n3 =
            QStringLiteral("0 %1 %2").arg(i % 999, 3, 10, QChar('0')).arg(i % 1000, 3, 10, QChar('0')).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, as the byte arrays live for
        // one pass of the loop only.
        sqlite3_bind_text(goods, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(goods, 2, 1 + i % 50);
        sqlite3_bind_text(goods, 3, n1.constData(), int(n1.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 4, n2.constData(), int(n2.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 5, n3.constData(), int(n3.size()), SQLITE_TRANSIENT);
        // At most two decimals: i = 250 gives 350 + 0.50 = 350.50.
        sqlite3_bind_double(goods, 6, double(100 + i % 9000) + double(i % 100) / 100.0);
        // Received 10, sold i % 10, and the difference left: i = 37 gives 10, 7 and 3. The
        // remainder stays between 1 and 10.
        sqlite3_bind_int(goods, 7, 10);
        sqlite3_bind_int(goods, 8, i % 10);
        sqlite3_bind_int(goods, 9, 10 - i % 10);
        sqlite3_step(goods);
        // A statement must be reset before its parameters can be bound again for the next article.
        sqlite3_reset(goods);
        // The INSERT above leaves the ID to the database, so linking by i relies on the goods
        // table starting empty and its IDs running 1, 2, 3 in the order of insertion.
        sqlite3_bind_int(category, 1, i);
        sqlite3_step(category);
        sqlite3_reset(category);
        // Every hundredth article gets a price-tag mark, 1 000 of 100 000, so the readers meet
        // both null and non-null values.
        if (i % 100 == 0) {
            sqlite3_bind_int(tag, 1, i);
            sqlite3_step(tag);
            sqlite3_reset(tag);
        }
    }
    // Statements go before the connection: sqlite3_close refuses to close while one is still open.
    sqlite3_finalize(goods);
    sqlite3_finalize(category);
    sqlite3_finalize(tag);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Stores table statistics in the file, so the connections opened later plan the listing with
    // them.
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Looks up each field by name for each row, so the cost of the lookup is part of the time. The
// command is reused between readings, but its text is set and the record set opened anew each
// time.
Totals readThroughDataLayer(DbCommand &command)
{
    Totals t;
    DbRecordSet rows;
    command.setCommandText(GoodsListStatement);
    command.open(rows);
    while (!rows.eof()) {
        const QString named = rows.field(QStringLiteral("Named")).asString();
        const QString producer = rows.field(QStringLiteral("PNamed")).asString();
        const QString n1 = rows.field(QStringLiteral("N1")).asString();
        const QString n2 = rows.field(QStringLiteral("N2")).asString();
        const QString n3 = rows.field(QStringLiteral("N3")).asString();
        t.price += rows.field(QStringLiteral("price")).asMoney();
        t.stock += rows.field(QStringLiteral("remainder")).asInteger() + rows.field(QStringLiteral("ID")).asInteger();
        t.marked += rows.field(QStringLiteral("id_goods")).isNull() ? 0 : 1;
        t.textLength += named.size() + producer.size() + n1.size() + n2.size() + n3.size();
        ++t.rows;
        rows.next();
    }
    return t;
}

// The length comes from SQLite, in bytes of UTF-8. A NULL column gives a null pointer and length
// 0, which becomes a null QString and adds nothing to textLength.
QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

// Prepares and finalizes the statement within the reading, so the timed work includes the
// preparation and not just the stepping.
Totals readThroughCApi(sqlite3 *db, const QByteArray &sql)
{
    Totals t;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString named = columnText(s, 0);
        const QString n1 = columnText(s, 1);
        const QString n2 = columnText(s, 2);
        const QString n3 = columnText(s, 3);
        // Money counts in ten-thousandths here: 350.50 becomes 3505000 units. Rounding matters
        // because a double may lie just under the decimal value, and cutting it off would lose a
        // unit and break the comparison of totals.
        t.price += Money::fromUnits(std::llround(sqlite3_column_double(s, 4) * 10000.0));
        t.stock += sqlite3_column_int(s, 5) + sqlite3_column_int(s, 6);
        const QString producer = columnText(s, 7);
        t.marked += sqlite3_column_type(s, 8) == SQLITE_NULL ? 0 : 1;
        t.textLength += named.size() + producer.size() + n1.size() + n2.size() + n3.size();
        ++t.rows;
    }
    sqlite3_finalize(s);
    return t;
}

// The QSqlDatabase passed by value is a handle to the same connection, not a second one.
Totals readThroughQtDriver(QSqlDatabase db, const QString &sql)
{
    Totals t;
    QSqlQuery q(db);
    // Has to be set before exec. The driver then need not keep the rows already passed, which
    // would add work the other two ways do not do.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("Qt SQLite: %s", qPrintable(q.lastError().text()));
    while (q.next()) {
        const QString named = q.value(0).toString();
        const QString n1 = q.value(1).toString();
        const QString n2 = q.value(2).toString();
        const QString n3 = q.value(3).toString();
        t.price += Money::fromVariant(q.value(4));
        t.stock += q.value(5).toInt() + q.value(6).toInt();
        const QString producer = q.value(7).toString();
        t.marked += q.value(8).isNull() ? 0 : 1;
        t.textLength += named.size() + producer.size() + n1.size() + n2.size() + n3.size();
        ++t.rows;
    }
    return t;
}

// Returns the least time in milliseconds, as a disturbance can only lengthen a reading. The result
// is overwritten on each pass, so the totals compared later are those of the last reading. With no
// runs at all it would return the starting 1e30.
template <typename F> double bestOf(int runs, Totals &result, F read)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = read();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : fullOrSmoke(100000, 1000);
    // The three ways are not interleaved: each does all its readings before the next starts.
    // Taking the best of five keeps a slow first reading, with cold caches, out of the result; a
    // smoke run has just that one reading.
    const int runs = fullOrSmoke(5, 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    const QString connectionString = createSqliteDatabase(file);
    fillCatalogue(file, articles);
    out << "Каталог: " << articles << " товаров в одной категории; лучшее из " << runs << " чтений списка товаров.\n";

    // The data layer, as the goods list window reads.
    auto connection = DbConnection::open(connectionString);
    // The connection stays open to the end, because the Qt reading further down uses it too.
    DbCommand command(connection);
    Totals layer;
    const double layerMs = bestOf(runs, layer, [&] { return readThroughDataLayer(command); });

    // The sqlite3 C API on a connection of its own, running the statement as the adapter writes it.
    const QByteArray translated = translateSql(GoodsListStatement, Engine::Sqlite).toUtf8();
    sqlite3 *db = nullptr;
    // A separate read-only handle, so this reading shares neither the connection nor its page
    // cache with the data layer.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerUnicodeFunctions(db); // the statement orders by the readers' collation
    Totals capi;
    const double capiMs = bestOf(runs, capi, [&] { return readThroughCApi(db, translated); });
    sqlite3_close(db);

    out << QStringLiteral("  слой данных:          %1 мс\n").arg(layerMs, 8, 'f', 1);
    out << QStringLiteral("  sqlite3 C API:        %1 мс\n").arg(capiMs, 8, 'f', 1);

    // Qt's SQLite driver on the data layer's connection, the statement as the data layer translates it.
    Totals qt;
    const QString qtStatement = connection->translate(GoodsListStatement);
    const double qtMs = bestOf(runs, qt, [&] { return readThroughQtDriver(connection->database(), qtStatement); });
    out << QStringLiteral("  Qt SQLite, QSqlQuery: %1 мс\n").arg(qtMs, 8, 'f', 1);

    // The target is only printed; missing it does not change the exit code.
    out << QStringLiteral("Слой данных / C API:  %1 (цель: не больше 1.30)\n").arg(layerMs / capiMs, 0, 'f', 2);
    out << QStringLiteral("Qt SQLite / C API:    %1\n").arg(qtMs / capiMs, 0, 'f', 2);
    out << QStringLiteral("Слой данных / Qt SQLite: %1\n").arg(layerMs / qtMs, 0, 'f', 2);
    // The C API totals serve as the reference for the other two. The row count is checked against
    // the catalogue as well, since three readings that all found nothing would also be equal.
    const bool same = layer == capi && qt == capi && layer.rows == articles;
    out << (same ? "Все способы прочитали одни и те же строки.\n" : "ОШИБКА: способы прочитали разное!\n");
    if (!same)
        return 1;
    // Printed only once the totals agree; a mismatch has already ended the program with code 1.
    out << QStringLiteral("ratio data layer / sqlite3 C API: %1\n").arg(layerMs / capiMs, 0, 'f', 3);
    return 0;
}
