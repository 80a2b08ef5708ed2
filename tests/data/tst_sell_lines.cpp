/*
 * Checks how a list of sale lines is sold, how an article is added to a receipt and how a receipt
 * is deleted, against real databases on more than one engine. init() sets up a probe that receives
 * what the main window would be sent, and each test then skips an absent engine and calls open(),
 * which fills a fresh database and points the session state at it; lines(), text() and
 * everything() depend on that call. Most tests compare a text snapshot of the tables before and
 * after the operation. DbTrace lets a test count statements, make one of them fail or slip another
 * action in ahead of it. Notifications wait in the event queue, so tests run processEvents()
 * before they judge what arrived.
 */
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"
#include "data/schema/schema.h"
#include "data/stock/receipt_lines.h"
#include "data/stock/sale_date_rule.h"
#include "data/stock/sell_lines.h"
#include "scripted_prompt.h"
#include "test_databases.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

namespace {

// Stands in for the main window: records every broadcast; on a goods notification it may do what
// another window's handler would do inside the sale.
class MainWindowProbe : public QObject
{
public:
    // Pairs of code and argument in order of arrival. Tests compare the whole list, so a change in
    // the order of notifications fails them as surely as a missing one.
    QList<QPair<int, int>> received;
    // Empty unless a test sets it, and then broadcasts are only recorded. It runs inside event(),
    // after the pair has been appended.
    std::function<void(int code)> handler;

    bool event(QEvent *e) override
    {
        // The type has to be checked before the static_cast below, which verifies nothing itself.
        // Other events keep their normal QObject handling.
        if (e->type() != BroadcastEvent::EventType)
            return QObject::event(e);
        const auto *b = static_cast<BroadcastEvent *>(e);
        received.append({b->code, b->argument});
        if (handler)
            handler(b->code);
        return true;
    }
};

// The IDs that the fixture gives its articles. The enum is unscoped with int beneath, so the names
// go straight into QList<int>, SaleLine and the notification pairs.
enum : int { Filter = 1, Plug = 2, Belt = 3 };

// Three articles with their movements: the filter 3 on hand (2 sold on 20 February), the plugs 4,
// the belt none (its one piece sold on 21 February). The basket asks 2 filters, 4 plugs, 1 belt;
// receipt 1 the filters and plugs alone.
QStringList fixture()
{
    // The numbers have to agree with each other, because everything() checks them: remainder is
    // [in] minus [out], and [out] is the sum of the article's movements. For the filter that is 5
    // - 2 = 3 with one movement of 2. Whoever changes a counter here must change the movements
    // too.
    return {
        "INSERT INTO [Товар] (ID, Named, Price, [in], [out], remainder) VALUES (1, 'Фильтр масляный', 450.00, 5, 2, 3)",
        "INSERT INTO [Товар] (ID, Named, Price, [in], [out], remainder) VALUES (2, 'Свеча зажигания', 99.90, 4, 0, 4)",
        "INSERT INTO [Товар] (ID, Named, Price, [in], [out], remainder) VALUES (3, 'Ремень ГРМ', 1234.50, 1, 1, 0)",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (1, 2, 450.00, '2024-02-20')",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (3, 1, 1234.50, '2024-02-21')",
        "INSERT INTO [Корзина] (id_goods, num) VALUES (1, 2)",
        "INSERT INTO [Корзина] (id_goods, num) VALUES (2, 4)",
        "INSERT INTO [Корзина] (id_goods, num) VALUES (3, 1)",
        "INSERT INTO [Товарный чек] (ID, named) VALUES (1, 'Иванов')",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 1, 2)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 2, 4)",
    };
}

// ORDER BY 3 sorts by the third column, Товар.ID, so the lines come as filter, plugs, belt. The
// expected lists of sold and refused articles rely on this order.
const QString BasketLines =
    QStringLiteral("SELECT Товар.Named, Товар.price, Товар.ID  ,Корзина.num  ,(Товар.price * Корзина.num) as total "
                   "FROM Товар, Корзина  WHERE Товар.ID = Корзина.id_goods  ORDER BY 3 ASC");
// Receipt 1 has no belt line, so each of its lines is covered by stock: 2 of 3 filters and 4 of 4
// plugs. This is what lets an all-or-nothing sale of it succeed.
const QString ReceiptLines = QStringLiteral(
    "SELECT Товар.Named, Товар.price, Товар.ID  ,Чек_товар.num  ,(Товар.price * Чек_товар.num) as total FROM "
    "Товар, Чек_товар  WHERE Товар.ID = Чек_товар.id_goods  AND Чек_товар.id_check = 1 ORDER BY 3 ASC");

// The basket's completion: what was sold leaves the basket.
void removeFromBasket(DbCommand &command, DbRecordSet &, const SaleLines &sold)
{
    // The list holds just the lines that were sold, so a refused article keeps its basket line.
    // The deletes go through the command handed in by the sale, which keeps them in its
    // transaction; another connection would leave them behind after a rollback.
    for (const SaleLine &line : sold) {
        command.setCommandText(QStringLiteral("DELETE FROM [Корзина] WHERE id_goods = ") +
                               QString::number(line.goodsId));
        command.execute();
    }
}

// A receipt's completion: it is paid.
void markPaid(DbCommand &command, DbRecordSet &, const SaleLines &)
{
    // The only column this changes is date_payed, which everything() prints last. The signature
    // has to stay the same as that of removeFromBasket, since one conditional expression chooses
    // between the two functions.
    command.setCommandText(QStringLiteral("UPDATE [Товарный чек]  SET date_payed = #2024-03-01# WHERE [id] = 1"));
    command.execute();
}

// Keeps the order of the lines and drops quantities and prices, for checks that only ask which
// articles were sold or refused.
QList<int> ids(const SaleLines &lines)
{
    QList<int> out;
    for (const SaleLine &line : lines)
        out << line.goodsId;
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so no row sees the database, session
// state or probe of another. A function ending in _data supplies the rows for the test of the same
// name.
class TestSellLines : public QObject
{
    Q_OBJECT
    MainWindowProbe *m_probe = nullptr;
    // Declared before the command so that it is destroyed after it; cleanup() keeps to the same
    // order.
    std::unique_ptr<FreshDatabase> m_db;
    std::unique_ptr<DbCommand> m_command;
    // Shared by lines() and the sale. In a call such as SellLines(..., lines(BasketLines), ...)
    // the lines are fully read into a list before the sale starts to use the record set.
    DbRecordSet m_rows;

    // Takes an int because the engine travels through the test data as an int column. Call it
    // after SKIP_UNAVAILABLE and before any helper that reads the database.
    void open(int engine)
    {
        m_db = std::make_unique<FreshDatabase>(Engine(engine));
        SessionState.ConnectionString = m_db->connectionString();
        SessionState.CurrentConnection = m_db->sharedConnection();
        m_command = std::make_unique<DbCommand>(m_db->connectionString());
        for (const QString &sql : fixture()) {
            m_command->setCommandText(sql);
            m_command->execute();
        }
        // The fixture writes explicit IDs, and on PostgreSQL these do not advance the sequence
        // behind a generated key. The call therefore comes after the last insert, before the sale
        // adds rows of its own.
        syncGeneratedKeys(m_command->connection());
    }
    SaleLines lines(const QString &statement) { return ReadSaleLines(*m_command, m_rows, statement); }
    // Renders a result as text, fields joined by a space and rows by a bar: two basket rows become
    // "1 2|2 4", and no rows become an empty string. It uses its own command and record set, so it
    // can be called without disturbing m_command and m_rows.
    QString text(const QString &query)
    {
        DbCommand command(m_db->connectionString());
        DbRecordSet rows;
        command.setCommandText(query);
        command.open(rows);
        QStringList out;
        for (; !rows.eof(); rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.fieldCount(); ++i)
                fields << rows.field(i).asString();
            out << fields.join(u' ');
        }
        return out.join(u'|');
    }
    // Every counter, movement, basket line and receipt, and the invariants that tie them.
    QString everything()
    {
        const QString counters = text(QStringLiteral("SELECT ID, [in], [out], remainder FROM Товар ORDER BY ID"));
        // QCOMPARE leaves the enclosing function with a plain return, which does not compile in
        // one that returns QString. The lambda gives it a void function to leave; a mismatch marks
        // the test as failed while everything() still returns its text.
        [&] {
            QCOMPARE(text(QStringLiteral("SELECT ID FROM Товар WHERE remainder <> [in] - [out]")), QString());
            // COALESCE covers an article with no movements, such as the plugs before a sale. SUM
            // would be NULL there, the comparison would not be true, and a wrong [out] would go
            // unnoticed.
            QCOMPARE(text(QStringLiteral("SELECT ID FROM Товар WHERE [out] <> (SELECT COALESCE(SUM(quantity), 0) FROM "
                                         "[Уход] WHERE [Уход].id_goods = Товар.ID)")),
                     QString());
        }();
        // Four sections divided by slashes: counters, movements, basket, receipts. Each query has
        // an ORDER BY, without which two equal states could give different texts.
        return counters + u'/' + text(QStringLiteral("SELECT id_goods, quantity, [date] FROM [Уход] ORDER BY ID")) +
               u'/' + text(QStringLiteral("SELECT id_goods, num FROM [Корзина] ORDER BY id_goods")) + u'/' +
               text(QStringLiteral("SELECT ID, date_payed FROM [Товарный чек] ORDER BY ID"));
    }

private slots:
    void initTestCase() { testEnvironment(); }
    void init()
    {
        m_probe = new MainWindowProbe;
        MainWindowHandle = m_probe;
        SessionState.IsAdministrator = false;
        // The day of the newest movement in the fixture. With the administrator flag off, the
        // sales in these tests are subject to the clerk's date rule.
        SessionState.LastSaleDate = QDate(2024, 2, 21);
    }
    void cleanup()
    {
        // Listeners capture local variables of the test by reference. A failed check can leave a
        // test before it removes its listener, so it goes first, ahead of anything that might
        // still issue a statement.
        DbTrace::setListener({});
        // The handle is cleared before the probe is deleted, so it never points at a destroyed
        // object.
        MainWindowHandle = nullptr;
        delete m_probe;
        // The command goes first, then the session state with its current connection, and the
        // database they both use goes last.
        m_command.reset();
        SessionState = SessionStateData();
        m_db.reset();
    }

    void linesComeFromTheDatabase_data() { addEngineColumnRows(); }
    void linesComeFromTheDatabase()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        // The money values show the scale: 99.90 is 999000 units and 1234.50 is 12345000, so one
        // unit is a ten-thousandth.
        QCOMPARE(lines(BasketLines), (SaleLines{{Filter, "Фильтр масляный", 2, Money::fromWhole(450)},
                                                {Plug, "Свеча зажигания", 4, Money::fromUnits(999000)},
                                                {Belt, "Ремень ГРМ", 1, Money::fromUnits(12345000)}}));
    }

    // The basket: what is in stock is sold and leaves the basket in the same transaction; the rest stays.
    void sellsWhatIsInStock_data() { addEngineColumnRows(); }
    void sellsWhatIsInStock()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        // Read once, so that the sale, the expected movement dates and the day number in the
        // notifications all speak of the same day.
        const QDate today = Clock::today();
        ScriptedPrompt prompt;
        SaleLines completed;
        bool completedInTransaction = false;
        const SaleOfLines sale = SellLines(*m_command, m_rows, lines(BasketLines), LinesSale::WhatIsInStock, today,
                                           [&](DbCommand &command, DbRecordSet &rows, const SaleLines &sold) {
                                               completed = sold;
                                               completedInTransaction = command.connection().inTransaction();
                                               removeFromBasket(command, rows, sold);
                                           });
        QCOMPARE(sale.result, SaleOfLines::Result::Sold);
        // Each line is judged by its own stock: 2 filters of 3 and 4 plugs of 4 can be sold, 1
        // belt of 0 cannot.
        QCOMPARE(ids(sale.sold), (QList<int>{Filter, Plug}));
        QCOMPARE(ids(sale.refused), QList<int>{Belt});
        QCOMPARE(completed, sale.sold);
        QVERIFY(completedInTransaction);
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
        // The refusal is the caller's to tell, once, after the sale.
        QVERIFY(prompt.shown.isEmpty());
        // text() yields dates in the locale's short format, so the expected text is built through
        // the same locale instead of spelling out one pattern.
        const auto shown = [](const QDate &d) { return appLocale().toString(d, QLocale::ShortFormat); };
        const QString day = shown(today);
        // The filter goes from 5 2 3 to 5 4 1 and the plugs from 4 0 4 to 4 4 0, while the belt
        // stays as it was. Two movements dated today are added, only the belt is left in the
        // basket, and the receipt has no payment date, hence the space at the end.
        QCOMPARE(everything(), "1 5 4 1|2 4 4 0|3 1 1 0/1 2 " + shown(QDate(2024, 2, 20)) + "|3 1 " +
                                   shown(QDate(2024, 2, 21)) + "|1 2 " + day + "|2 4 " + day + "/3 1/1 ");
        // The windows hear of the sale after its commit, when events run again.
        QVERIFY(m_probe->received.isEmpty());
        QCoreApplication::processEvents();
        const int t = DayNumber(today);
        // Three notifications for each sold article, in the order of the lines. The refused belt
        // causes none.
        QCOMPARE(m_probe->received, (QList<QPair<int, int>>{{Notify::GoodsChanged, Filter},
                                                            {Notify::RecalcLastSaleDate, 0},
                                                            {Notify::LastSaleDate, t},
                                                            {Notify::GoodsChanged, Plug},
                                                            {Notify::RecalcLastSaleDate, 0},
                                                            {Notify::LastSaleDate, t}}));
    }

    // A receipt: one short line and nothing is sold; the windows hear nothing of it.
    void allOrNothingSellsNothingWhenALineIsShort_data() { addEngineColumnRows(); }
    void allOrNothingSellsNothingWhenALineIsShort()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        const QString before = everything();
        bool completed = false;
        const SaleOfLines sale =
            SellLines(*m_command, m_rows, lines(BasketLines), LinesSale::AllOrNothing, Clock::today(),
                      [&](DbCommand &, DbRecordSet &, const SaleLines &) { completed = true; });
        QCOMPARE(sale.result, SaleOfLines::Result::NotSold);
        QVERIFY(sale.sold.isEmpty());
        // Only the line that is short is reported, although the filters and plugs were not sold
        // either.
        QCOMPARE(ids(sale.refused), QList<int>{Belt});
        QVERIFY(!completed);
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
        QCOMPARE(everything(), before);
        // Queued notifications have to be delivered first. Without this call the list would be
        // empty even if the sale had posted some.
        QCoreApplication::processEvents();
        QCOMPARE(m_probe->received, (QList<QPair<int, int>>{}));
    }

    // Whichever statement of the sale fails, nothing of it stays and the windows hear nothing of it.
    void failureAtAnyStatementLeavesEverythingAsBefore_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("receipt");
        for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
            QTest::addRow("%s: basket", qPrintable(engineName(e))) << int(e) << false;
            QTest::addRow("%s: receipt", qPrintable(engineName(e))) << int(e) << true;
        }
    }
    void failureAtAnyStatementLeavesEverythingAsBefore()
    {
        QFETCH(int, engine);
        QFETCH(bool, receipt);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        const QString before = everything();
        // Read before the listener is set, so the statement that fetches the lines is not counted
        // among those of the sale.
        const SaleLines sold = lines(receipt ? ReceiptLines : BasketLines);
        int failAt = 0;
        // Each round fails one statement further on. If a sale issues 8 statements, rounds 1 to 8
        // fail and round 9 sees only 8, so it completes and ends the loop. The database needs no
        // reset between rounds because each failed one must leave it unchanged.
        for (bool failed = true; failed;) {
            ++failAt;
            int seen = 0;
            // The listener hears of a statement before it is executed, so throwing here keeps it
            // from running. Equality rather than "at least" makes just one statement fail;
            // whatever the sale issues afterwards to clean up goes through.
            DbTrace::setListener([&](const QString &sql) {
                if (++seen == failAt)
                    throw DbError(QStringLiteral("Сбой, устроенный тестом"), QString(), sql);
            });
            m_probe->received.clear();
            ScriptedPrompt prompt;
            const SaleOfLines sale =
                SellLines(*m_command, m_rows, sold, receipt ? LinesSale::AllOrNothing : LinesSale::WhatIsInStock,
                          Clock::today(), receipt ? markPaid : removeFromBasket);
            // Removed before the checks, since everything() issues statements too and would raise
            // the count or run into the failure itself.
            DbTrace::setListener({});
            failed = seen >= failAt;
            if (!failed)
                break;
            QVERIFY2(sale.result == SaleOfLines::Result::Failed, qPrintable(QString::number(failAt)));
            // The error comes back in the result with its text; SellLines does not let the
            // exception out.
            QCOMPARE(sale.error, QStringLiteral("Сбой, устроенный тестом"));
            QVERIFY(sale.sold.isEmpty());
            QVERIFY(!SessionState.CurrentConnection->inTransaction());
            QCOMPARE(everything(), before);
            QCoreApplication::processEvents();
            QCOMPARE(m_probe->received, (QList<QPair<int, int>>{}));
        }
        // The run that met no failure sold: the failures were the sale's own statements, all of them.
        QVERIFY(failAt > 6); // at least two lines of three statements each
        // Shows that the snapshot does change when a sale succeeds; otherwise the equal snapshots
        // above would prove little.
        QVERIFY(everything() != before);
    }

    // The windows' handlers run once the sale is committed: what they read is the database as the
    // commit left it, never rows of an open transaction.
    void windowsReadTheCommittedSale_data() { addEngineColumnRows(); }
    void windowsReadTheCommittedSale()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        QList<bool> inTransaction;
        QStringList seen;
        m_probe->handler = [&](int code) {
            // Each sold article also brings two other codes. Skipping them leaves one entry per
            // article, two in all.
            if (code != Notify::GoodsChanged)
                return;
            inTransaction << SessionState.CurrentConnection->inTransaction();
            seen << everything();
        };
        const SaleOfLines sale = SellLines(*m_command, m_rows, lines(BasketLines), LinesSale::WhatIsInStock,
                                           Clock::today(), removeFromBasket);
        QCOMPARE(sale.result, SaleOfLines::Result::Sold);
        // Still empty once SellLines has returned: no handler ran during the call itself.
        QVERIFY(inTransaction.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(inTransaction, (QList<bool>{false, false}));
        // Both reads equal the final state. The handler told about the filter already finds the
        // plugs sold and the basket lines gone.
        QCOMPARE(seen, (QStringList{everything(), everything()}));
    }

    void clerksDateRuleComesFirst_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("administrator");
        // An offset instead of a date, so the cases mean the same on whatever day the test runs.
        QTest::addColumn<int>("lastSaleFromToday"); // days
        QTest::addColumn<bool>("sells");
        for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
            const QByteArray n = engineName(e).toLatin1();
            QTest::addRow("%s: clerk, last sale tomorrow (the clock set back)", n.data())
                << int(e) << false << 1 << false;
            QTest::addRow("%s: clerk, last sale today", n.data()) << int(e) << false << 0 << true;
            QTest::addRow("%s: administrator, last sale tomorrow", n.data()) << int(e) << true << 1 << true;
        }
    }
    void clerksDateRuleComesFirst()
    {
        QFETCH(int, engine);
        QFETCH(bool, administrator);
        QFETCH(int, lastSaleFromToday);
        QFETCH(bool, sells);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        const QDate today = Clock::today();
        SessionState.IsAdministrator = administrator;
        SessionState.LastSaleDate = today.addDays(lastSaleFromToday);
        // Fetched before the listener is set, so that the recorded statements are those of
        // SellLines alone.
        const SaleLines basket = lines(BasketLines);
        QStringList statements;
        DbTrace::setListener([&](const QString &sql) { statements << sql; });
        ScriptedPrompt prompt;
        // No completion is passed here: a sale can do without one, and the basket then keeps its
        // lines.
        const SaleOfLines sale = SellLines(*m_command, m_rows, basket, LinesSale::WhatIsInStock, today);
        DbTrace::setListener({});
        QCOMPARE(sale.result, sells ? SaleOfLines::Result::Sold : SaleOfLines::Result::DateRefused);
        if (sells)
            return;
        // The refusal is decided from the session state before any statement is issued.
        QVERIFY(statements.isEmpty());
        // SellLines shows this message itself, unlike a shortage of stock, which it only returns
        // to the caller.
        QCOMPARE(prompt.errors(), QStringList{SaleDateRefusal(today, SessionState.LastSaleDate, today)});
        QVERIFY(prompt.errors().first().startsWith(QStringLiteral("Дата последней продажи больше текущей даты:\r\n")));
    }

    // Two workstations add the same article to one receipt at once: one line of two pieces.
    void twoConnectionsAddingOneArticleGiveOneLine_data() { addEngineColumnRows(); }
    void twoConnectionsAddingOneArticleGiveOneLine()
    {
        QFETCH(int, engine);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        DbCommand first(m_db->connectionString());
        // Opened as a connection of its own to play the second workstation. The check below guards
        // that premise, as on one shared connection there would be no race.
        DbCommand second(DbConnection::open(m_db->connectionString()));
        QVERIFY(&first.connection() != &second.connection());
        DbRecordSet firstRows, secondRows;
        bool raced = false;
        // Stays empty if the listener never meets the insert. The comparison with NewLine then
        // fails, so a reworded insert cannot quietly turn the race off.
        std::optional<ReceiptLineAdd> secondAdd;
        // Between the first one's count and its insert, the second one adds the article.
        DbTrace::setListener([&](const QString &sql) {
            if (raced || !sql.startsWith(QStringLiteral("INSERT INTO [Чек_товар]")))
                return;
            // Set before the nested call, because that call's own insert passes through the same
            // listener and would otherwise start yet another add.
            raced = true;
            // Runs to its end inside the first add's trace call. SQLite allows one writer at a
            // time, so the first add must not hold a write lock at this point: it cannot go on
            // until the second returns.
            secondAdd = AddToReceipt(second, secondRows, 1, Belt, 1);
        });
        const ReceiptLineAdd firstAdd = AddToReceipt(first, firstRows, 1, Belt, 1);
        DbTrace::setListener({});
        QCOMPARE(secondAdd, ReceiptLineAdd::NewLine);
        // The first add had found no line, but its insert meets the one just written. It has to
        // fall back to raising the number, which gives 1 + 1 = 2 belts.
        QCOMPARE(firstAdd, ReceiptLineAdd::OneMore);
        QCOMPARE(text(QStringLiteral("SELECT id_goods, num FROM [Чек_товар] WHERE id_check = 1 ORDER BY id_goods")),
                 QStringLiteral("1 2|2 4|3 2"));
        // A line that is there gains one piece, whatever a new line would have had.
        QCOMPARE(AddToReceipt(first, firstRows, 1, Filter, 5), ReceiptLineAdd::OneMore);
        // The add above passed 5, yet the line went from 2 to 3: the number given counts only for
        // a new line.
        QCOMPARE(text(QStringLiteral("SELECT num FROM [Чек_товар] WHERE id_check = 1 AND id_goods = 1")), "3");
        // The pair is unique in the table itself.
        first.setCommandText(QStringLiteral("INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 2, 1)"));
        QVERIFY_THROWS_EXCEPTION(DbError, first.execute());
    }

    void receiptGoesWithItsLines_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("fails");
        for (Engine e : {Engine::Sqlite, Engine::PostgreSql}) {
            QTest::addRow("%s: deleted", qPrintable(engineName(e))) << int(e) << false;
            QTest::addRow("%s: the receipt's delete fails", qPrintable(engineName(e))) << int(e) << true;
        }
    }
    void receiptGoesWithItsLines()
    {
        QFETCH(int, engine);
        QFETCH(bool, fails);
        SKIP_UNAVAILABLE(engine);
        open(engine);
        if (fails)
            DbTrace::setListener([](const QString &sql) {
                // Only the delete of the receipt itself is stopped. If its lines have been deleted
                // by then, that has to be undone, which the count of 2 below confirms.
                if (sql.startsWith(QStringLiteral("DELETE FROM [Товарный чек]")))
                    throw DbError(QStringLiteral("Сбой, устроенный тестом"));
            });
        // DeleteReceipt lets the error out to its caller, where SellLines turns it into a result.
        if (fails)
            QVERIFY_THROWS_EXCEPTION(DbError, DeleteReceipt(*m_command, 1));
        else
            DeleteReceipt(*m_command, 1);
        DbTrace::setListener({});
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
        // Receipt 1 is the only one in the fixture, so plain counts are enough: 2 lines and 1
        // receipt if the delete failed, none of either if it went through.
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM [Чек_товар]")), fails ? "2" : "0");
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM [Товарный чек]")), fails ? "1" : "0");
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it is
// included below, after the definition.
QTEST_MAIN(TestSellLines)
#include "tst_sell_lines.moc"
