// The category tree on 20 000 categories under 200 roots: reading the root level and expanding every
// root once, against running the same statements through the data layer and reading their rows.
#include "controls/tree_view_ado.h"
#include "data/db_command.h"
#include "data/db_connection.h"
#include "data/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int kRoots = 200;
constexpr int kChildrenPerRoot = 99; // 200 roots + 19 800 children = 20 000 categories
constexpr int kRuns = 5;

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

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString cs = createSqliteDatabase(dir.filePath(QStringLiteral("tree.db")));
    fill(cs);

    TTreeViewADO tree;
    tree.setConnectionString(cs);
    QList<double> treeTimes, dbTimes;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        tree.LoadRootLevel();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            tree.topLevelItem(i)->setExpanded(true);
        treeTimes << t.nsecsElapsed() / 1e6;

        // The database's own time: the same statements, their rows read field by field.
        DbCommand command(cs);
        DbRecordSet rows;
        t.restart();
        QList<int> roots;
        command.setCommandText(tree.rootQuery());
        command.open(rows);
        for (; !rows.eof(); rows.next()) {
            roots << rows.field(QStringLiteral("ID")).asInteger();
            rows.field(QStringLiteral("NAMED")).asString();
            rows.field(QStringLiteral("Children")).asInteger();
        }
        rows.close();
        for (int root : roots) {
            command.setCommandText(tree.childQuery(root));
            command.open(rows);
            for (; !rows.eof(); rows.next()) {
                rows.field(QStringLiteral("ID")).asInteger();
                rows.field(QStringLiteral("NAMED")).asString();
                rows.field(QStringLiteral("Children")).asInteger();
            }
            rows.close();
        }
        dbTimes << t.nsecsElapsed() / 1e6;
    }
    int nodes = tree.topLevelItemCount();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        nodes += tree.topLevelItem(i)->childCount();
    const double treeMs = median(treeTimes), dbMs = median(dbTimes);
    QTextStream(stdout) << "categories: " << nodes << " (" << kRoots << " roots, each expanded once)\n"
                        << "tree, root level and one expansion each: " << treeMs << " ms\n"
                        << "the same statements through the data layer: " << dbMs << " ms\n"
                        << "ratio tree / database: " << treeMs / dbMs << "\n";
    return 0;
}
