// The income dialog opening on a catalogue of 100 000 articles (created, its lists filled, shown and
// painted once), against reading the same rows of its goods list through the data layer. The
// dialog should stay within a small multiple of the read. The first dialog of the process, first
// use included, is opened and timed on its own before the runs: every user's first opening is one.
// BENCH_SMOKE: 2 000 articles, one run.
#include "bench_smoke.h"
#include "controls/data_module.h"
#include "controls/list_box_ado.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "movements/income_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

const int kArticles = qEnvironmentVariableIntValue("BENCH_ARTICLES") > 0
                          ? qEnvironmentVariableIntValue("BENCH_ARTICLES")
                          : fullOrSmoke(100000, 2000);
const int kRuns = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS")
                                                                 : fullOrSmoke(7, 1);

void createCatalogue(const QString &cs)
{
    DbCommand c(cs);
    DbTransaction t(c.connection());
    for (int i = 1; i <= 40; ++i) {
        c.setCommandText(QStringLiteral("INSERT INTO [Поставщики] (NAMED) VALUES (?)"));
        c.addParameter(QStringLiteral("Поставщик %1").arg(i));
        c.execute();
    }
    for (int i = 1; i <= kArticles; ++i) {
        c.setCommandText(QStringLiteral("INSERT INTO Товар (Named, id_producer, N1, Price) VALUES (?, 1, ?, 150)"));
        // Names in no particular order, so the statement sorts for real.
        c.addParameter(QStringLiteral("Фильтр масляный двигателя %1").arg((i * 7919) % kArticles));
        c.addParameter(QStringLiteral("W%1/80").arg(i));
        c.execute();
    }
    t.commit();
}

// The data layer's part: the goods list's statement run and both values of every row read.
int readGoods(DbCommand &c, DbRecordSet &rows)
{
    c.setCommandText(QStringLiteral("SELECT ID, NAMED FROM [Товар] ORDER BY NAMED;"));
    c.open(rows);
    int n = 0;
    for (; !rows.eof(); rows.next(), ++n) {
        rows.field(QStringLiteral("ID")).asInteger();
        rows.field(QStringLiteral("NAMED")).asString();
    }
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
    DbCommand command(cs);
    DbRecordSet rows;

    // Made, filled, shown and painted once, as the user sees it; the time of that.
    const auto open = [](std::unique_ptr<TFormIncome> &dialog) {
        QElapsedTimer t;
        t.start();
        dialog = std::make_unique<TFormIncome>();
        dialog->LoadIncome(0);
        dialog->show();
        dialog->grab(); // the first painting
        const double ms = t.nsecsElapsed() / 1e6;
        if (dialog->lbGoods->count() != kArticles)
            qFatal("expected %d articles, listed %d", kArticles, dialog->lbGoods->count());
        return ms;
    };
    // The first dialog before anything else reads the goods: its statement's first preparation,
    // the first layout of its lists and every cache filled on the way are in it.
    std::unique_ptr<TFormIncome> dialog;
    const double firstOpening = open(dialog);
    dialog.reset();

    QList<double> read, opening, search, closing;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const int n = readGoods(command, rows);
        read << t.nsecsElapsed() / 1e6;
        if (n != kArticles)
            qFatal("expected %d articles, read %d", kArticles, n);

        opening << open(dialog);

        // A search that finds nothing looks at every name: the slowest key press.
        t.start();
        dialog->findGoods(QStringLiteral("нет такого"));
        search << t.nsecsElapsed() / 1e6;

        t.restart();
        dialog.reset();
        closing << t.nsecsElapsed() / 1e6;
    }
    const double r = median(read);
    const double o = median(opening);
    QTextStream out(stdout);
    out << "income dialog, " << kArticles << " articles, median of " << kRuns << " runs\n";
    out << "  goods statement, rows read: " << QString::number(r, 'f', 1) << " ms\n";
    out << "  income dialog opened:       " << QString::number(o, 'f', 1) << " ms\n";
    out << "  first dialog opened, first use included (one opening): " << QString::number(firstOpening, 'f', 1)
        << " ms (ratio " << QString::number(firstOpening / r, 'f', 2) << ")\n";
    out << "  search through every name:  " << QString::number(median(search), 'f', 1) << " ms (ratio "
        << QString::number(median(search) / r, 'f', 2) << ")\n";
    out << "  dialog closed:              " << QString::number(median(closing), 'f', 1) << " ms (ratio "
        << QString::number(median(closing) / r, 'f', 2) << ")\n";
    out << "ratio dialog / statement: " << QString::number(o / r, 'f', 2) << "\n";
    SessionState = SessionStateData(); // the connection closes while the application still runs
    return 0;
}
