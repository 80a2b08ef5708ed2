// The search over all goods on catalogues of 10 000, 100 000 and 1 000 000 articles, each in a
// SQLite file of its own made with the program's schema: a selective text (up to a hundred
// matches, a part number typed with blanks) and a broad one (a word of many names), through the
// data layer as the search window runs them and reading every row found; against the sqlite3
// shell's full scan with LIKE '%...%' of the columns the search reads (the name for the text, the
// normalised numbers for the text normalised) on the same file. Both count what they find, and a
// reference that finds other rows than the program ends the run with an error. Also the program's
// own LIKE over every name against the shell's, and what keeping the normalised numbers and their
// index current adds to an insert of an article.
// With TARVIN_BENCH_PG set to a PostgreSQL connection string, the same on PostgreSQL, each size in a
// database of its own made there (and dropped again), against the server's own full scan with
// ILIKE '%...%' of the same columns (index scans off) for the same texts.
// Run by hand: build/bench_search [largest size]; BENCH_SMOKE: 2 000 articles, one run of each.

#include "bench_smoke.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "data/stock/goods_search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Each time is the best of this many runs.
const int Runs = fullOrSmoke(3, 1);

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A nine-digit number of its own for each article, written the way suppliers print them.
QString partNumber(int i)
{
    const quint64 h = (quint64(i) * 2654435761ULL) % 1000000000ULL;
    return QStringLiteral("%1 %2-%3.%4")
        .arg(h / 100000000)
        .arg(h / 100000 % 1000, 3, 10, QChar('0'))
        .arg(h / 100 % 1000, 3, 10, QChar('0'))
        .arg(h % 100, 2, 10, QChar('0'));
}

const char *const Names[] = {"Фильтр масляный",   "Фильтр воздушный",     "Свеча зажигания", "Ремень ГРМ",
                             "Колодки тормозные", "Амортизатор передний", "Рычаг подвески",  "Насос водяной",
                             "Термостат",         "Датчик кислорода"};

// Inserts articles first..last through the C API in one transaction into table.
void insertArticles(sqlite3 *db, const char *table, int first, int last)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *goods = nullptr;
    const QByteArray sql = QByteArray("INSERT INTO \"") + table +
                           "\" (named, id_producer, n1, n2, n3, price, \"in\", \"out\", remainder) "
                           "VALUES (?,?,?,?,?,?,?,?,?)";
    sqlite3_prepare_v2(db, sql.constData(), -1, &goods, nullptr);
    for (int i = first; i <= last; ++i) {
        const QByteArray name = (QString::fromUtf8(Names[i % 10]) + u' ' + QString::number(i)).toUtf8();
        const QByteArray n1 = partNumber(i).toUtf8();
        const QByteArray n2 = QStringLiteral("W %1/%2").arg(i % 977).arg(i % 89).toUtf8();
        const QByteArray n3 = QStringLiteral("OC-%1").arg(i % 4999).toUtf8();
        sqlite3_bind_text(goods, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(goods, 2, i % 50 + 1);
        sqlite3_bind_text(goods, 3, n1.constData(), int(n1.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 4, n2.constData(), int(n2.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 5, n3.constData(), int(n3.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(goods, 6, 100.0 + i % 5000);
        sqlite3_bind_int(goods, 7, 10);
        sqlite3_bind_int(goods, 8, i % 10);
        sqlite3_bind_int(goods, 9, 10 - i % 10);
        sqlite3_step(goods);
        sqlite3_reset(goods);
    }
    sqlite3_finalize(goods);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Rows found and milliseconds, the best of three: the search as the window runs it.
std::pair<int, double> searchThroughDataLayer(const QString &cs, const QString &text)
{
    // The window's connection is open before it searches.
    const auto open = sessionConnection(cs);
    double best = 1e18;
    int found = 0;
    for (int run = 0; run < Runs; ++run) {
        DbCommand command(cs);
        DbRecordSet rows;
        QElapsedTimer t;
        t.start();
        PrepareGoodsSearch(command, text, 0, QStringLiteral(" ORDER BY 1 ASC"));
        command.open(rows);
        int n = 0;
        qint64 length = 0;
        for (; !rows.eof(); rows.next(), ++n) {
            length += rows.field(0).asString().size() + rows.field(1).asString().size();
            length += rows.field(2).asMoney().units() + rows.field(3).asInteger();
            length += rows.field(4).asString().size() + rows.field(5).asString().size();
            length += rows.field(6).asString().size() + rows.field(7).asInteger();
        }
        rows.close();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        found = n + int(length & 0);
    }
    return {found, best};
}

// Rows counted and milliseconds, the best of the runs.
std::pair<qint64, double> likeScanThroughDataLayer(const QString &cs, const QString &text)
{
    const auto open = sessionConnection(cs);
    double best = 1e18;
    qint64 found = -1;
    for (int run = 0; run < Runs; ++run) {
        DbCommand command(cs);
        DbRecordSet rows;
        QElapsedTimer t;
        t.start();
        command.setCommandText(QStringLiteral("SELECT count(*) FROM Товар WHERE Товар.Named LIKE ?"));
        command.addParameter(QStringLiteral("%") + text + QStringLiteral("%"));
        command.open(rows);
        found = rows.field(0).asInteger();
        rows.close();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return {found, best};
}

// What each query's count(*) found and the shell's own time for it ("Run Time: real"), the best of
// the runs: one shell runs the setup untimed, then each query the runs' number of times.
QList<std::pair<qint64, double>> shellCounts(const QString &file, const QString &setup, const QStringList &queries)
{
    QString script = setup + QStringLiteral("\n.timer on\n");
    for (const QString &query : queries)
        for (int run = 0; run < Runs; ++run)
            script += query + u'\n';
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString said = QString::fromUtf8(shell.readAllStandardOutput());
    QList<std::pair<qint64, double>> results(queries.size(), {-1, 1e18});
    const QRegularExpression timeLine(QStringLiteral("^Run Time: real ([0-9.]+)"));
    qint64 found = -1;
    int timed = 0;
    for (const QString &line : said.split(u'\n')) {
        if (const QRegularExpressionMatch m = timeLine.match(line); m.hasMatch()) {
            auto &[rows, ms] = results[std::min<qsizetype>(timed++ / Runs, queries.size() - 1)];
            rows = found;
            ms = std::min(ms, m.captured(1).toDouble() * 1000);
        } else if (bool number = false; line.trimmed().toLongLong(&number), number) {
            found = line.trimmed().toLongLong();
        }
    }
    if (timed != queries.size() * Runs) {
        out() << "sqlite3: " << said << QString::fromUtf8(shell.readAllStandardError()) << "\n";
        for (auto &result : results)
            result = {-1, -1};
    }
    return results;
}

// A text between single quotes in SQL.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The condition of a reference scan: the columns the program's search reads, each with LIKE (or the
// server's ILIKE) '%...%': the name for the text, the normalised numbers for the text normalised as
// the search normalises it (when anything is left of it).
QString scanCondition(const QString &text, const QString &like)
{
    QString where = QStringLiteral("named ") + like + u' ' + quoted(u'%' + text + u'%');
    const QString number = NormalisedPartNumber(text);
    if (!number.isEmpty())
        where += QStringLiteral(" OR numbers ") + like + u' ' + quoted(u'%' + number + u'%');
    return where;
}

// The shell scans a copy of the two columns in a table of its own: the normalised numbers are a
// virtual column, and working them out on every row would be the reference's cost, not the scan's.
const char *const ShellSetup = "PRAGMA temp_store = MEMORY;\n"
                               "CREATE TEMP TABLE \"поиск\" AS SELECT named, numbers FROM \"товар\";";

QString shellLike(const QString &text)
{
    return QStringLiteral("SELECT count(*) FROM \"поиск\" WHERE ") + scanCondition(text, QStringLiteral("LIKE")) + u';';
}

// The program's time against the shell's, which counts whole milliseconds only.
QString ratioText(double programMs, double shellMs)
{
    return shellMs > 0 ? QString::number(programMs / shellMs, 'f', 3)
                       : QStringLiteral("none (the shell's timer shows 0 ms)");
}

// Whether the reference found what the program found; says so loudly when not.
bool sameFound(const char *what, qint64 program, qint64 reference)
{
    if (program == reference)
        return true;
    out() << "ERROR: " << what << ": the program found " << program << " rows, the reference " << reference << "\n";
    out().flush();
    return false;
}

// Microseconds per article inserted into the table, the best of three batches.
double insertMicroseconds(sqlite3 *db, const char *table, int from, int count)
{
    double best = 1e18;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        insertArticles(db, table, from + run * count, from + run * count + count - 1);
        best = std::min(best, t.nsecsElapsed() / 1e3 / count);
    }
    return best;
}

// The same articles as insertArticles, made by the server itself.
const char *const PostgresFill =
    "INSERT INTO \"товар\" (named, id_producer, n1, n2, n3, price, \"in\", \"out\", remainder) "
    "SELECT (ARRAY['Фильтр масляный', 'Фильтр воздушный', 'Свеча зажигания', 'Ремень ГРМ', 'Колодки тормозные', "
    "'Амортизатор передний', 'Рычаг подвески', 'Насос водяной', 'Термостат', 'Датчик кислорода'])[i % 10 + 1] "
    "|| ' ' || i, i % 50 + 1, (h / 100000000)::text || ' ' || lpad((h / 100000 % 1000)::text, 3, '0') || '-' "
    "|| lpad((h / 100 % 1000)::text, 3, '0') || '.' || lpad((h % 100)::text, 2, '0'), "
    "'W ' || (i % 977) || '/' || (i % 89), 'OC-' || (i % 4999), 100 + i % 5000, 10, i % 10, 10 - i % 10 "
    "FROM (SELECT i, (i::bigint * 2654435761) % 1000000000 AS h FROM generate_series(1, %1) AS i) AS g";

// What the server's count(*) found and milliseconds, the best of the runs.
std::pair<qint64, double> serverScan(DbConnection &connection, const QString &text)
{
    QSqlQuery q(connection.database());
    q.exec(QStringLiteral("SET enable_bitmapscan = off"));
    q.exec(QStringLiteral("SET enable_indexscan = off"));
    double best = 1e18;
    qint64 found = -1;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        q.exec(QStringLiteral("SELECT count(*) FROM \"товар\" WHERE ") + scanCondition(text, QStringLiteral("ILIKE")));
        q.next();
        found = q.value(0).toLongLong();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    q.exec(QStringLiteral("RESET enable_bitmapscan"));
    q.exec(QStringLiteral("RESET enable_indexscan"));
    return {found, best};
}

// The catalogue sizes of a run, up to the largest.
QList<int> sizesUpTo(int largest)
{
    QList<int> sizes;
    for (int size : smokeRun() ? QList<int>{2000} : QList<int>{10000, 100000, 1000000})
        if (size <= largest)
            sizes << size;
    return sizes;
}

bool benchPostgres(const QString &server, int largest)
{
    bool same = true;
    for (int size : sizesUpTo(largest)) {
        const QString name = QStringLiteral("tarvin_bench_search_%1").arg(size);
        const QString cs = withDatabase(server, name);
        createPostgresDatabase(cs, true);
        {
            auto connection = DbConnection::open(cs);
            QSqlQuery fill(connection->database());
            QElapsedTimer t;
            t.start();
            fill.exec(QString::fromUtf8(PostgresFill).arg(size));
            fill.exec(QStringLiteral("ANALYZE \"товар\""));
            const double fillSeconds = t.elapsed() / 1000.0;
            const QString selectiveNumber = NormalisedPartNumber(partNumber(size / 3)).right(6);
            const QString selective = selectiveNumber.left(3) + u' ' + selectiveNumber.mid(3);
            const QString broad = QStringLiteral("масляный");
            const auto [selectiveRows, selectiveMs] = searchThroughDataLayer(cs, selective);
            const auto [broadRows, broadMs] = searchThroughDataLayer(cs, broad);
            const auto [scanSelectiveRows, scanSelectiveMs] = serverScan(*connection, selective);
            const auto [scanBroadRows, scanBroadMs] = serverScan(*connection, broad);
            out() << "PostgreSQL, articles: " << size << " (filled in " << QString::number(fillSeconds, 'f', 1)
                  << " s)\n";
            out() << "  selective \"" << selective << "\": data layer " << selectiveRows << " rows "
                  << QString::number(selectiveMs, 'f', 2) << " ms, server's ILIKE scan " << scanSelectiveRows
                  << " rows " << QString::number(scanSelectiveMs, 'f', 2) << " ms, ratio "
                  << QString::number(selectiveMs / scanSelectiveMs, 'f', 3) << "\n";
            out() << "  broad \"" << broad << "\": data layer " << broadRows << " rows "
                  << QString::number(broadMs, 'f', 2) << " ms, server's ILIKE scan " << scanBroadRows << " rows "
                  << QString::number(scanBroadMs, 'f', 2) << " ms, ratio "
                  << QString::number(broadMs / scanBroadMs, 'f', 3) << "\n";
            out().flush();
            same = sameFound("PostgreSQL, selective", selectiveRows, scanSelectiveRows) && same;
            same = sameFound("PostgreSQL, broad", broadRows, scanBroadRows) && same;
        }
        auto maintenance = DbConnection::open(withDatabase(server, QStringLiteral("postgres")));
        QSqlQuery(maintenance->database()).exec(QStringLiteral("DROP DATABASE \"") + name + QStringLiteral("\""));
    }
    return same;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    QString lastRatio;
    int lastSize = 0;
    bool same = true;
    for (int size : sizesUpTo(largest)) {
        const QString file = dir.filePath(QStringLiteral("search-%1.db").arg(size));
        const QString cs = createSqliteDatabase(file);
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        QElapsedTimer fill;
        fill.start();
        insertArticles(db, "товар", 1, size);
        const double fillSeconds = fill.elapsed() / 1000.0;

        // The selective text is an article's number typed with other blanks: its last six digits.
        const QString selectiveNumber = NormalisedPartNumber(partNumber(size / 3)).right(6);
        const QString selective = selectiveNumber.left(3) + u' ' + selectiveNumber.mid(3);
        const QString broad = QStringLiteral("масляный");
        const auto [selectiveRows, selectiveMs] = searchThroughDataLayer(cs, selective);
        const auto [broadRows, broadMs] = searchThroughDataLayer(cs, broad);
        const auto shell = shellCounts(
            file, QString::fromUtf8(ShellSetup),
            {shellLike(selective), shellLike(broad),
             QStringLiteral("SELECT count(*) FROM \"товар\" WHERE named LIKE ") + quoted(u'%' + broad + u'%') + u';'});
        const auto [shellSelectiveRows, shellSelectiveMs] = shell[0];
        const auto [shellBroadRows, shellBroadMs] = shell[1];
        const auto [shellNameLikeRows, shellNameLikeMs] = shell[2];
        const auto [likeRows, likeMs] = likeScanThroughDataLayer(cs, broad);

        // The same articles into a table of the same columns without the search's column and index.
        sqlite3_exec(db,
                     "CREATE TABLE \"товар_без_поиска\" (id INTEGER PRIMARY KEY AUTOINCREMENT, named TEXT, "
                     "id_producer INTEGER, n1 TEXT, n2 TEXT, n3 TEXT, price REAL, \"in\" INTEGER, \"out\" INTEGER, "
                     "remainder INTEGER)",
                     nullptr, nullptr, nullptr);
        const int batch = fullOrSmoke(2000, 100);
        const double plainUs = insertMicroseconds(db, "товар_без_поиска", size + 1, batch);
        const double searchedUs = insertMicroseconds(db, "товар", size + 1, batch);
        sqlite3_close(db);

        out() << "articles: " << size << " (filled in " << QString::number(fillSeconds, 'f', 1) << " s)\n";
        out() << "  selective \"" << selective << "\": data layer " << selectiveRows << " rows "
              << QString::number(selectiveMs, 'f', 2) << " ms, sqlite3 shell LIKE scan " << shellSelectiveRows
              << " rows " << QString::number(shellSelectiveMs, 'f', 2) << " ms, ratio "
              << ratioText(selectiveMs, shellSelectiveMs) << "\n";
        out() << "  broad \"" << broad << "\": data layer " << broadRows << " rows " << QString::number(broadMs, 'f', 2)
              << " ms, sqlite3 shell LIKE scan " << shellBroadRows << " rows " << QString::number(shellBroadMs, 'f', 2)
              << " ms, ratio " << ratioText(broadMs, shellBroadMs) << "\n";
        out() << "  program's LIKE over every name " << likeRows << " rows " << QString::number(likeMs, 'f', 2)
              << " ms, shell's " << shellNameLikeRows << " rows " << QString::number(shellNameLikeMs, 'f', 2)
              << " ms, ratio " << ratioText(likeMs, shellNameLikeMs) << "\n";
        out() << "  insert of an article: " << QString::number(searchedUs, 'f', 2) << " us with the search's "
              << "numbers and index, " << QString::number(plainUs, 'f', 2) << " us without, adds "
              << QString::number(searchedUs - plainUs, 'f', 2) << " us\n";
        out().flush();
        same = sameFound("selective", selectiveRows, shellSelectiveRows) && same;
        same = sameFound("broad", broadRows, shellBroadRows) && same;
        same = sameFound("LIKE over every name", likeRows, shellNameLikeRows) && same;
        lastRatio = ratioText(selectiveMs, shellSelectiveMs);
        lastSize = size;
    }
    const QString server = qEnvironmentVariable("TARVIN_BENCH_PG");
    if (!server.isEmpty())
        same = benchPostgres(server, largest) && same;
    if (!same) {
        out() << "ERROR: a reference found other rows than the program: its ratio would mean nothing\n";
        return 1;
    }
    out() << "ratio selective search / shell scan at " << lastSize << ": " << lastRatio << "\n";
    return 0;
}
