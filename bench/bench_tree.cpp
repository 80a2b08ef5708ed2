// The category tree on 20 000 categories under 200 roots: reading the root level and expanding every
// root once, against running the same statements through the data layer and reading their rows.
// After one untimed run of each, the runs alternate which of the two goes first; the ratio is the
// median of the runs' ratios. The first read into an empty tree is shown on a line of its own.
#include "bench_ratio.h"
#include "controls/image_list.h"
#include "controls/tree_view_ado.h"
#include "data/db_command.h"
#include "data/db_connection.h"
#include "data/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kRoots = 200;
constexpr int kChildrenPerRoot = 99; // 200 roots + 19 800 children = 20 000 categories
constexpr int kRuns = 21;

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

    // The tree with node images, as the main window's pane has them.
    const ImageList images({{QString(), QStringLiteral("▸"), Qt::darkYellow}, {QString(), QStringLiteral("▾"), Qt::darkYellow}});
    TTreeViewADO tree;
    tree.setImages(&images);
    tree.setConnectionString(cs);

    const auto timeTree = [&tree] {
        QElapsedTimer t;
        t.start();
        tree.LoadRootLevel();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            tree.topLevelItem(i)->setExpanded(true);
        return t.nsecsElapsed() / 1e6;
    };
    // The database's own time: the same statements, their rows read field by field, each field
    // found by name once per statement as the tree finds it.
    const auto timeDatabase = [&tree, &cs] {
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

    // The first read makes every node; the timed ones read into the nodes already there.
    const double firstDatabase = timeDatabase();
    const double firstTree = timeTree();
    QList<double> treeTimes, dbTimes;
    RunRatios ratio;
    for (int run = 0; run < kRuns; ++run) {
        double treeTime, dbTime;
        if (run % 2 == 0) {
            treeTime = timeTree();
            dbTime = timeDatabase();
        } else {
            dbTime = timeDatabase();
            treeTime = timeTree();
        }
        treeTimes << treeTime;
        dbTimes << dbTime;
        ratio.add(treeTime, dbTime);
    }
    int nodes = tree.topLevelItemCount();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        nodes += tree.topLevelItem(i)->childCount();
    QTextStream(stdout) << "categories: " << nodes << " (" << kRoots << " roots, each expanded once), " << kRuns
                        << " runs after a warm-up, each other one with the database first\n"
                        << "first read into an empty tree: " << firstTree << " ms (the statements alone: "
                        << firstDatabase << " ms, one run each)\n"
                        << "tree, root level and one expansion each: " << RunRatios::median(treeTimes) << " ms\n"
                        << "the same statements through the data layer: " << RunRatios::median(dbTimes) << " ms\n"
                        << "ratio tree / database: " << ratio.text() << "\n";
    return nodes == 20000 ? 0 : 1;
}
