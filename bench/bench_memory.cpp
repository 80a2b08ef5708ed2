// The program's memory with a catalogue of 100 000 articles and its biggest category (40 000)
// open in the goods list, against the memory of the same process right after start.
//
//   build/bench_memory [articles] [biggest category]
//   build/bench_memory --fill-here ...   fills the database in this process instead of a child
//
// The database is filled by a child process, so this one holds nothing of the fill, as a user's
// program that logs in to a filled database; the session starts on a cold connection as after a
// real login. Nothing hands freed heap back to the system (the program never calls malloc_trim):
// the sizes are what the user's process holds. The peak is reset (/proc/self/clear_refs) before
// the list is opened. Then the list is read again a few times, as after a change of the goods or a
// click on a column: a relisting's peak should stay close to the size the program settles at.
// BENCH_SMOKE: 2 000 articles, 800 in the category, one relisting.
#include "bench_smoke.h"
#include "catalogue/category_tree_editing.h"
#include "catalogue/goods_list.h"
#include "controls/report_list.h"
#include "controls/tree_node.h"
#include "controls/tree_view_ado.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/demo_catalogue_tables.h"
#include "data/schema/schema.h"
#include "data/stock/money.h"
#include "shell/main_window.h"
#include "shell/startup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

const int kRelistings = fullOrSmoke(std::max(7, qEnvironmentVariableIntValue("BENCH_RUNS")), 1);

// The median of the values, with their least and greatest.
QString medianOf(QList<double> v, int decimals)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 (min %2, max %3)")
        .arg(QString::number(v.at(v.size() / 2), 'f', decimals), QString::number(v.first(), 'f', decimals),
             QString::number(v.last(), 'f', decimals));
}

// ---- memory of this process, in kB ----

struct Memory
{
    qint64 rss = 0;  // VmRSS
    qint64 hwm = 0;  // VmHWM: the peak of VmRSS (since start or the last reset)
    qint64 anon = 0; // RssAnon: heap and other private memory, without mapped files
    qint64 heap = 0; // the allocator's blocks in use, whatever it keeps from the system
};

Memory readMemory()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        auto value = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong(); };
        if (line.startsWith("VmRSS:"))
            m.rss = value();
        else if (line.startsWith("VmHWM:"))
            m.hwm = value();
        else if (line.startsWith("RssAnon:"))
            m.anon = value();
    }
    const struct mallinfo2 info = mallinfo2();
    m.heap = qint64((info.uordblks + info.hblkhd) / 1024);
    return m;
}

// Starts a new peak at the current VmRSS (Linux 4.0 and later); false when the kernel refuses.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QString mb(qint64 kb)
{
    return QString::number(kb / 1024.0, 'f', 1).rightJustified(7) + QStringLiteral(" MB");
}

// ---- the catalogue ----

QString partNumber(QRandomGenerator &random, const QString &pattern)
{
    QString number;
    for (QChar c : pattern) {
        if (c == u'#')
            number += QChar(u'0' + random.bounded(10));
        else if (c == u'@')
            number += QChar(u'A' + random.bounded(26));
        else
            number += c;
    }
    return number;
}

template <typename T> const T &pick(QRandomGenerator &random, const QList<T> &list)
{
    return list.at(random.bounded(int(list.size())));
}

struct SubCategoryRef
{
    int id = 0;
    const DemoTables::SubCategory *sub = nullptr;
};

// The sub-category that gets the big share: the one with the most kinds of article.
int biggestIndex(const QList<SubCategoryRef> &subs)
{
    int best = 0;
    for (int i = 1; i < subs.size(); ++i)
        if (subs[i].sub->kinds.size() > subs[best].sub->kinds.size())
            best = i;
    return best;
}

struct Filled
{
    int biggestId = 0;
    int biggestParentId = 0;
};

// The demo's producers and category tree, then articles: `biggest` of them in one sub-category,
// the rest spread over the others; every seventh on the price tag list. One transaction.
Filled fillCatalogue(const QString &cs, int articles, int biggest)
{
    std::shared_ptr<DbConnection> connection = DbConnection::open(cs);
    DbCommand c(connection);
    DbTransaction transaction(*connection);
    QRandomGenerator random(19600312);

    QHash<QString, int> producerId;
    for (const DemoTables::Producer &p : DemoTables::producers()) {
        c.setCommandText(QStringLiteral("INSERT INTO [Производители] (Named, Description) VALUES (?, ?)"));
        c.addParameter(p.named);
        c.addParameter(p.description);
        c.execute();
        producerId.insert(p.named, int(c.lastInsertId()));
    }

    QList<SubCategoryRef> subs;
    QHash<int, int> parentOf;
    for (const DemoTables::TopCategory &top : DemoTables::categoryTree()) {
        c.setCommandText(QStringLiteral("INSERT INTO [Категории товаров] (PID, NAMED) VALUES (0, ?)"));
        c.addParameter(top.named);
        c.execute();
        const int topId = int(c.lastInsertId());
        // A top-level category is its own parent.
        c.setCommandText(QStringLiteral("UPDATE [Категории товаров] SET PID = ID WHERE ID = ?"));
        c.addParameter(topId);
        c.execute();
        for (const DemoTables::SubCategory &sub : top.subs) {
            c.setCommandText(QStringLiteral("INSERT INTO [Категории товаров] (PID, NAMED) VALUES (?, ?)"));
            c.addParameter(topId);
            c.addParameter(sub.named);
            c.execute();
            subs.append({int(c.lastInsertId()), &sub});
            parentOf.insert(subs.last().id, topId);
        }
    }
    const int big = biggestIndex(subs);
    const QStringList engines = {QString(),
                                 QStringLiteral(" 1.4"),
                                 QStringLiteral(" 1.6"),
                                 QStringLiteral(" 1.8"),
                                 QStringLiteral(" 2.0"),
                                 QStringLiteral(" 2.0 TDI"),
                                 QStringLiteral(" 2.4"),
                                 QStringLiteral(" 3.0 V6")};
    const QList<DemoTables::Car> &cars = DemoTables::cars();

    for (int i = 0; i < articles; ++i) {
        int s = big;
        if (i >= biggest) {
            s = (i - biggest) % (int(subs.size()) - 1);
            if (s >= big)
                ++s;
        }
        const DemoTables::ArticleKind &kind = pick(random, subs[s].sub->kinds);
        const DemoTables::Car &car = pick(random, cars);
        const QString producer = pick(random, kind.producers);
        const QStringList &producerPatterns = [&]() -> const QStringList & {
            for (const DemoTables::Producer &p : DemoTables::producers())
                if (p.named == producer)
                    return p.numberPatterns;
            return DemoTables::producers().first().numberPatterns;
        }();
        int roubles = kind.priceFrom + random.bounded(kind.priceTo - kind.priceFrom + 1);
        const int step = roubles >= 3000 ? 50 : 10;
        roubles = std::max(step, roubles / step * step);
        const int in = random.bounded(kind.quantityMax * 3 + 1);
        const int out = in ? random.bounded(in + 1) : 0;

        c.setCommandText(
            QStringLiteral("INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        c.addParameter(kind.named + u' ' + car.named + pick(random, engines));
        c.addParameter(producerId.value(producer));
        c.addParameter(partNumber(random, pick(random, car.oemPatterns)));
        c.addParameter(random.bounded(2) ? partNumber(random, pick(random, car.oemPatterns)) : QString());
        c.addParameter(partNumber(random, pick(random, producerPatterns)));
        c.addParameter(QVariant::fromValue(Money::fromWhole(roubles)));
        c.addParameter(in);
        c.addParameter(out);
        c.addParameter(in - out);
        c.execute();
        const int goodsId = int(c.lastInsertId());
        c.setCommandText(QStringLiteral("INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (?, ?)"));
        c.addParameter(goodsId);
        c.addParameter(subs[s].id);
        c.execute();
        if (goodsId % 7 == 0) {
            c.setCommandText(QStringLiteral("INSERT INTO [Список печати ценников] (id_goods) VALUES (?)"));
            c.addParameter(goodsId);
            c.execute();
        }
    }
    transaction.commit();
    return {subs[big].id, parentOf.value(subs[big].id)};
}

// ---- a run without anyone to answer ----

// Nothing here should ask or report anything; if something does, the run stops and says what.
class NoPrompt : public UserPrompt::Backend
{
    [[noreturn]] static void stop(const QString &what) { qFatal("unexpected prompt: %s", qPrintable(what)); }

public:
    void message(const QString &title, const QString &text, UserPrompt::Icon) override
    {
        stop(title + QStringLiteral(": ") + text);
    }
    UserPrompt::Button question(const QString &, const QString &text, UserPrompt::Icon, UserPrompt::Buttons,
                                UserPrompt::Button) override
    {
        stop(text);
    }
    std::optional<QString> inputText(const QString &, const QString &label, const QString &) override { stop(label); }
    QString saveFileName(const QString &caption, const QString &, const QString &, const QString &) override
    {
        stop(caption);
    }
    QString openFileName(const QString &caption, const QString &, const QString &) override { stop(caption); }
    std::optional<QFont> chooseFont(const QFont &) override { stop(QStringLiteral("font")); }
    bool setupPrinter(QPrinter *) override { stop(QStringLiteral("printer")); }
    int runDialog(QDialog *) override { stop(QStringLiteral("dialog")); }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        processPendingEvents();
}

} // namespace

int main(int argc, char **argv)
{
    // The child of --fill-in-child: fills the file and reports the category to open.
    if (argc == 5 && qstrcmp(argv[1], "--fill") == 0) {
        QCoreApplication app(argc, argv);
        const Filled f =
            fillCatalogue(sqliteConnectionString(QString::fromLocal8Bit(argv[2])), atoi(argv[3]), atoi(argv[4]));
        std::printf("%d %d %lld\n", f.biggestId, f.biggestParentId, readMemory().hwm);
        return 0;
    }
    const Memory atEntry = readMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TARVIN_SETTINGS", dir.filePath(QStringLiteral("tarvin.reg")).toUtf8());

    QApplication app(argc, argv);
    prepareApplication();
    NoPrompt noPrompt;
    UserPrompt::setBackend(&noPrompt);
    QStringList args = app.arguments().mid(1);
    args.removeAll(QStringLiteral("--fill-in-child")); // the default now
    const bool fillInChild = args.removeAll(QStringLiteral("--fill-here")) == 0;
    const int articles = args.value(0, QString::number(fullOrSmoke(100000, 2000))).toInt();
    const int biggest = std::min(articles, args.value(1, QString::number(fullOrSmoke(40000, 800))).toInt());
    QTextStream out(stdout);

    const Memory start = readMemory();

    const QString path = dir.filePath(QStringLiteral("memory.sqlite"));
    const QString cs = createSqliteDatabase(path);
    Filled filled;
    qint64 childPeak = 0;
    if (fillInChild) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fill"), path, QString::number(articles), QString::number(biggest)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            qFatal("the fill failed: %s", child.readAllStandardError().constData());
        const QList<QByteArray> answer = child.readAllStandardOutput().trimmed().split(' ');
        filled.biggestId = answer.value(0).toInt();
        filled.biggestParentId = answer.value(1).toInt();
        childPeak = answer.value(2).toLongLong();
    } else {
        filled = fillCatalogue(cs, articles, biggest);
    }
    const Memory afterFill = readMemory();
    // The fill's connection is closed: the file holds everything (the journal is checkpointed).
    const qint64 fileSize = QFileInfo(path).size();
    const qint64 walSize = QFileInfo(path + QStringLiteral("-wal")).size();

    // The windows and a session as the login makes it.
    auto w = createProgramWindows();
    w->main->resize(1000, 700);
    w->main->show();
    settle();
    SessionState.ConnectionString = cs;
    SessionState.CurrentConnection = sessionConnection(cs);
    w->tree->setConnectionString(cs);
    w->tree->TreeView->LoadRootLevel();
    SessionState.IsAdministrator = true;
    w->tree->setAdministratorMode(true);
    w->main->enableCommandsFor(TFMainPro::Mode::Administrator);
    SessionState.MainForm = w->main.get();
    settle();
    // The user opens the category's parent, then the category.
    TreeNode *parent = w->tree->TreeView->FindNodeByID(filled.biggestParentId);
    if (!parent)
        qFatal("no node for category %d", filled.biggestParentId);
    parent->setExpanded(true);
    settle();
    TreeNode *node = w->tree->TreeView->FindNodeByID(filled.biggestId);
    if (!node)
        qFatal("no node for category %d", filled.biggestId);
    w->tree->TreeView->setCurrentItem(node);
    settle();
    const Memory beforeList = readMemory();
    const bool peakReset = resetPeak();

    w->tree->ListOfGoodsExecute();
    settle();
    auto *list = qobject_cast<TFormGoodsList *>(w->main->GoodsListWindow.data());
    if (!list)
        qFatal("no goods list");
    const int rows = list->ListView->rowCount();
    const Memory afterList = readMemory();
    if (const QByteArray shot = qgetenv("BENCH_SHOT"); !shot.isEmpty())
        w->main->grab().save(QString::fromLocal8Bit(shot));

    // The same list read again, as after a change of the goods or a click on a column, several
    // times: each relisting's peak, and the size the program settles at with the new rows.
    QList<double> perRowRuns, peakRuns;
    Memory relisted, settled;
    for (int run = 0; run < kRelistings; ++run) {
        resetPeak();
        list->ListGoodsExecute();
        settle();
        settled = readMemory();
        if (run == 0)
            relisted = settled;
        const qint64 size = std::max<qint64>(1, settled.rss - beforeList.rss);
        perRowRuns << double(size) * 1024 / std::max(rows, 1);
        peakRuns << double(settled.hwm - beforeList.rss) / size;
        if (list->ListView->rowCount() != rows)
            qFatal("listed again %d rows instead of %d", list->ListView->rowCount(), rows);
    }

    auto perRow = [rows](qint64 kb) { return qint64(double(kb) * 1024 / std::max(rows, 1)); };
    out << "memory of the program, " << articles << " articles, goods list of \"" << node->text(0) << "\" (" << rows
        << " rows)" << (fillInChild ? ", database filled by a child process" : "") << "\n";
    out << "                                 VmRSS      VmHWM    RssAnon  heap in use\n";
    auto line = [&out](const QString &what, const Memory &m) {
        out << what.leftJustified(28) << mb(m.rss) << mb(m.hwm) << mb(m.anon) << "  " << mb(m.heap) << "\n";
    };
    line("at entry to main", atEntry);
    line("after start (reference)", start);
    line("after filling the database", afterFill);
    line("windows built, logged in", beforeList);
    line(peakReset ? "goods list open (peak since)" : "goods list open", afterList);
    line(peakReset ? "listed again (peak since)" : "listed again", relisted);
    line(QStringLiteral("listed %1 times (peak since)").arg(kRelistings), settled);
    if (fillInChild)
        out << "  the child's own peak while filling: " << mb(childPeak) << "\n";
    out << "  SQLite file: " << mb(fileSize / 1024) << " (" << fileSize << " bytes), journal left: " << walSize
        << " bytes\n";
    auto growth = [&](const char *what, qint64 kb) {
        out << "  " << QString::fromLatin1(what).leftJustified(36) << mb(kb) << ", "
            << QString::number(perRow(kb)).rightJustified(5) << " bytes per listed row\n";
    };
    growth("list open, growth of VmRSS:", afterList.rss - beforeList.rss);
    growth("list open, growth of heap in use:", afterList.heap - beforeList.heap);
    if (peakReset) {
        growth("list opening, peak (VmHWM) growth:", afterList.hwm - beforeList.rss);
        growth("listed again, peak (VmHWM) growth:", relisted.hwm - beforeList.rss);
    }
    const qint64 runPeak = std::max({afterFill.hwm, afterList.hwm, relisted.hwm, settled.hwm});
    out << "  peak of the run (VmHWM): " << mb(runPeak) << ", " << QString::number(double(runPeak) / start.rss, 'f', 2)
        << " times the reference\n";
    out << "  program with the list / reference: " << QString::number(double(afterList.rss) / start.rss, 'f', 2)
        << " (VmRSS)\n";
    // Over the relistings: the list's part of the program (VmRSS with the list less VmRSS before
    // the list opened) and each relisting's peak against it.
    out << "bytes per listed row: " << medianOf(perRowRuns, 0) << ", " << kRelistings << " relistings\n";
    out << "ratio relisting peak / settled size: " << medianOf(peakRuns, 2) << "\n";
    out.flush();

    if (rows != biggest)
        qFatal("expected %d rows, listed %d", biggest, rows);
    w.reset();
    SessionState = SessionStateData(); // the connection closes while the application still runs
    return 0;
}
