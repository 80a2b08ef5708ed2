// The category tree on 20 000 categories under 200 roots: reading the root level and expanding every
// root once, against running the same statements through the data layer and reading their rows.
// Two reads are measured: the first into an empty tree (each run a new tree widget, made and
// destroyed outside the timing), as every first login makes it, and a read again into the nodes
// the first one made, as each later login does. After one untimed run of everything, each run
// takes each side's fastest of three turns, the sides taking turns at going first; each read's
// ratio is the median of its runs' ratios, and the last line gives the larger of the two. Before
// all of it, the first read of the process into a new tree, first use included, is timed on its own:
// every user's first login makes one. BENCH_SMOKE: 20 roots of 9 children each, one run.
#include "bench_ratio.h"
#include "bench_smoke.h"
#include "controls/image_list.h"
#include "controls/tree_node.h"
#include "controls/tree_view_ado.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int kRoots = fullOrSmoke(200, 20);
const int kChildrenPerRoot = fullOrSmoke(99, 9); // 200 roots + 19 800 children = 20 000 categories

void fill(const QString &cs)
{
    auto connection = sessionConnection(cs);
    DbTransaction transaction(*connection);
    DbCommand command(connection);
    int id = 0;
    for (int r = 0; r < kRoots; ++r) {
        const int root = ++id;
        command.setCommandText(QStringLiteral("INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (?, ?, ?)"));
        command.addParameter(root);
        command.addParameter(root);
        command.addParameter(QStringLiteral("Раздел %1").arg(r, 3, 10, QChar(u'0')));
        command.execute();
        for (int c = 0; c < kChildrenPerRoot; ++c) {
            command.setCommandText(QStringLiteral("INSERT INTO [Категории товаров] (ID, PID, NAMED) VALUES (?, ?, ?)"));
            command.addParameter(++id);
            command.addParameter(root);
            command.addParameter(QStringLiteral("Подраздел %1.%2").arg(r).arg(c));
            command.execute();
        }
    }
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString cs = createSqliteDatabase(dir.filePath(QStringLiteral("tree.db")));
    fill(cs);
    // 21 runs unless told otherwise (a profiler wants one).
    const int kRuns = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : fullOrSmoke(21, 1);

    // The connection stays open between the runs, as it does in the program between logins.
    const auto connection = sessionConnection(cs);
    // The tree with node images, as the main window's pane has them.
    const ImageList images(
        {{QString(), QStringLiteral("▸"), Qt::darkYellow}, {QString(), QStringLiteral("▾"), Qt::darkYellow}});
    const auto newTree = [&images, &cs] {
        auto tree = std::make_unique<TTreeViewADO>();
        tree->setImages(&images);
        tree->setConnectionString(cs);
        return tree;
    };
    // The statements are the tree's own; any tree builds the same ones.
    const auto statements = newTree();

    const auto timeTree = [](TTreeViewADO &tree) {
        QElapsedTimer t;
        t.start();
        tree.LoadRootLevel();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            tree.topLevelItem(i)->setExpanded(true);
        return t.nsecsElapsed() / 1e6;
    };
    // The database's own time: the same statements, their rows read field by field, each field
    // found by name once per statement as the tree finds it.
    const auto timeDatabase = [&tree = *statements, &cs] {
        DbCommand command(cs);
        DbRecordSet rows;
        QElapsedTimer t;
        t.start();
        QList<int> roots;
        command.setCommandText(tree.rootQuery());
        command.open(rows);
        const int id = rows.fieldPosition(QStringLiteral("ID"));
        const int name = rows.fieldPosition(QStringLiteral("NAMED"));
        const int children = rows.fieldPosition(QStringLiteral("Children"));
        for (; !rows.eof(); rows.next()) {
            roots << rows.field(id).asInteger();
            rows.field(name).asString();
            rows.field(children).asInteger();
        }
        rows.close();
        for (int root : roots) {
            command.setCommandText(tree.childQuery(root));
            command.open(rows);
            if (rows.eof())
                continue;
            const int childId = rows.fieldPosition(QStringLiteral("ID"));
            const int childName = rows.fieldPosition(QStringLiteral("NAMED"));
            const int grandchildren = rows.fieldPosition(QStringLiteral("Children"));
            for (; !rows.eof(); rows.next()) {
                rows.field(childId).asInteger();
                rows.field(childName).asString();
                rows.field(grandchildren).asInteger();
            }
            rows.close();
        }
        return t.nsecsElapsed() / 1e6;
    };

    // Each side's fastest of three turns, the sides taking turns at going first: a turn held up
    // by other work on the machine does not decide a run.
    constexpr int kTurns = 3;
    struct Read
    {
        QList<double> tree, database;
        RunRatios ratio;
        void add(bool databaseFirst, const std::function<double(int)> &timeTreeSide,
                 const std::function<double()> &timeDb)
        {
            double treeTime = 0, dbTime = 0;
            for (int turn = 0; turn < kTurns; ++turn) {
                double t, d;
                if ((turn % 2 == 0) == databaseFirst) {
                    d = timeDb();
                    t = timeTreeSide(turn);
                } else {
                    t = timeTreeSide(turn);
                    d = timeDb();
                }
                treeTime = turn == 0 ? t : std::min(treeTime, t);
                dbTime = turn == 0 ? d : std::min(dbTime, d);
            }
            tree << treeTime;
            database << dbTime;
            ratio.add(treeTime, dbTime);
        }
    };
    // The first read of the process, before the database side ever runs: the statements' first
    // preparation and every cache filled on the way are in it.
    const double firstOfProcess = timeTree(*newTree());

    Read first, again, warmUp;
    int nodes = 0;
    for (int run = -1; run < kRuns; ++run) {
        // A new tree for each turn of the first read, made outside the timing; the read again
        // goes into the nodes each of them made.
        std::vector<std::unique_ptr<TTreeViewADO>> trees;
        for (int turn = 0; turn < kTurns; ++turn)
            trees.push_back(newTree());
        const auto timeTurn = [&trees, &timeTree](int turn) { return timeTree(*trees[turn]); };
        const bool databaseFirst = run % 2 != 0;
        (run < 0 ? warmUp : first).add(databaseFirst, timeTurn, timeDatabase);
        (run < 0 ? warmUp : again).add(!databaseFirst, timeTurn, timeDatabase);
        const auto &tree = trees.front();
        nodes = tree->topLevelItemCount();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            nodes += tree->topLevelItem(i)->childCount();
    }
    const auto line = [](const Read &read) {
        return QStringLiteral("tree %1 ms, the same statements %2 ms, ratio %3")
            .arg(RunRatios::median(read.tree), 0, 'f', 1)
            .arg(RunRatios::median(read.database), 0, 'f', 1)
            .arg(read.ratio.text());
    };
    const Read &larger = RunRatios::median(first.ratio.values) >= RunRatios::median(again.ratio.values) ? first : again;
    QTextStream(stdout) << "categories: " << nodes << " (" << kRoots << " roots, each expanded once), " << kRuns
                        << " runs of each read after a warm-up, each the fastest of three turns of each side\n"
                        << "first read of the process into a new tree, first use included (one read): tree "
                        << QString::number(firstOfProcess, 'f', 1) << " ms, ratio to the statements' median "
                        << QString::number(firstOfProcess / RunRatios::median(first.database), 'f', 3) << "\n"
                        << "first read into an empty tree: " << line(first) << "\n"
                        << "read again into the nodes there: " << line(again) << "\n"
                        << "ratio tree / database: " << larger.ratio.text() << "\n";
    return nodes == kRoots * (1 + kChildrenPerRoot) ? 0 : 1;
}
