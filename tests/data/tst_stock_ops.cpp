/*
 * Checks what a sale writes, refuses and announces, and then the smaller stock operations:
 * available quantity, the price tag list and a new receipt. Before each test a fresh probe takes
 * the place of the main window, and broadcasts reach it as posted events, so a test must call
 * processEvents() before it judges what was heard or not heard. addArticle() supplies an article
 * with 3 pieces left, and counters() and outgoRows() read back what an operation did to it. Tests
 * that need a transaction around the sale put a connection into the global SessionState and clear
 * it again at their end.
 */
#include "core/notification_bus.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/stock/money.h"
#include "data/stock/stock_ops.h"
#include "scripted_prompt.h"
#include "test_databases.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Stands in for the main window: records every broadcast it receives, and on NotifyGoodsChanged
// rereads the article with the command the caller lent, as the goods list does.
class MainWindowProbe : public QObject
{
public:
    // Code and argument of each broadcast, in order of arrival.
    QList<QPair<int, int>> received;
    // Borrowed from the test, not owned. While it is null, code 1424 is recorded but nothing is
    // reread; lentRows must be set along with it.
    DbCommand *lentCommand = nullptr;
    DbRecordSet *lentRows = nullptr;
    // Stays -1 until a reread happens, and is also -1 when the article is not found.
    int remainderSeen = -1;

    bool event(QEvent *e) override
    {
        // The cast below is valid only for this event type; everything else goes on to QObject.
        if (e->type() != BroadcastEvent::EventType)
            return QObject::event(e);
        const auto *b = static_cast<BroadcastEvent *>(e);
        received.append({b->code, b->argument});
        // The argument of 1424 is the article's ID. The query runs while the event is being
        // delivered, so it sees the stock as it is at that moment.
        if (b->code == 1424 && lentCommand) {
            lentCommand->setCommandText(QStringLiteral("SELECT Товар.*  FROM Товар WHERE Товар.ID = ") +
                                        QString::number(b->argument));
            lentCommand->open(*lentRows);
            remainderSeen = lentRows->eof() ? -1 : lentRows->field(QStringLiteral("remainder")).asInteger();
            lentRows->close();
        }
        return true;
    }
};

} // namespace

class TestStockOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Runs after every test row, also after one that failed and returned early.
    void cleanup();

    void refusesWhatIsNotInStock_data();
    void refusesWhatIsNotInStock();
    void sellsAllThatIsLeft_data() { enginesData(); }
    void sellsAllThatIsLeft();
    void writesTheThreeStatementsInOrder();
    void announcesTheSaleAfterItsCommit_data();
    void announcesTheSaleAfterItsCommit();
    void saleWithoutADateWritesNull_data() { enginesData(); }
    void saleWithoutADateWritesNull();
    void failedSaleIsUndoneByTheCallersTransaction_data() { enginesData(); }
    void failedSaleIsUndoneByTheCallersTransaction();
    void availableQuantity_data() { enginesData(); }
    void availableQuantity();
    void priceTagStatements_data();
    void priceTagStatements();
    void putOnPriceTagList_data() { enginesData(); }
    void putOnPriceTagList();
    void newReceipt_data() { enginesData(); }
    void newReceipt();

private:
    static void enginesData() { addEngineColumnRows(); }
    // An article with in = 5, out = 2 (remainder 3); returns its ID.
    int addArticle(DbCommand &command, const QString &name = QStringLiteral("Фильтр масляный"));
    // Returns in, out and remainder, in that order. The article must exist: the first row is read
    // without a check for the end.
    QList<int> counters(DbCommand &command, int goodsId);
    int outgoRows(DbCommand &command);

    MainWindowProbe *m_probe = nullptr;
};

void TestStockOps::initTestCase()
{
    testEnvironment();
}

void TestStockOps::init()
{
    // A new probe for each row, so nothing received earlier can leak into the next comparison.
    m_probe = new MainWindowProbe;
    MainWindowHandle = m_probe;
}

void TestStockOps::cleanup()
{
    // Cleared before the delete, so the global never points to a destroyed probe.
    MainWindowHandle = nullptr;
    delete m_probe;
    m_probe = nullptr;
    // A listener set by a test captures that test's local list by reference. If the test stops at
    // a failed check before removing it, this keeps later statements from writing to a list that
    // is gone.
    DbTrace::setListener({});
}

// The name goes in as a parameter, so a test may use quotes and percent signs in it.
int TestStockOps::addArticle(DbCommand &command, const QString &name)
{
    command.setCommandText(
        QStringLiteral("INSERT INTO [Товар] (Named, Price, [in], [out], remainder) VALUES (?, 450.00, 5, 2, 3)"));
    command.addParameter(name);
    command.execute();
    return int(command.lastInsertId());
}

QList<int> TestStockOps::counters(DbCommand &command, int goodsId)
{
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT [in], [out], remainder FROM Товар WHERE ID = ") +
                           QString::number(goodsId));
    command.open(rows);
    return {rows.field(0).asInteger(), rows.field(1).asInteger(), rows.field(2).asInteger()};
}

int TestStockOps::outgoRows(DbCommand &command)
{
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT count(*) FROM [Уход]"));
    command.open(rows);
    return rows.field(0).asInteger();
}

void TestStockOps::refusesWhatIsNotInStock_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("message");
    for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
        const QString n = engineName(e);
        // Zero needs a refusal of its own: the stock condition in - out >= 0 would hold, as 3 >=
        // 0. The same goes for -1 below.
        QTest::addRow("%s: nothing", qPrintable(n))
            << int(e) << true << 0 << "Заданного количества товара [Фильтр 'W' 100%] нет в наличаи";
        QTest::addRow("%s: less than nothing", qPrintable(n))
            << int(e) << true << -1 << "Заданного количества товара [Фильтр 'W' 100%] нет в наличаи";
        // The article has 5 - 2 = 3 pieces, so 4 is the smallest quantity refused for lack of
        // stock.
        QTest::addRow("%s: one more than in stock", qPrintable(n))
            << int(e) << true << 4 << "Заданного количества товара [Фильтр 'W' 100%] нет в наличаи";
        // No article is found to take a name from, so the brackets stay empty.
        QTest::addRow("%s: article that does not exist", qPrintable(n))
            << int(e) << false << 1 << "Заданного количества товара [] нет в наличаи";
    }
}

void TestStockOps::refusesWhatIsNotInStock()
{
    QFETCH(int, engine);
    QFETCH(bool, existing);
    QFETCH(int, quantity);
    QFETCH(QString, message);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goods = addArticle(command, QStringLiteral("Фильтр 'W' 100%"));
    ScriptedPrompt prompt;
    QString refusal;
    // The database holds a single article, so its ID plus 100 belongs to none.
    QVERIFY(!SellGoods(command, rows, existing ? goods : goods + 100, quantity, QStringLiteral("450,00 ₽"),
                       QDate(2024, 3, 1), &refusal));
    // The caller tells it, once its transaction is over.
    QCOMPARE(refusal, message);
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(outgoRows(command), 0);
    QCOMPARE(counters(command, goods), QList<int>({5, 2, 3}));
    // Without this the next check would prove nothing: a posted broadcast would still be waiting
    // in the queue.
    QCoreApplication::processEvents();
    QVERIFY(m_probe->received.isEmpty());
}

void TestStockOps::sellsAllThatIsLeft()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goods = addArticle(command);
    ScriptedPrompt prompt;
    // Exactly the remainder: 5 - 2 >= 3 still holds, and the sale leaves out at 5 and the
    // remainder at 0.
    QVERIFY(SellGoods(command, rows, goods, 3, QStringLiteral("450,00 ₽"), QDate(2024, 3, 1)));
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(counters(command, goods), QList<int>({5, 5, 0}));
    command.setCommandText(QStringLiteral("SELECT id_goods, quantity, price, [date] FROM [Уход]"));
    command.open(rows);
    QCOMPARE(rows.field(0).asInteger(), goods);
    QCOMPARE(rows.field(1).asInteger(), 3);
    QCOMPARE(rows.field(2).asMoney(), Money::fromWhole(450));
    QCOMPARE(rows.field(3).asDate(), QDate(2024, 3, 1));
}

void TestStockOps::writesTheThreeStatementsInOrder()
{
    FreshDatabase db(Engine::Sqlite);
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    int goods = 0;
    // The expected SQL names article 17, so articles are added until the counting IDs of a new
    // database reach it.
    while (goods < 17)
        goods = addArticle(command);
    QStringList statements;
    // Set only now, so that the inserts above are not recorded.
    DbTrace::setListener([&](const QString &sql) { statements << sql; });
    // The price is text as a user may type it; the space, the decimal comma and the currency sign
    // have to come out as 1234.50 in the INSERT.
    QVERIFY(SellGoods(command, rows, 17, 2, QStringLiteral("1 234,50р."), QDate(2024, 3, 1)));
    DbTrace::setListener({});
    // Order matters here. The remainder is computed last because it reads the out that the first
    // statement raised: 2 + 2 = 4 gives 5 - 4 = 1, while computing it first would store the old 3.
    QCOMPARE(statements, QStringList({
                             // stock checked and taken in one statement, before anything is written
                             QStringLiteral("UPDATE [Товар] SET [out] = [out] + 2 WHERE ID=17 AND [in] - [out] >= 2;"),
                             QStringLiteral("INSERT INTO [Уход]  ([id_goods], [quantity], [price], [date]) VALUES "
                                            "(17,2,1234.50,'2024-03-01');"),
                             QStringLiteral("UPDATE [Товар] SET [remainder] = [in] - [out] WHERE ID=17;"),
                             // the goods list rereading the article on NotifyGoodsChanged is not here: no list is open
                         }));
}

void TestStockOps::announcesTheSaleAfterItsCommit_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back") << false;
}

// The sale's news waits for the end of its transaction, even when events run inside it: the windows
// read the stock the commit left, and hear nothing of a sale that was rolled back.
void TestStockOps::announcesTheSaleAfterItsCommit()
{
    QFETCH(bool, committed);
    FreshDatabase db(Engine::Sqlite);
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goods = addArticle(command);
    // The transaction below is opened on this connection and has to cover the sale, which the
    // command makes; both start from the same connection string.
    SessionState.CurrentConnection = sessionConnection(db.connectionString());
    m_probe->lentCommand = &command;
    m_probe->lentRows = &rows;
    // Posted outside any transaction, as a control: its arrival during the sale shows that events
    // really were delivered there and that only the sale's own news was held back.
    NotificationBus::post(1324, 7);
    {
        DbTransaction transaction(*SessionState.CurrentConnection);
        QVERIFY(SellGoods(command, rows, goods, 1, Money::fromWhole(450), QDate(2024, 2, 29)));
        QCoreApplication::processEvents();
        QCOMPARE(m_probe->received, (QList<QPair<int, int>>{{1324, 7}}));
        // Without a commit, leaving the block rolls the sale back.
        if (committed)
            transaction.commit();
    }
    QCoreApplication::processEvents();
    if (committed) {
        // The last argument is the sale's date written as a number, year * 10000 + month * 100 +
        // day: 29 February 2024 becomes 20240229.
        QCOMPARE(m_probe->received, (QList<QPair<int, int>>{{1324, 7}, {1424, goods}, {1464, 0}, {1029, 20240229}}));
        // One of the 3 pieces was sold, so a reread after the commit finds 2.
        QCOMPARE(m_probe->remainderSeen, 2);
    } else {
        QCOMPARE(m_probe->received, (QList<QPair<int, int>>{{1324, 7}}));
    }
    // The session is global: left as it is, the next test would start with a connection to this
    // test's database.
    SessionState = SessionStateData();
}

void TestStockOps::saleWithoutADateWritesNull()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goods = addArticle(command);
    QVERIFY(SellGoods(command, rows, goods, 1, QStringLiteral("450,00 ₽"), QDate()));
    command.setCommandText(QStringLiteral("SELECT [date] FROM [Уход] WHERE [date] is NULL"));
    command.open(rows);
    QVERIFY(!rows.eof());
    QCoreApplication::processEvents();
    // A missing date is announced as 0, where a real one would be a number such as 20240301.
    QCOMPARE(m_probe->received.last(), qMakePair(1029, 0));
}

void TestStockOps::failedSaleIsUndoneByTheCallersTransaction()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    SessionState.CurrentConnection = sessionConnection(db.connectionString());
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goods = addArticle(command);
    bool thrown = false;
    try {
        DbTransaction sale(*SessionState.CurrentConnection);
        // The statement order makes this a real test of the rollback: one piece has already been
        // taken from stock when the INSERT fails on the price.
        SellGoods(command, rows, goods, 1, QStringLiteral("бесплатно"),
                  QDate(2024, 3, 1)); // no digits: the insert fails
        sale.commit();
    } catch (const DbError &) {
        // By the time this runs, unwinding has destroyed the uncommitted transaction, so the
        // checks below see the state after the rollback.
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(outgoRows(command), 0);
    // out is back at 2, though the first statement of the sale had raised it to 3.
    QCOMPARE(counters(command, goods), QList<int>({5, 2, 3}));
    QCoreApplication::processEvents();
    QVERIFY(m_probe->received.isEmpty());
    SessionState.CurrentConnection.reset();
}

void TestStockOps::availableQuantity()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goods = addArticle(command);
    QCOMPARE(AvailableQuantity(command, rows, goods), 3);
    // The function closes the row set it was lent, so the caller can use it again at once.
    QVERIFY(!rows.isOpen());
    // An unknown article counts as none available and raises no error; a negative ID gives the
    // same answer.
    QCOMPARE(AvailableQuantity(command, rows, goods + 1), 0);
    QCOMPARE(AvailableQuantity(command, rows, -5), 0);
}

void TestStockOps::priceTagStatements_data()
{
    QTest::addColumn<int>("goodsId");
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("find");
    QTest::newRow("article") << 17 << "INSERT INTO [Список печати ценников] (id_goods) VALUES (17);"
                             << "DELETE FROM [Список печати ценников] WHERE id_goods = 17;"
                             << "SELECT * FROM [Список печати ценников] WHERE id_goods = 17;";
    // IDs of 0 and below stand for no article and give empty text, so there is no statement to
    // execute.
    QTest::newRow("no article") << 0 << ""
                                << ""
                                << "";
    QTest::newRow("negative") << -1 << ""
                              << ""
                              << "";
}

void TestStockOps::priceTagStatements()
{
    QFETCH(int, goodsId);
    QFETCH(QString, add);
    QFETCH(QString, remove);
    QFETCH(QString, find);
    QCOMPARE(PriceTagAddSql(goodsId), add);
    QCOMPARE(PriceTagRemoveSql(goodsId), remove);
    QCOMPARE(PriceTagFindSql(goodsId), find);
}

void TestStockOps::putOnPriceTagList()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    DbRecordSet rows;
    const int goodsId = addArticle(command);
    // With ID 0 there is nothing to insert, and the caller is told so by a result distinct from
    // both Added and AlreadyThere.
    QCOMPARE(PutOnPriceTagList(command, rows, 0), PriceTagPut::NotRun);
    QCOMPARE(PutOnPriceTagList(command, rows, goodsId), PriceTagPut::Added);
    QCOMPARE(PutOnPriceTagList(command, rows, goodsId), PriceTagPut::AlreadyThere);
    // A failure that is not the second put is the database's to report.
    db.run(QStringLiteral("DROP TABLE \"список печати ценников\";"));
    // With the table dropped, even an article not yet listed cannot be added. This must surface as
    // DbError; reporting it as AlreadyThere would hide a broken database.
    QVERIFY_THROWS_EXCEPTION(DbError, PutOnPriceTagList(command, rows, goodsId + 1));
}

void TestStockOps::newReceipt()
{
    QFETCH(int, engine);
    SKIP_UNAVAILABLE(engine);
    FreshDatabase db{Engine(engine)};
    DbCommand command(db.connectionString());
    // Holds a semicolon, quotes and a percent sign, each of which could upset SQL or text
    // formatting if the name were pasted into the statement.
    const QString name = QStringLiteral("Иванов; 'срочно' 50%");
    // Only prepares the command; the caller executes it. Half past midnight is chosen so that a
    // lost time or a shift of an hour would show in the value read back.
    NewReceiptStatement(command, name, QDateTime(QDate(2024, 3, 1), QTime(0, 30)));
    // The name must travel as a parameter and not as part of the SQL text.
    QVERIFY(!command.commandText().contains(QStringLiteral("Иванов")));
    QCOMPARE(command.execute(), 1);
    const qint64 id = command.lastInsertId();
    DbRecordSet rows;
    command.setCommandText(QStringLiteral("SELECT named, [date], date_payed FROM [Товарный чек] WHERE ID = ") +
                           QString::number(id));
    command.open(rows);
    QCOMPARE(rows.field(0).asString(), name);
    QCOMPARE(rows.field(1).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 30)));
    // A new receipt starts without a payment date, stored as NULL.
    QVERIFY(rows.field(2).isNull());
}

QTEST_MAIN(TestStockOps)
#include "tst_stock_ops.moc"
