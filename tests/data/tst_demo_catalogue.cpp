/*
 * Builds one demo catalogue for a fixed reference day and checks it twice: as objects in memory
 * and as rows in an SQLite file. initTestCase() fills both m_catalogue and m_db; the test
 * functions only read them and may run in any order. Quantities, prices, dates and links are
 * compared in C++, while writtenDatabaseHoldsInvariants() asks similar questions in SQL about what
 * WriteDemoCatalogue() produced. Two tests build the catalogue anew to see that nothing but the
 * reference day influences it.
 */
#include "data/schema/demo_catalogue.h"
#include "data/schema/demo_catalogue_tables.h"
#include "test_env.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The demo catalogue must hold the invariants the program keeps for real data; the written
// statements are run on an SQLite file with the program's table layout.
class TestDemoCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sizesAreThoseOfASmallShop();
    void countersAgreeWithMovements();
    void noSaleExceedsStockOfItsDay();
    void movementsFallInTheirWindow();
    void purchaseBelowSalePrice();
    void categoryTreeHasTwoLevels();
    void referencesPointToRows();
    void namesAreNotEmpty();
    void tablesNameKnownProducers();
    void sameReferenceSameCatalogue();
    void weekLaterShiftsDatesOnly();

    // Qt Test pairs a slot ending in _data with the slot of the same name and calls that one once
    // per row.
    void moneyText_data();
    void moneyText();
    void writtenStatementsBindEveryText();
    void writtenDatabaseHoldsInvariants_data();
    void writtenDatabaseHoldsInvariants();

private:
    // A Wednesday. A fixed day instead of today's date keeps the window and the weekday checks the
    // same on every run.
    QDate m_reference{2026, 3, 18};
    DemoCatalogue m_catalogue;
    QSqlDatabase m_db;
};

// A failed check in here makes Qt Test skip the test functions, so none of them runs on a
// half-filled database.
void TestDemoCatalogue::initTestCase()
{
    testEnvironment();
    m_catalogue = MakeDemoCatalogue(m_reference);

    // The connection has its own name and is not Qt's default one, so each QSqlQuery in this class
    // must be given m_db.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
    m_db.setDatabaseName(testEnvironment().path(QStringLiteral("demo.db")));
    QVERIFY(m_db.open());
    // The brackets allow table names with spaces and the column name in, which is an SQL keyword.
    // The id_maker default of -1 is the value referencesPointToRows() accepts for an income
    // without a supplier.
    const QStringList schema = {
        "CREATE TABLE [Страны] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [NAMED] TEXT, [NAMED_SHORT] TEXT, [ABR] TEXT)",
        "CREATE TABLE [Производители] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [NAMED] TEXT, [ID_COUNTRY] INTEGER, "
        "[DESCRIPTION] TEXT)",
        "CREATE TABLE [Поставщики] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [NAMED] TEXT, [TURNTO] TEXT, "
        "[POSITION] TEXT, [PHONE] TEXT, [FAX] TEXT)",
        "CREATE TABLE [Категории товаров] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [PID] INTEGER, [NAMED] TEXT)",
        "CREATE TABLE [Товар] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Named] TEXT, [id_producer] INTEGER, "
        "[N1] TEXT, [N2] TEXT, [N3] TEXT, [Price] NUMERIC, [in] INTEGER DEFAULT 0, [out] INTEGER DEFAULT 0, "
        "[remainder] INTEGER DEFAULT 0)",
        "CREATE TABLE Товар_категория_товара ([id_goods] INTEGER, [id_category] INTEGER)",
        "CREATE TABLE [Приход] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [id_goods] INTEGER, [quantity] INTEGER, "
        "[price] NUMERIC, [date] DATE, [id_maker] INTEGER DEFAULT -1, [ord] INTEGER)",
        "CREATE TABLE [Уход] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [id_goods] INTEGER, [quantity] INTEGER, "
        "[price] NUMERIC, [date] DATE)",
        "CREATE TABLE Владелец ([ID] INTEGER, [Named] TEXT, [Phone] TEXT)",
    };
    QSqlQuery q(m_db);
    for (const QString &statement : schema)
        QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));

    // One transaction for all inserts: outside of it SQLite would commit each of the thousand or
    // more statements separately, which is much slower.
    QVERIFY(m_db.transaction());
    QString failure;
    // A QVERIFY inside the callback would leave only the lambda, and the writer would go on
    // calling it. So the first error is kept in failure, later statements are ignored, and the
    // check follows after the call.
    WriteDemoCatalogue(m_catalogue, [&](const QString &sql, const QVariantList &params) {
        if (!failure.isEmpty())
            return;
        QSqlQuery insert(m_db);
        if (!insert.prepare(sql))
            failure = sql + QStringLiteral(": ") + insert.lastError().text();
        for (const QVariant &value : params)
            insert.addBindValue(value);
        // After a failed prepare() nothing is executed, so the error of exec() cannot replace the
        // one already stored.
        if (failure.isEmpty() && !insert.exec())
            failure = sql + QStringLiteral(": ") + insert.lastError().text();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(m_db.commit());
}

// The lower bounds also support the other tests, whose loops would pass without checking anything
// on empty lists.
void TestDemoCatalogue::sizesAreThoseOfASmallShop()
{
    const DemoCatalogue &c = m_catalogue;
    QVERIFY2(c.goods.size() >= 300 && c.goods.size() <= 500, qPrintable(QString::number(c.goods.size())));
    QVERIFY(c.producers.size() >= 12);
    QVERIFY(c.suppliers.size() >= 3);
    QVERIFY(c.incomes.size() >= c.goods.size());
    QVERIFY(c.outgo.size() >= 100);
    QCOMPARE(c.owner.ID, 1);
}

// Adds up the movements of each article and compares the sums with the stored counters. Incomes of
// 5 and 3 and a sale of 2 must give in 8, out 2 and remainder 6. For an article without movements
// value() yields 0, so its counters must be 0 as well.
void TestDemoCatalogue::countersAgreeWithMovements()
{
    QHash<int, int> in;
    QHash<int, int> out;
    for (const DemoIncome &x : m_catalogue.incomes)
        in[x.id_goods] += x.quantity;
    for (const DemoOutgo &x : m_catalogue.outgo)
        out[x.id_goods] += x.quantity;
    int withStock = 0;
    for (const DemoGoods &g : m_catalogue.goods) {
        QCOMPARE(g.in, in.value(g.ID));
        QCOMPARE(g.out, out.value(g.ID));
        QCOMPARE(g.remainder, g.in - g.out);
        withStock += g.remainder > 0;
    }
    // Not everything is sold out, and not everything was ever delivered.
    QVERIFY(withStock > 0);
    // Only articles with at least one income have a key in this hash, so it must stay smaller than
    // the list of goods.
    QVERIFY(in.size() < m_catalogue.goods.size());
}

// Keeps a running stock per article over the days with movements. With 5 delivered on Monday and 3
// sold on both Tuesday and Wednesday the stock goes 5, 2, -1 and the test fails on Wednesday.
// Movements of one day are netted first, so goods may be sold on the day they arrive.
void TestDemoCatalogue::noSaleExceedsStockOfItsDay()
{
    // Per article and day: what came in up to that day less what went out up to that day.
    QHash<int, QMap<QDate, int>> change;
    for (const DemoIncome &x : m_catalogue.incomes)
        change[x.id_goods][x.date] += x.quantity;
    for (const DemoOutgo &x : m_catalogue.outgo) {
        // A sale of zero or less would not lower the stock and could hide an overdrawn day.
        QVERIFY(x.quantity > 0);
        change[x.id_goods][x.date] -= x.quantity;
    }
    for (auto article = change.cbegin(); article != change.cend(); ++article) {
        int stock = 0;
        // QMap iterates in ascending key order, so the days come in date order whatever the order
        // of the two lists.
        for (auto day = article->cbegin(); day != article->cend(); ++day) {
            stock += day.value();
            QVERIFY2(
                stock >= 0,
                qPrintable(QStringLiteral("article %1 on %2").arg(article.key()).arg(day.key().toString(Qt::ISODate))));
        }
    }
}

void TestDemoCatalogue::movementsFallInTheirWindow()
{
    // Both ends belong to the window, which makes 42 days or six whole weeks, here 2026-02-05 to
    // 2026-03-18.
    const QDate first = m_reference.addDays(-41);
    for (const DemoIncome &x : m_catalogue.incomes) {
        QVERIFY(x.date >= first && x.date <= m_reference);
        // Qt counts from Monday as 1 to Sunday as 7: deliveries fall on Monday to Friday, sales
        // may also fall on Saturday.
        QVERIFY(x.date.dayOfWeek() <= 5);
        QVERIFY(x.quantity > 0);
        QVERIFY(x.ord >= 1);
    }
    for (const DemoOutgo &x : m_catalogue.outgo) {
        QVERIFY(x.date >= first && x.date <= m_reference);
        QVERIFY(x.date.dayOfWeek() <= 6);
    }
    // Both lists must be sorted by date; rows of the same day may follow each other in any order.
    for (int i = 1; i < m_catalogue.incomes.size(); ++i)
        QVERIFY(m_catalogue.incomes[i - 1].date <= m_catalogue.incomes[i].date);
    for (int i = 1; i < m_catalogue.outgo.size(); ++i)
        QVERIFY(m_catalogue.outgo[i - 1].date <= m_catalogue.outgo[i].date);
}

void TestDemoCatalogue::purchaseBelowSalePrice()
{
    QHash<int, qint64> price;
    for (const DemoGoods &g : m_catalogue.goods) {
        QVERIFY(g.Price > 0);
        price.insert(g.ID, g.Price);
    }
    // An unknown article would give a price of 0 here, which no positive purchase price can be
    // below, so it fails too.
    for (const DemoIncome &x : m_catalogue.incomes)
        QVERIFY(x.price > 0 && x.price < price.value(x.id_goods));
    for (const DemoOutgo &x : m_catalogue.outgo)
        QCOMPARE(x.price, price.value(x.id_goods));
}

void TestDemoCatalogue::categoryTreeHasTwoLevels()
{
    QHash<int, DemoCategory> byId;
    for (const DemoCategory &x : m_catalogue.categories)
        byId.insert(x.ID, x);
    // A repeated ID would overwrite the earlier entry and leave the hash smaller than the list.
    QCOMPARE(byId.size(), m_catalogue.categories.size());

    QHash<int, int> subsOfTop;
    for (const DemoCategory &x : m_catalogue.categories) {
        // A top-level category is marked by being its own parent.
        if (x.PID == x.ID) {
            // Adding 0 creates the key, so a top-level category without any sub-category is
            // present with 0 and fails the lower limit of 3 below.
            subsOfTop[x.ID] += 0;
            continue;
        }
        QVERIFY2(byId.contains(x.PID), qPrintable(x.NAMED));
        // The parent is itself top-level: two levels, no cycles.
        QCOMPARE(byId.value(x.PID).PID, x.PID);
        ++subsOfTop[x.PID];
    }
    QVERIFY(subsOfTop.size() >= 8);
    for (int subs : subsOfTop)
        QVERIFY(subs >= 3 && subs <= 6);

    // Articles are filed in sub-categories.
    for (const DemoGoods &g : m_catalogue.goods) {
        QVERIFY(byId.contains(g.id_category));
        QVERIFY(byId.value(g.id_category).PID != g.id_category);
    }
}

void TestDemoCatalogue::referencesPointToRows()
{
    QSet<int> countries;
    for (const DemoCountry &x : m_catalogue.countries)
        countries.insert(x.ID);
    QSet<int> producers;
    for (const DemoProducer &x : m_catalogue.producers) {
        QVERIFY2(countries.contains(x.ID_COUNTRY), qPrintable(x.NAMED));
        producers.insert(x.ID);
    }
    QSet<int> suppliers;
    for (const DemoSupplier &x : m_catalogue.suppliers)
        suppliers.insert(x.ID);
    QSet<int> goods;
    for (const DemoGoods &g : m_catalogue.goods) {
        QVERIFY(producers.contains(g.id_producer));
        // Checked before the insert, so IDs must run 1, 2, 3 in list order: with two articles
        // already seen the next must have ID 3. This rules out gaps and duplicates.
        QCOMPARE(g.ID, int(goods.size()) + 1);
        goods.insert(g.ID);
    }
    for (const DemoIncome &x : m_catalogue.incomes) {
        QVERIFY(goods.contains(x.id_goods));
        QVERIFY(x.id_maker == -1 || suppliers.contains(x.id_maker));
    }
    for (const DemoOutgo &x : m_catalogue.outgo)
        QVERIFY(goods.contains(x.id_goods));
}

// N2 of an article is not checked and may be empty.
void TestDemoCatalogue::namesAreNotEmpty()
{
    for (const DemoCountry &x : m_catalogue.countries)
        QVERIFY(!x.NAMED.isEmpty() && !x.NAMED_SHORT.isEmpty() && !x.ABR.isEmpty());
    for (const DemoProducer &x : m_catalogue.producers)
        QVERIFY(!x.NAMED.isEmpty());
    for (const DemoSupplier &x : m_catalogue.suppliers)
        QVERIFY(!x.NAMED.isEmpty() && !x.TURNTO.isEmpty() && !x.PHONE.isEmpty());
    for (const DemoCategory &x : m_catalogue.categories)
        QVERIFY(!x.NAMED.isEmpty());
    QSet<QPair<QString, int>> seen;
    for (const DemoGoods &g : m_catalogue.goods) {
        QVERIFY(!g.Named.isEmpty() && !g.N1.isEmpty() && !g.N3.isEmpty());
        // One article per name and producer.
        QVERIFY2(!seen.contains({g.Named, g.id_producer}), qPrintable(g.Named));
        seen.insert({g.Named, g.id_producer});
    }
    QVERIFY(!m_catalogue.owner.Named.isEmpty() && !m_catalogue.owner.Phone.isEmpty());
}

// Looks at the tables themselves, where rows refer to each other by text: a producer gives the
// short name of its country, and a kind of goods lists its producers by name. A misspelt name
// fails with the row that uses it in the message.
void TestDemoCatalogue::tablesNameKnownProducers()
{
    QSet<QString> producers;
    for (const DemoTables::Producer &p : DemoTables::producers())
        producers.insert(p.named);
    QSet<QString> countries;
    for (const DemoTables::Country &c : DemoTables::countries())
        countries.insert(c.shortName);
    for (const DemoTables::Producer &p : DemoTables::producers())
        QVERIFY2(countries.contains(p.country), qPrintable(p.named));
    for (const auto &top : DemoTables::categoryTree())
        for (const auto &sub : top.subs)
            for (const auto &kind : sub.kinds) {
                QVERIFY(kind.priceFrom > 0 && kind.priceFrom < kind.priceTo && kind.quantityMax > 0);
                for (const QString &name : kind.producers)
                    QVERIFY2(producers.contains(name), qPrintable(kind.named + QStringLiteral(": ") + name));
            }
}

// Fails as soon as the current date or an unseeded random number influences the result.
void TestDemoCatalogue::sameReferenceSameCatalogue()
{
    QVERIFY(MakeDemoCatalogue(m_reference) == m_catalogue);
}

// A shift of seven days keeps the weekdays, so the delivery and sale days fall on the same places
// in the window: 2026-03-25 is a Wednesday again. Once the dates are moved back, everything else
// must be equal, quantities and prices included.
void TestDemoCatalogue::weekLaterShiftsDatesOnly()
{
    DemoCatalogue later = MakeDemoCatalogue(m_reference.addDays(7));
    for (DemoIncome &x : later.incomes)
        x.date = x.date.addDays(-7);
    for (DemoOutgo &x : later.outgo)
        x.date = x.date.addDays(-7);
    QVERIFY(later == m_catalogue);
}

void TestDemoCatalogue::moneyText_data()
{
    QTest::addColumn<qint64>("kopecks");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("kopecks only") << qint64(5) << "0.05";
    QTest::newRow("roubles and kopecks") << qint64(123450) << "1234.50";
    QTest::newRow("whole roubles") << qint64(2800000) << "28000.00";
    // In integer division -5 / 100 is 0 and the minus sign is lost; this row catches that.
    QTest::newRow("negative") << qint64(-5) << "-0.05";
}

void TestDemoCatalogue::moneyText()
{
    QFETCH(qint64, kopecks);
    QFETCH(QString, text);
    QCOMPARE(DemoMoneyText(kopecks), text);
}

// Texts must travel as bound values and never as part of the SQL, which the test sees by searching
// each statement for the catalogue's own texts.
void TestDemoCatalogue::writtenStatementsBindEveryText()
{
    QSet<QString> texts;
    for (const DemoGoods &g : m_catalogue.goods)
        texts << g.Named << g.N1 << g.N3;
    for (const DemoSupplier &s : m_catalogue.suppliers)
        texts << s.NAMED << s.TURNTO;
    texts << m_catalogue.owner.Named;
    // Numbers such as "16181" may well occur among the program's own numbers; texts with a letter may not.
    texts.removeIf(
        [](const QString &t) { return !std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); }); });

    // Empty texts have no letter and are gone from the set by now; contains() would be true for
    // them in every statement.
    int statements = 0;
    WriteDemoCatalogue(m_catalogue, [&](const QString &sql, const QVariantList &params) {
        // Counted before the checks, because a failing check leaves the callback at once and the
        // total must still be right.
        ++statements;
        QCOMPARE(int(sql.count(u'?')), int(params.size()));
        // A null variant turns into a null string and fails; an empty string that is not null
        // passes.
        for (const QVariant &p : params)
            QVERIFY(!p.toString().isNull());
        for (const QString &t : std::as_const(texts))
            QVERIFY2(!sql.contains(t), qPrintable(sql));
    });
    const DemoCatalogue &c = m_catalogue;
    // One insert per row, but two per article, for the article and its category, and one more for
    // the owner.
    QCOMPARE(statements, int(c.countries.size() + c.producers.size() + c.suppliers.size() + c.categories.size() +
                             2 * c.goods.size() + c.incomes.size() + c.outgo.size() + 1));
}

// Each query returns a single number. Most of them count the rows that break a rule and so expect
// 0.
void TestDemoCatalogue::writtenDatabaseHoldsInvariants_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("articles without exactly one category")
        << "SELECT count(*) FROM [Товар] t WHERE (SELECT count(*) FROM Товар_категория_товара k "
           "WHERE k.id_goods = t.ID) <> 1"
        << qint64(0);
    QTest::newRow("category rows of no article")
        << "SELECT count(*) FROM Товар_категория_товара k WHERE k.id_goods NOT IN (SELECT ID FROM [Товар])"
        << qint64(0);
    // A sum over no rows is NULL, and a comparison with NULL never selects a row. With coalesce an
    // article without incomes is compared with 0, so a wrong counter there is found as well.
    QTest::newRow("in differs from the incomes")
        << "SELECT count(*) FROM [Товар] t WHERE t.[in] <> "
           "(SELECT coalesce(sum(quantity), 0) FROM [Приход] p WHERE p.id_goods = t.ID)"
        << qint64(0);
    QTest::newRow("out differs from the outgo")
        << "SELECT count(*) FROM [Товар] t WHERE t.[out] <> "
           "(SELECT coalesce(sum(quantity), 0) FROM [Уход] u WHERE u.id_goods = t.ID)"
        << qint64(0);
    QTest::newRow("remainder is not in - out")
        << "SELECT count(*) FROM [Товар] WHERE remainder <> [in] - [out]" << qint64(0);
    // The expected number comes from the tables, not from the catalogue, so a top-level category
    // lost on the way shows up.
    QTest::newRow("top-level categories")
        << "SELECT count(*) FROM [Категории товаров] WHERE ID = PID" << qint64(DemoTables::categoryTree().size());
    QTest::newRow("owner row") << "SELECT count(*) FROM Владелец WHERE ID = 1 AND Named <> ''" << qint64(1);
    QTest::newRow("money in kopecks survives")
        << "SELECT count(*) FROM [Товар] WHERE round(Price * 100) <> Price * 100" << qint64(0);
    // GLOB must match the whole value, so 2026-03-18 passes while a date with a time behind it is
    // counted.
    QTest::newRow("dates as the program writes them")
        << "SELECT count(*) FROM [Приход] WHERE [date] NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'"
        << qint64(0);
}

void TestDemoCatalogue::writtenDatabaseHoldsInvariants()
{
    QFETCH(QString, query);
    QFETCH(qint64, expected);
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(query), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), expected);
}

QTEST_MAIN(TestDemoCatalogue)
#include "tst_demo_catalogue.moc"
