/*
 * Runs two workstation threads against one database and checks that the stock stays right
 * whichever of them gets in first. prepare() commits one article for each round, race() picks a
 * step for each workstation and hands both to runRaces, and the steps find their article by the
 * round number. Afterwards the winners are counted round by round, and inconsistentArticles()
 * compares the counters with the recorded sales. The losers' messages are gathered in Refusals,
 * which both threads write to under its mutex.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/stock/money.h"
#include "data/stock/sale_change.h"
#include "data/stock/stock_ops.h"
#include "scripted_prompt.h"
#include "test_databases.h"
#include "test_env.h"
#include "two_workstations.h"

#include <QHash>
#include <QMutex>
#include <QTest>

// Two workstations on one database doing the same thing to the same article at the same moment,
// round after round: whatever the order the database lets them in, no piece is sold twice and the
// article's out stays the sum of its sales.

namespace {

// Also the number of articles prepare() makes: a round has an article to itself, so its result
// does not depend on the rounds before it.
constexpr int Rounds = 150;
// Shared by all the articles, so every refused sale produces the same text and race() can compare
// the whole list without regard to which round lost.
const QString ArticleName = QStringLiteral("Свеча зажигания");

// The boxes come from both workstations' threads.
class LockedPrompt : public ScriptedPrompt
{
public:
    // The lock is held until the base class has finished, so two boxes raised at once are handled
    // one after the other.
    void message(const QString &title, const QString &text, UserPrompt::Icon icon) override
    {
        QMutexLocker lock(&m_mutex);
        ScriptedPrompt::message(title, text, icon);
    }

private:
    QMutex m_mutex;
};

// Selects both the starting stock in articleFor() and the pair of steps in race(); a new value
// needs a branch in each and a row in race_data(). It goes through the test table as an int.
enum class Race {
    TwoSellTheLastPiece,
    TwoChangeOneSale,
    ChangeAndSaleTakeTheLastPiece,
    OneClearsTheSaleTheOtherRaisesIt,
};

// The counters an article starts a round with. prepare() writes in - out as its remainder.
struct Article
{
    int in = 0;
    int out = 0;
    int sold = 0; // the quantity of its one recorded sale; 0: none
};

Article articleFor(Race race)
{
    // The numbers decide who can win. {1, 0, 0} has one piece for two buyers. {10, 1, 1} has nine
    // left, so raising the sale from 1 to 3 takes two more and fits. {2, 1, 1} has one left, and
    // both the change from 1 to 2 and the new sale need it.
    switch (race) {
    case Race::TwoSellTheLastPiece:
        return {1, 0, 0};
    case Race::TwoChangeOneSale:
    case Race::OneClearsTheSaleTheOtherRaisesIt:
        return {10, 1, 1};
    case Race::ChangeAndSaleTakeTheLastPiece:
        return {2, 1, 1};
    }
    return {};
}

// The rows one round works on. outgoId stays 0 when the article starts without a recorded sale, so
// changeSaleTo() suits just the races whose article has one.
struct Round
{
    int goodsId = 0;
    int outgoId = 0;
};

// How many went wrong, and the first few, for the failure message.
QString firstLines(const QStringList &lines)
{
    return QString::number(lines.size()) + QStringLiteral(" of them, first: ") + lines.mid(0, 3).join(u'\n');
}

// The refusals that the losers' windows show once their transactions are over.
struct Refusals
{
    QMutex mutex;
    QStringList texts;
};

// The returned step keeps references to rounds and refusals, so both must outlive runRaces; race()
// holds them as locals.
RaceStep sell(const QList<Round> &rounds, Refusals &refusals)
{
    return [&rounds, &refusals](Workstation &w, int round) {
        QString refusal;
        // With the last argument given, the reason for a refusal comes back as text. The step
        // stores it for race() to compare, and race() also checks that no box was raised.
        const bool sold =
            SellGoods(w.command, w.rows, rounds[round].goodsId, 1, Money::fromWhole(100), QDate(2024, 3, 1), &refusal);
        if (!sold) {
            QMutexLocker lock(&refusals.mutex);
            refusals.texts << refusal;
        }
        return sold;
    };
}

// quantity is the new total of the sale, not a difference, and 0 clears it. Any result other than
// Written counts as a lost round.
RaceStep changeSaleTo(const QList<Round> &rounds, int quantity)
{
    return [&rounds, quantity](Workstation &w, int round) {
        return ChangeRecordedSale(w.command, w.rows, rounds[round].outgoId, quantity, Money::fromWhole(100),
                                  QDate(2024, 3, 1)) == SaleChange::Written;
    };
}

} // namespace

class TestConcurrentSales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void race_data();
    void race();

private:
    QList<Round> prepare(DbCommand &command, Race race);
    // out - the sum of the article's sales, for every article where it is not 0, and every article
    // whose stock is below zero or whose remainder is not in - out.
    QStringList inconsistentArticles(DbCommand &command);
};

void TestConcurrentSales::race_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("winnersPerRound"); // -1: one or both may win
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        const QByteArray n = engineName(e).toUtf8();
        // The last number is how many of the two must succeed: 1 where they compete for a single
        // piece, 2 where the stock is enough for both changes in either order.
        QTest::addRow("%s: two sell the last piece", n.constData()) << int(e) << int(Race::TwoSellTheLastPiece) << 1;
        QTest::addRow("%s: two change one sale", n.constData()) << int(e) << int(Race::TwoChangeOneSale) << 2;
        QTest::addRow("%s: a change and a sale take the last piece", n.constData())
            << int(e) << int(Race::ChangeAndSaleTakeTheLastPiece) << 1;
        QTest::addRow("%s: one clears the sale, the other raises it", n.constData())
            << int(e) << int(Race::OneClearsTheSaleTheOtherRaisesIt) << -1;
    }
}

void TestConcurrentSales::race()
{
    QFETCH(int, engine);
    QFETCH(int, race);
    QFETCH(int, winnersPerRound);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.sharedConnection());
    // The articles are committed before the threads start, so both workstations see them from the
    // first round on.
    const QList<Round> rounds = prepare(command, Race(race));
    LockedPrompt prompt;
    Refusals refusals;

    RaceStep first;
    RaceStep second;
    switch (Race(race)) {
    case Race::TwoSellTheLastPiece:
        first = sell(rounds, refusals);
        second = sell(rounds, refusals);
        break;
    case Race::TwoChangeOneSale:
        first = changeSaleTo(rounds, 2);
        second = changeSaleTo(rounds, 3);
        break;
    case Race::ChangeAndSaleTakeTheLastPiece:
        first = changeSaleTo(rounds, 2);
        second = sell(rounds, refusals);
        break;
    case Race::OneClearsTheSaleTheOtherRaisesIt:
        first = changeSaleTo(rounds, 0);
        second = changeSaleTo(rounds, 3);
        break;
    }
    const RaceOutcome outcome = runRaces(db.connectionString(), Rounds, first, second);

    QVERIFY2(outcome.errors.isEmpty(), qPrintable(firstLines(outcome.errors)));
    QCOMPARE(outcome.first.size(), Rounds);
    QCOMPARE(outcome.second.size(), Rounds);
    int refused = 0;
    QStringList wrongRounds;
    for (int i = 0; i < Rounds; ++i) {
        // Gives 0, 1 or 2. With one winner, refused grows by 2 - 1 = 1, so 150 such rounds make
        // 150 refusals.
        const int winners = int(outcome.first[i]) + int(outcome.second[i]);
        refused += 2 - winners;
        // A round nobody won is wrong in every race, even where winnersPerRound is -1 and one or
        // two winners are both accepted.
        if (winners == 0 || (winnersPerRound > 0 && winners != winnersPerRound))
            wrongRounds << QStringLiteral("round %1: %2 won").arg(QString::number(i), QString::number(winners));
    }
    QVERIFY2(wrongRounds.isEmpty(), qPrintable(firstLines(wrongRounds)));
    const QStringList inconsistent = inconsistentArticles(command);
    QVERIFY2(inconsistent.isEmpty(), qPrintable(firstLines(inconsistent)));
    if (Race(race) == Race::TwoSellTheLastPiece) {
        // Each loser has the message of any refused sale to tell; no box was shown inside a sale.
        QVERIFY(prompt.texts().isEmpty());
        QCOMPARE(refusals.texts, QStringList(refused, QStringLiteral("Заданного количества товара [") + ArticleName +
                                                          QStringLiteral("] нет в наличаи")));
    }
}

QList<Round> TestConcurrentSales::prepare(DbCommand &command, Race race)
{
    const Article a = articleFor(race);
    QList<Round> rounds;
    // One transaction covers all the rows, and the workstations' connections see none of them
    // until the commit.
    DbTransaction transaction(command.connection());
    for (int i = 0; i < Rounds; ++i) {
        Round r;
        command.setCommandText(QStringLiteral("INSERT INTO [Товар] (Named, Price, [in], [out], remainder) VALUES "
                                              "(?, 100.00, %1, %2, %3)")
                                   .arg(QString::number(a.in), QString::number(a.out), QString::number(a.in - a.out)));
        command.addParameter(ArticleName);
        command.execute();
        // The id has to be read before the sale is inserted below, because the same command then
        // reports the id of that row.
        r.goodsId = int(command.lastInsertId());
        if (a.sold > 0) {
            command.setCommandText(
                QStringLiteral("INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (%1, %2, 100.00, "
                               "#2024-03-01#)")
                    .arg(QString::number(r.goodsId), QString::number(a.sold)));
            command.execute();
            r.outgoId = int(command.lastInsertId());
        }
        rounds << r;
    }
    transaction.commit();
    return rounds;
}

QStringList TestConcurrentSales::inconsistentArticles(DbCommand &command)
{
    DbRecordSet rows;
    // Articles without a sale get no entry here; value() then gives 0, which is what their out
    // must be.
    QHash<int, qint64> sold;
    command.setCommandText(QStringLiteral("SELECT id_goods, SUM(quantity) FROM [Уход] GROUP BY id_goods"));
    for (command.open(rows); !rows.eof(); rows.next())
        sold[rows.field(0).asInteger()] = rows.field(1).asInteger();
    QStringList wrong;
    command.setCommandText(QStringLiteral("SELECT ID, [in], [out], remainder FROM Товар ORDER BY ID"));
    for (command.open(rows); !rows.eof(); rows.next()) {
        const int id = rows.field(0).asInteger();
        const int in = rows.field(1).asInteger();
        const int out = rows.field(2).asInteger();
        const int remainder = rows.field(3).asInteger();
        // For example, in 10, out 3, remainder 7 and sold 3 pass. If two changes had overwritten
        // each other and left out 2 with sold 3, the first comparison would report the article.
        if (out != sold.value(id) || in - out < 0 || remainder != in - out)
            wrong << QStringLiteral("article %1: in %2, out %3, remainder %4, sold %5")
                         .arg(QString::number(id), QString::number(in), QString::number(out),
                              QString::number(remainder), QString::number(sold.value(id)));
    }
    return wrong;
}

QTEST_MAIN(TestConcurrentSales)
#include "tst_concurrent_sales.moc"
