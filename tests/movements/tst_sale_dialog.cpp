/*
 * Exercises the sale dialog against real databases and checks three things after each action: the
 * rows written, the notifications that reached the main window, and the boxes the clerk saw. A
 * test opens a fresh database with one article, registers with script() what the clerk does,
 * prepares the dialog for a new sale or a change, and calls showModal(), during which the script
 * runs. Posted notifications arrive after flush(). The tests share the session state, the settings
 * and one recorder in place of the main window, so init() and cleanup() put these back around each
 * data row.
 */
#include "controls/combo_box_ado.h"
#include "controls/data_module.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "data/connection/connection_string.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"
#include "data/sqlite/sqlite_file.h"
#include "movements/sale_dialog.h"
#include "movements/up_down_arrows.h"
#include "queued_input.h"
#include "scripted_prompt.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_database.h"
#include "test_databases.h"
#include "test_env.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Stands in for the main window: keeps every notification that reaches it, in order.
class NotificationRecorder : public QObject
{
public:
    // Pairs of code and argument, both as they were sent.
    QList<QPair<int, int>> received;
    // What the other windows do when the notification reaches them, if anything.
    std::function<void(int code)> handler;
    // The codes alone, for tests to which the arguments do not matter.
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto &r : received)
            out << r.first;
        return out;
    }

protected:
    // Catches sent and posted notifications alike, since both end up in event(). Other events go
    // on to QObject.
    bool event(QEvent *e) override
    {
        if (e->type() == BroadcastEvent::EventType) {
            const auto *b = static_cast<BroadcastEvent *>(e);
            // Recorded before the handler runs, so the order in received is the order of arrival
            // even if the handler causes further notifications.
            received.append({b->code, b->argument});
            if (handler)
                handler(b->code);
            return true;
        }
        return QObject::event(e);
    }
};

// Notes for every box whether the session's transaction was open while it was shown.
class BoxWatchingPrompt : public ScriptedPrompt
{
public:
    // One entry for each message box; questions do not come through message() and leave no entry.
    QList<bool> transactionOpen;
    // SQLite: whether another program could write to the file at once while the box was on screen.
    QList<bool> othersCouldWrite;
    // Takes its measurements while the dialog's code is waiting for the box, which is the moment
    // when a clerk could leave the rows locked for a long time. The base class then records the
    // box as usual.
    void message(const QString &title, const QString &text, UserPrompt::Icon icon) override
    {
        // Without a session connection the entry is false and nothing is dereferenced.
        transactionOpen << (SessionState.CurrentConnection && SessionState.CurrentConnection->inTransaction());
        const ConnectionTarget target = resolveConnectionString(SessionState.ConnectionString);
        if (target.engine == Engine::Sqlite) {
            // Tries a real write through a second connection that does not wait for a lock. An
            // error means the file is locked, which is a result here and not a failure. A
            // successful try leaves a row in "страны", a table the tests do not count.
            try {
                SqliteFile other(target.database, SqliteFile::Mode::ReadWrite, 0);
                other.exec(QStringLiteral("INSERT INTO \"страны\" (named) VALUES ('Другое рабочее место')"));
                othersCouldWrite << true;
            } catch (const DbError &) {
                othersCouldWrite << false;
            }
        }
        ScriptedPrompt::message(title, text, icon);
    }
};

// The ID is also written as a plain 17 in the SQL texts below, so the two have to change together.
constexpr int Goods = 17;
const QString GoodsName = QStringLiteral("Фильтр масляный");

// Day format of the program's locale, as the refusal texts show it.
QString shortDate(const QDate &d)
{
    return appLocale().toString(d, QLocale::ShortFormat);
}

// Builds the whole text of a refused date: the reason, the date objected to, and today. Lines are
// parted by CR LF, and the comparison is exact, so a changed blank in the dialog's text fails the
// tests.
QString dateRefusal(const QString &reason, const QDate &shown)
{
    return reason + "\r\nДата продажи : " + shortDate(shown) + "\r\nТекущая дата : " + shortDate(Clock::today()) +
           "\r\nПродажа товара невозможна.\r\nПригласите Администратора для устранения ошибки!";
}

} // namespace

// One dialog per data row, created by open() and dropped by cleanup(). A test may show it several
// times, as the running program does, which is how state left over from an earlier showing comes
// to light.
class TestSaleDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<SettingsStore> m_settings;
    // Lives as long as the test object. MainWindowHandle points to it from initTestCase() to
    // cleanupTestCase().
    NotificationRecorder m_main;
    QString m_cs;
    std::unique_ptr<DbCommand> m_command;
    std::unique_ptr<DbRecordSet> m_rows;
    std::unique_ptr<TFormSale> m_sale;

    // A fresh database on the engine with one article: 5 delivered, none sold.
    void open(const QString &engine)
    {
        // The session's connection has to stand before the dialog is created and used. cleanup()
        // takes these objects down in the opposite order.
        m_cs = TestDatabase::create(engine);
        SessionState.ConnectionString = m_cs;
        SessionState.CurrentConnection = sessionConnection(m_cs);
        // Keeps the rule the tests check after each sale: remainder = in - out, here 5 - 0 = 5.
        TestDatabase::exec(m_cs, {QStringLiteral("INSERT INTO [Товар] (ID, Named, Price, [in], [out], remainder) "
                                                 "VALUES (17, '%1', 150.00, 5, 0, 5)")
                                      .arg(GoodsName)});
        m_command = std::make_unique<DbCommand>(m_cs);
        m_rows = std::make_unique<DbRecordSet>();
        m_sale = std::make_unique<TFormSale>();
    }
    // An SQL NULL reads as 0 here, so a SUM over an empty table can be compared with 0 like a
    // count.
    int number(const QString &sql) const { return TestDatabase::scalar(m_cs, sql).toInt(); }
    int goodsColumn(const char *column) const
    {
        // The brackets are needed because column names such as "in" are SQL keywords.
        return number(QStringLiteral("SELECT [%1] FROM [Товар] WHERE ID = 17").arg(QLatin1String(column)));
    }
    // A recorded sale of the article, as the sales list changes it; returns its ID.
    int recordSale(int quantity, const QDate &day)
    {
        // The right-hand sides of an UPDATE read the old values, so a sale of 3 gives out = 0 + 3
        // and remainder = 5 - 0 - 3 = 2. Both %1 are filled by the one arg().
        TestDatabase::exec(
            m_cs, {QStringLiteral("INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (17, %1, 150.00, %2)")
                       .arg(quantity)
                       .arg(SqlDate(day)),
                   QStringLiteral("UPDATE [Товар] SET [out] = [out] + %1, remainder = [in] - [out] - %1 WHERE ID = 17")
                       .arg(quantity)});
        // The highest ID is the row just inserted, as no one else writes to this database.
        return number(QStringLiteral("SELECT MAX(id) FROM [Уход]"));
    }

    // Answers the dialog as its modal loop would run it: shown, the actions, and the result it
    // ended with; a dialog the actions left open is closed with Cancel and reported in stayedOpen.
    void script(ScriptedPrompt &prompt, std::function<void(TFormSale *)> actions, bool *stayedOpen = nullptr)
    {
        // The handler runs later, inside showModal(), after script() has returned. So the actions
        // are copied into it, while stayedOpen and whatever the actions capture by reference must
        // live until showModal() is back.
        prompt.answerDialog([actions, stayedOpen](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            // Clears the result of an earlier showing of the same dialog, as exec() would do.
            // Otherwise an old Accepted could pass for the result of this one.
            sale->setResult(0);
            sale->show();
            actions(sale);
            // A click on OK or "Отмена" that closes the dialog hides it, so being visible after
            // the actions means the dialog refused to close.
            const bool open = sale->isVisible();
            if (stayedOpen)
                *stayedOpen = open;
            // A dialog left open therefore returns Rejected. Tests that expect it to stay open
            // check both the Rejected result and stayedOpen.
            if (open)
                sale->reject();
            return sale->result();
        });
    }
    // A whole new sale of the article in one call: the quantity is typed over the one offered, OK
    // is clicked, price and date stay as the dialog set them.
    int sell(ScriptedPrompt &prompt, const QString &quantity, bool *stayedOpen = nullptr)
    {
        script(
            prompt,
            [quantity](TFormSale *s) {
                s->edQuantity->setText(quantity);
                s->btOk->click();
            },
            stayedOpen);
        // The script is registered first and the dialog prepared after it, but the script runs
        // within showModal(), so it sees the prepared fields.
        m_sale->prepareNewSale(GoodsName, Goods);
        return m_sale->showModal();
    }
    // Delivers the posted notifications. The second pass takes up events that were posted while
    // the first one was being handled.
    void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // The environment comes first, before the settings store is opened.
        testEnvironment();
        m_settings = std::make_unique<SettingsStore>();
        SessionState.Settings = m_settings.get();
        // Notifications meant for the main window go to the recorder from here on.
        MainWindowHandle = &m_main;
    }

    // Sets the session to a clerk with no last sale date, no current category and no remembered
    // order sheet. Tests that need something else set it after this, so the order of the rows has
    // no influence.
    void init()
    {
        SKIP_ROWS_OF_UNAVAILABLE_ENGINES();
        SessionState.IsAdministrator = false;
        SessionState.LastSaleDate = {};
        CurrentCategoryName.clear();
        WriteSettingInteger(SessionState.Settings, Settings::Key, Settings::LastOrderList, true, 0);
        m_main.received.clear();
        // A handler set by a test refers to that test's local variables, so it must not survive
        // into the next row.
        m_main.handler = nullptr;
    }

    void cleanup()
    {
        // Undone here and not in the test that changes the locale, because a failed comparison
        // leaves the test before its end. The texts expected elsewhere are Russian.
        setAppLocaleOverride(QLocale(QLocale::Russian, QLocale::Russia));
        m_sale.reset();
        m_rows.reset();
        m_command.reset();
        // The dialog and the commands are gone by now, so nothing that may still use the
        // connection outlives it.
        SessionState.CurrentConnection.reset();
        SessionState.ConnectionString.clear();
    }

    void cleanupTestCase()
    {
        // Both pointers lead to members of this object, so they are cleared before those members
        // are destroyed.
        MainWindowHandle = nullptr;
        SessionState.Settings = nullptr;
    }

    void newSaleIsRecordedAndAnnounced_data() { TestDatabase::addEngineRows(); }
    void newSaleIsRecordedAndAnnounced()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        QString caption, price;
        int maximum = 0;
        // Reads what the dialog offers before touching it, then sells 2 of the 5. The values are
        // compared after the dialog has ended, outside the handler.
        script(prompt, [&](TFormSale *s) {
            caption = s->windowTitle();
            price = s->edPrice->text();
            maximum = s->udQuantity->maximum();
            s->edQuantity->setText(QStringLiteral("2"));
            s->btOk->click();
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        QCOMPARE(m_sale->showModal(), int(QDialog::Accepted));
        flush();

        // The number in the title is the ID of the sale; a new one has none yet and shows 0.
        // changeOfASale expects the real ID at this place.
        QCOMPARE(caption, QStringLiteral("Продажа / Списание товара (0)"));
        QCOMPARE(price, formatMoney(Money::fromWhole(150)));
        // The arrows go up to the stock, so they cannot offer more than can be sold.
        QCOMPARE(maximum, 5);
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход] WHERE id_goods = 17 AND quantity = 2 AND price = 150"), 1);
        QCOMPARE(TestDatabase::scalar(m_cs, "SELECT [date] FROM [Уход]").toDate(), Clock::today());
        QCOMPARE(goodsColumn("out"), 2);
        // Checked twice on purpose: once as the rule remainder = in - out, once as the number 5 -
        // 2 = 3.
        QCOMPARE(goodsColumn("remainder"), goodsColumn("in") - goodsColumn("out"));
        QCOMPARE(goodsColumn("remainder"), 3);
        // The order counts as well as the contents: the article's change first, then the
        // recalculation, then the new last sale date as a day number.
        QCOMPARE(m_main.received, (QList<QPair<int, int>>{{Notify::GoodsChanged, Goods},
                                                          {Notify::RecalcLastSaleDate, 0},
                                                          {Notify::LastSaleDate, DayNumber(Clock::today())}}));
        // The dialog adds up what was sold, and the field beside it shows the same number.
        QCOMPARE(m_sale->soldTotal(), 2);
        QCOMPARE(m_sale->edQuantity_all->text(), QStringLiteral("2"));
        QVERIFY(prompt.shown.size() == 1); // the dialog itself, no box
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
    }

    // Each sale writes a token of its own with it, by which a commit that lost its answer is found
    // again; a database not upgraded yet has no column for it and sells as before.
    void everySaleCarriesATokenOfItsOwn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("upgraded");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e)) << e << true;
            // Imitates an older database by taking the column away again, so the same test covers
            // both states.
            QTest::newRow(qPrintable(e + " made before the tokens")) << e << false;
        }
    }
    void everySaleCarriesATokenOfItsOwn()
    {
        QFETCH(QString, engine);
        QFETCH(bool, upgraded);
        open(engine);
        // The index goes before its column, since SQLite refuses to drop a column that an index
        // still uses.
        if (!upgraded)
            SessionState.CurrentConnection->runScript(
                QStringLiteral("DROP INDEX \"уход_по_метке\";\nALTER TABLE \"уход\" DROP COLUMN \"token\";"));
        // A prompt of its own for each of the two sales, so that one shown entry means the dialog
        // and no box. 1 and 2 pieces leave 5 - 3 = 2.
        for (const char *quantity : {"1", "2"}) {
            ScriptedPrompt prompt;
            QCOMPARE(sell(prompt, quantity), int(QDialog::Accepted));
            QCOMPARE(prompt.shown.size(), 1);
        }
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 2);
        QCOMPARE(goodsColumn("remainder"), 2);
        // Without the column the queries below could not run; that both sales were recorded is
        // already checked.
        if (!upgraded)
            return;
        // COUNT(DISTINCT) ignores NULL, so 2 means two different tokens. The next check says
        // outright that none is missing.
        QCOMPARE(number("SELECT COUNT(DISTINCT [token]) FROM [Уход]"), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход] WHERE [token] IS NULL"), 0);
    }

    void refusedSaleWritesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        const QString notInStock = QStringLiteral("Заданного количества товара [%1] нет в наличаи").arg(GoodsName);
        const QString badInput = QStringLiteral("Некорректо заданы параметры");
        for (const QString &e : TestDatabase::engines()) {
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference, and QTestData cannot be copied. The rows dereference it to stream their
            // values in.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("one more than available") << e << "6" << notInStock;
            *row("negative quantity") << e << "-1" << notInStock;
            *row("zero") << e << "0" << badInput;
            *row("not a whole number") << e << "1,5" << badInput;
            *row("empty") << e << "" << badInput;
        }
    }
    void refusedSaleWritesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        open(engine);
        BoxWatchingPrompt prompt;
        // A refused new sale still closes the dialog with Accepted; the refusal shows in the
        // message, the tables and the missing notifications. The change of a sale to a text that
        // is no number behaves otherwise and keeps the dialog open.
        QCOMPARE(sell(prompt, quantity), int(QDialog::Accepted));
        flush();
        // The first entry is the dialog itself, so mid(1) leaves the boxes. The comparison also
        // proves that there was just one.
        QCOMPARE(prompt.texts().mid(1), QStringList{message});
        QCOMPARE(prompt.shown.at(1).title, QStringLiteral("Информация"));
        // Told once the transaction is over: no box waits for the clerk while the rows are locked.
        QCOMPARE(prompt.transactionOpen, QList<bool>{false});
        // Other engines leave othersCouldWrite empty, since the try with a second writer is made
        // for SQLite files alone.
        if (engine == QLatin1String("sqlite"))
            QCOMPARE(prompt.othersCouldWrite, QList<bool>{true});
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 0);
        QCOMPARE(goodsColumn("out"), 0);
        QVERIFY(m_main.received.isEmpty());
    }

    // The server refuses the sale only at its COMMIT (a deferred check): the error is shown, nothing
    // is written, and no window heard of the sale, so none shows it and nothing needs undoing.
    void aCommitTheServerRefusesLeavesTheWindowsAsTheDatabaseIs()
    {
        // Deferred constraint triggers are what this test is built on, so it runs on PostgreSQL or
        // not at all.
        if (!engineAvailable(Engine::PostgreSql))
            QSKIP("TARVIN_TEST_PG is not set: no PostgreSQL server for this run");
        open(QStringLiteral("postgresql"));
        // INITIALLY DEFERRED moves the trigger from the INSERT to the COMMIT. All statements of
        // the sale succeed and the failure comes at the last possible moment, after the point
        // where a program might already have told its windows.
        SessionState.CurrentConnection->runScript(QStringLiteral(
            "CREATE FUNCTION refuse_at_commit() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'отказано при "
            "подтверждении'; END $$ LANGUAGE plpgsql;\n"
            "CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT ON \"уход\" DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW EXECUTE FUNCTION refuse_at_commit();"));
        BoxWatchingPrompt prompt;
        bool stayedOpen = false;
        // Unlike a refused quantity, an error keeps the dialog open, so the result is the Rejected
        // that script() gives when it closes it.
        QCOMPARE(sell(prompt, QStringLiteral("2"), &stayedOpen), int(QDialog::Rejected));
        flush();
        QVERIFY(stayedOpen);
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().contains(QStringLiteral("не подтвердила транзакцию")),
                 qPrintable(prompt.errors().first()));
        // The error box, too, appears after the transaction has ended and not while it is open.
        QCOMPARE(prompt.transactionOpen, QList<bool>{false});
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 0);
        QCOMPARE(goodsColumn("out"), 0);
        // An empty list proves the order inside the dialog: commit first, then announce.
        QCOMPARE(m_main.received, (QList<QPair<int, int>>{}));
    }

    void wholeStockCanBeSold_data() { TestDatabase::addEngineRows(); }
    void wholeStockCanBeSold()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        // The border case of the stock check: 5 of 5 is allowed and leaves 0, while
        // refusedSaleWritesNothing has 6 refused.
        QCOMPARE(sell(prompt, "5"), int(QDialog::Accepted));
        QCOMPARE(goodsColumn("remainder"), 0);
        QCOMPARE(prompt.shown.size(), 1);
    }

    void dateRules_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("pickerDays");   // the date set in the picker, days from today
        QTest::addColumn<int>("lastSaleDays"); // the last sale date, days from today
        QTest::addColumn<QString>("reason");   // empty: sold
        QTest::addColumn<int>("soldDays");     // the day of the sale recorded, days from today
        // Three separate reasons: the chosen day is before today, after today, or the last
        // recorded sale lies after today, which points to a wrong clock.
        const QString past = QStringLiteral("Вы не можете продать товар датой прошлого периода:");
        const QString future = QStringLiteral("Вы не можете продать товар датой будущего периода:");
        const QString clock = QStringLiteral("Дата последней продажи больше текущей даты:");
        for (const QString &e : TestDatabase::engines()) {
            // The column lastSaleDays matters for clerks alone: with 1 or 2 the clock reason wins
            // even over a wrong picker date, while the administrator sells regardless.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("clerk, today") << e << false << 0 << 0 << QString() << 0;
            *row("clerk, yesterday") << e << false << -1 << -3 << past << 0;
            *row("clerk, tomorrow") << e << false << 1 << 0 << future << 0;
            *row("clerk, last sale after today") << e << false << 0 << 1 << clock << 0;
            *row("clerk, last sale after today wins over a past date") << e << false << -1 << 2 << clock << 0;
            *row("administrator, yesterday") << e << true << -1 << 0 << QString() << -1;
            // A sale dated tomorrow would lock every clerk out: the administrator's picker stops at today.
            *row("administrator, tomorrow, last sale after today") << e << true << 1 << 2 << QString() << 0;
        }
    }
    void dateRules()
    {
        QFETCH(QString, engine);
        QFETCH(bool, administrator);
        QFETCH(int, pickerDays);
        QFETCH(int, lastSaleDays);
        QFETCH(QString, reason);
        QFETCH(int, soldDays);
        open(engine);
        const QDate today = Clock::today();
        SessionState.IsAdministrator = administrator;
        // Set before the dialog is shown, as a session with that last sale would have it.
        SessionState.LastSaleDate = today.addDays(lastSaleDays);
        ScriptedPrompt prompt;
        bool pickerEnabled = false;
        QDate latest;
        // The date is set through code, which works on the disabled picker of a clerk too. So the
        // check behind OK is tested and not just the disabled control.
        script(prompt, [&](TFormSale *s) {
            pickerEnabled = s->dtSaleDate->isEnabled();
            latest = s->dtSaleDate->maximumDate();
            // QDateEdit holds a date beyond its maximum back to the maximum. That is how the
            // administrator's "tomorrow" becomes today and soldDays is 0 in that row.
            s->dtSaleDate->setDate(today.addDays(pickerDays));
            s->btOk->click();
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        // Accepted in the refused rows as well, because a refusal closes the dialog.
        QCOMPARE(m_sale->showModal(), int(QDialog::Accepted));
        flush();
        QCOMPARE(pickerEnabled, administrator);
        if (administrator)
            QCOMPARE(latest, today);
        if (reason.isEmpty()) {
            QCOMPARE(prompt.shown.size(), 1);
            // No quantity was typed, so the sale has the quantity 1 the dialog starts with.
            QCOMPARE(TestDatabase::scalar(m_cs, "SELECT [date] FROM [Уход] WHERE quantity = 1").toDate(),
                     today.addDays(soldDays));
            // The last notification carries the day of the sale, so a sale dated back by the
            // administrator announces yesterday and not today.
            QCOMPARE(m_main.received.last(), qMakePair(int(Notify::LastSaleDate), DayNumber(today.addDays(soldDays))));
        } else {
            // The text names the date that was objected to: the last sale's for the clock reason,
            // the picker's for the other two.
            const QDate shown = reason.startsWith(QStringLiteral("Дата последней")) ? SessionState.LastSaleDate
                                                                                    : today.addDays(pickerDays);
            QCOMPARE(prompt.shown.size(), 2);
            // The refusal is recorded as a question with the error icon, not as a message, so
            // errors() and BoxWatchingPrompt are not used for it here.
            QCOMPARE(prompt.shown[1].kind, QStringLiteral("question"));
            QCOMPARE(prompt.shown[1].icon, UserPrompt::Icon::Error);
            QCOMPARE(prompt.shown[1].text, dateRefusal(reason, shown));
            QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 0);
            QVERIFY(m_main.received.isEmpty());
        }
    }

    // Each showing starts on the quantity with its text selected, whatever had the focus the time
    // before: a typed number replaces it, Enter sells, Esc cancels.
    void keyboardStartsOnTheQuantity_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("shownBefore"); // a showing that ended with the focus on "Отмена"
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sold");
        for (const QString &e : TestDatabase::engines()) {
            // Return and the keypad's Enter are different key codes in Qt, so each has a row.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("first showing, Enter sells") << e << false << int(Qt::Key_Return) << int(QDialog::Accepted) << 3;
            *row("after \"Отмена\", Enter sells") << e << true << int(Qt::Key_Return) << int(QDialog::Accepted) << 3;
            *row("after \"Отмена\", keypad Enter sells")
                << e << true << int(Qt::Key_Enter) << int(QDialog::Accepted) << 3;
            *row("after \"Отмена\", Esc cancels") << e << true << int(Qt::Key_Escape) << int(QDialog::Rejected) << 0;
        }
    }
    void keyboardStartsOnTheQuantity()
    {
        QFETCH(QString, engine);
        QFETCH(bool, shownBefore);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(int, sold);
        open(engine);
        ScriptedPrompt prompt;
        // Leaves the dialog with the focus on "Отмена". If the next showing kept it there, Enter
        // would cancel instead of selling.
        if (shownBefore) {
            script(prompt, [](TFormSale *s) {
                s->btCancel->setFocus();
                s->btCancel->click();
            });
            m_sale->prepareNewSale(GoodsName, Goods);
            QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        }
        bool active = false;
        QWidget *focused = nullptr;
        QString selected, typed;
        // Does not use script(), because keys go to the widget that has the focus, and for that
        // the window must really be active and not just visible.
        prompt.answerDialog([&](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            sale->setResult(0);
            sale->show();
            sale->activateWindow();
            active = QTest::qWaitForWindowActive(sale);
            focused = QApplication::focusWidget();
            // Read before any key is sent, since typing replaces the selection.
            selected = sale->edQuantity->selectedText();
            if (focused) {
                // With the offered 1 selected the field becomes 3. Without the selection it would
                // be 13 or 31, more than the stock.
                QTest::keyClicks(focused, QStringLiteral("3"));
                typed = sale->edQuantity->text();
                QTest::keyClick(focused, Qt::Key(key));
            }
            // -1 is neither Accepted nor Rejected, so a key that failed to close the dialog cannot
            // match an expected result.
            if (sale->isVisible())
                sale->done(-1);
            return sale->result();
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        QCOMPARE(m_sale->showModal(), result);
        flush();
        QVERIFY(active);
        // Checked after the dialog has ended, together with whether the window was active at all;
        // a window that never became active fails first and explains the rest.
        QCOMPARE(focused, static_cast<QWidget *>(m_sale->edQuantity));
        QCOMPARE(selected, QStringLiteral("1"));
        QCOMPARE(typed, QStringLiteral("3"));
        // After Esc there is no sale, and COALESCE says openly that this counts as 0.
        QCOMPARE(number("SELECT COALESCE(SUM(quantity), 0) FROM [Уход]"), sold);
        QCOMPARE(goodsColumn("out"), sold);
    }

    // The price the dialog shows is the price recorded, under any locale's currency format, also
    // where the currency sign holds the decimal point ("B/.150.00").
    void recordsThePriceItShows_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QLocale>("locale");
        // A change reads the price from the recorded sale and a new sale from the article, so both
        // ways from database to field and back are covered.
        QTest::addColumn<bool>("change"); // a recorded sale changed, else a new sale
        const QList<QPair<const char *, QLocale>> locales = {
            {"Russian", QLocale(QLocale::Russian, QLocale::Russia)},
            {"Bulgarian", QLocale(QLocale::Bulgarian, QLocale::Bulgaria)},
            {"Danish", QLocale(QLocale::Danish, QLocale::Denmark)},
            {"American", QLocale(QLocale::English, QLocale::UnitedStates)},
            {"Panamanian", QLocale(QLocale::Spanish, QLocale::Panama)},
        };
        // Five locales with two kinds of sale make ten rows for each engine.
        for (const QString &e : TestDatabase::engines())
            for (const auto &[name, locale] : locales)
                for (const bool change : {false, true})
                    QTest::addRow("%s %s, %s", qPrintable(e), name, change ? "change" : "new sale")
                        << e << locale << change;
    }
    void recordsThePriceItShows()
    {
        QFETCH(QString, engine);
        QFETCH(QLocale, locale);
        QFETCH(bool, change);
        // Set before the dialog is created and filled. cleanup() returns to Russian.
        setAppLocaleOverride(locale);
        open(engine);
        // Starts the change from 3 pieces, so that after the sale of 2 both variants end with out
        // = 2 and can share the checks below.
        const int outgo = change ? recordSale(3, Clock::today()) : 0;
        ScriptedPrompt prompt;
        QString shown;
        // The price field is read and left alone. What is recorded must come from the text the
        // dialog wrote into it itself.
        script(prompt, [&](TFormSale *s) {
            shown = s->edPrice->text();
            s->edQuantity->setText(QStringLiteral("2"));
            s->btOk->click();
        });
        if (change)
            m_sale->prepareChange(GoodsName, outgo);
        else
            m_sale->prepareNewSale(GoodsName, Goods);
        QCOMPARE(m_sale->showModal(), int(QDialog::Accepted));
        // No box but the dialog: a price the dialog could not read back would show an error here.
        QCOMPARE(prompt.texts().mid(1), QStringList());
        QCOMPARE(shown, formatMoney(Money::fromWhole(150)));
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход] WHERE quantity = 2 AND price = 150"), 1);
        QCOMPARE(goodsColumn("out"), 2);
    }

    void changeOfASale_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("recordedDays"); // the sale's date, days from today
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<int>("out");
        QTest::addColumn<QString>("message"); // empty: changed
        // The text of a change names no article, unlike the one of a new sale.
        const QString notInStock = QStringLiteral("Заданного количества товара нет в наличаи");
        for (const QString &e : TestDatabase::engines()) {
            // All rows start from 3 sold of 5, so 2 are in stock. A change to 5 takes both, a
            // change to 6 would need a third, and 0 removes the sale.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("3 to 0 deletes the sale and gives 3 back") << e << false << 0 << "0" << 0 << 0 << QString();
            *row("3 to 1") << e << false << 0 << "1" << 1 << 1 << QString();
            *row("3 to 5, all that is in stock plus the old 3") << e << false << 0 << "5" << 1 << 5 << QString();
            *row("3 to 6, more than stock plus the old 3") << e << false << 0 << "6" << 1 << 3 << notInStock;
            *row("negative") << e << false << 0 << "-1" << 1 << 3 << QStringLiteral("Некорректо заданы параметры");
            *row("clerk, sale recorded yesterday")
                << e << false << -1 << "2" << 1 << 3
                << dateRefusal(QStringLiteral("Вы не можете продать товар датой прошлого периода:"),
                               Clock::today().addDays(-1));
            *row("administrator, sale recorded yesterday") << e << true << -1 << "2" << 1 << 2 << QString();
        }
    }
    void changeOfASale()
    {
        QFETCH(QString, engine);
        QFETCH(bool, administrator);
        QFETCH(int, recordedDays);
        QFETCH(QString, quantity);
        QFETCH(int, rowsLeft);
        QFETCH(int, out);
        QFETCH(QString, message);
        open(engine);
        SessionState.IsAdministrator = administrator;
        const QDate recorded = Clock::today().addDays(recordedDays);
        // Recorded through SQL on the day of the row, which a clerk could not do through the
        // dialog for yesterday.
        const int outgo = recordSale(3, recorded);
        ScriptedPrompt prompt;
        QString caption, shownQuantity;
        int minimum = -1, maximum = -1;
        // Takes note of the title, the offered quantity and the bounds of the arrows before the
        // new quantity is typed.
        script(prompt, [&](TFormSale *s) {
            caption = s->windowTitle();
            shownQuantity = s->edQuantity->text();
            minimum = s->udQuantity->minimum();
            maximum = s->udQuantity->maximum();
            s->edQuantity->setText(quantity);
            s->btOk->click();
        });
        m_sale->prepareChange(GoodsName, outgo);
        // The caller passes just the ID of the sale; the article is found through it before the
        // dialog is shown.
        QCOMPARE(m_sale->goodsId(), Goods);
        QCOMPARE(m_sale->showModal(), int(QDialog::Accepted));
        flush();

        QCOMPARE(caption, QStringLiteral("Продажа / Списание товара (%1)").arg(outgo));
        QCOMPARE(shownQuantity, QStringLiteral("3"));
        // 0 is allowed here, because a change to 0 is how a sale is taken back.
        QCOMPARE(minimum, 0);
        QCOMPARE(maximum, 5); // 2 in stock and the 3 of this sale
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), rowsLeft);
        QCOMPARE(goodsColumn("out"), out);
        // The rule remainder = in - out holds after refusals too, where out is still 3 and the
        // remainder 2.
        QCOMPARE(goodsColumn("remainder"), 5 - out);
        if (message.isEmpty()) {
            QCOMPARE(prompt.shown.size(), 1);
            // A change announces the article alone. The two notifications about the last sale date
            // belong to new sales.
            QCOMPARE(m_main.codes(), QList<int>{Notify::GoodsChanged});
            QCOMPARE(m_main.received.first().second, Goods);
            // The sale keeps the day it was made on, also when the administrator changes
            // yesterday's sale today. After a change to 0 there is no row left to ask.
            if (rowsLeft)
                QCOMPARE(TestDatabase::scalar(m_cs, "SELECT [date] FROM [Уход]").toDate(), recorded);
        } else {
            QCOMPARE(prompt.texts().mid(1), QStringList{message});
            QVERIFY(m_main.received.isEmpty());
        }
    }

    void changeAfterAnotherWorkstationChangedTheSale_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("meanwhile"); // what another workstation did after the dialog opened
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<int>("out");
        QTest::addColumn<QString>("message"); // empty: changed
        for (const QString &e : TestDatabase::engines()) {
            // Each row tells an old quantity from a fresh one. With 4 recorded there and 5 typed
            // here, one more is taken and out is 4 + 1 = 5; counting from the 3 the dialog had
            // opened with would give 4 + 2 = 6.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("3 changed to 4 there, then to 5 here: one more taken")
                << e << QStringList{"UPDATE [Уход] SET quantity = 4", "UPDATE [Товар] SET [out] = 4, remainder = 1"}
                << "5" << 1 << 5 << QString();
            *row("3 changed to 5 there, then to 4 here: one given back")
                << e << QStringList{"UPDATE [Уход] SET quantity = 5", "UPDATE [Товар] SET [out] = 5, remainder = 0"}
                << "4" << 1 << 4 << QString();
            *row("deleted there, then changed here")
                << e << QStringList{"DELETE FROM [Уход]", "UPDATE [Товар] SET [out] = 0, remainder = 5"} << "2" << 0
                << 0 << QStringLiteral("Продажа не изменена: её или её товар удалили на другом рабочем месте.");
        }
    }
    void changeAfterAnotherWorkstationChangedTheSale()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, meanwhile);
        QFETCH(QString, typed);
        QFETCH(int, rowsLeft);
        QFETCH(int, out);
        QFETCH(QString, message);
        open(engine);
        const int outgo = recordSale(3, Clock::today());
        ScriptedPrompt prompt;
        script(prompt, [&](TFormSale *s) {
            // Runs while the dialog is on screen, after it has read the 3, and through SQL, so no
            // notification tells the dialog about it.
            TestDatabase::exec(m_cs, meanwhile);
            s->edQuantity->setText(typed);
            s->btOk->click();
        });
        m_sale->prepareChange(GoodsName, outgo);
        // Also for the sale deleted elsewhere: the clerk is told by a message and the dialog
        // closes, since nothing is left to change.
        QCOMPARE(m_sale->showModal(), int(QDialog::Accepted));
        flush();
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), rowsLeft);
        QCOMPARE(goodsColumn("out"), out);
        // The sum of the sales must equal the article's out. With the sale deleted, the sum is
        // NULL and number() reads it as 0.
        QCOMPARE(number("SELECT SUM(quantity) FROM [Уход]"), out);
        QCOMPARE(goodsColumn("remainder"), 5 - out);
        QCOMPARE(prompt.texts().mid(1), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void changeToTextThatIsNoNumberKeepsTheDialogOpen_data() { TestDatabase::addEngineRows(); }
    // A text that is no number raises an error while the change is prepared, so the dialog stays
    // open and the clerk can correct it. The error quotes the text typed.
    void changeToTextThatIsNoNumberKeepsTheDialogOpen()
    {
        QFETCH(QString, engine);
        open(engine);
        const int outgo = recordSale(3, Clock::today());
        ScriptedPrompt prompt;
        bool stayedOpen = false;
        script(
            prompt,
            [](TFormSale *s) {
                s->edQuantity->setText(QStringLiteral("два"));
                s->btOk->click();
            },
            &stayedOpen);
        m_sale->prepareChange(GoodsName, outgo);
        // Rejected comes from script() closing the dialog that stayed open, which the next check
        // confirms.
        QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(prompt.errors().first().contains(QStringLiteral("два")));
        QCOMPARE(number("SELECT quantity FROM [Уход]"), 3);
        QCOMPARE(goodsColumn("out"), 3);
    }

    void failedSaleIsRolledBackAndShown_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("dropRemainder"); // the third statement of the sale fails
        for (const QString &e : TestDatabase::engines()) {
            // Two prices that cannot be recorded exactly as typed, and one database failure in the
            // middle of the sale. All three must look the same from outside: one error, nothing
            // written, nothing announced.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("price with two decimal separators") << e << "1,2,3" << false;
            *row("price finer than kopecks") << e << "150,005" << false;
            *row("failure after the outgo row and out are written") << e << QString() << true;
        }
    }
    void failedSaleIsRolledBackAndShown()
    {
        QFETCH(QString, engine);
        QFETCH(QString, price);
        QFETCH(bool, dropRemainder);
        open(engine);
        // With the column renamed, the statement that sets the remainder fails after the two
        // before it have succeeded. Their changes can disappear through the rollback alone.
        if (dropRemainder)
            SessionState.CurrentConnection->runScript(
                QStringLiteral("ALTER TABLE \"товар\" RENAME COLUMN \"remainder\" TO \"rest\";"));
        ScriptedPrompt prompt;
        bool stayedOpen = false;
        script(
            prompt,
            [&](TFormSale *s) {
                // The third row has no price text and keeps the valid price of the article, so the
                // renamed column is its one cause of failure.
                if (!price.isEmpty())
                    s->edPrice->setText(price);
                s->btOk->click();
            },
            &stayedOpen);
        m_sale->prepareNewSale(GoodsName, Goods);
        QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        flush();

        QVERIFY(stayedOpen);
        // The dialog and one error box.
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[1].kind, QStringLiteral("message"));
        QCOMPARE(prompt.shown[1].icon, UserPrompt::Icon::Error);
        QVERIFY(!prompt.shown[1].text.isEmpty());
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
        // The remainder is not asked for, because in the third row its column no longer has that
        // name.
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 0);
        QCOMPARE(goodsColumn("out"), 0);
        QVERIFY(m_main.received.isEmpty());
    }

    // Other windows' handlers run inside the sale, on the session's connection.
    // The other windows' handlers run once the sale is committed: whatever they do then, a failing
    // statement or a stray ROLLBACK, the sale stands and the clerk is told of a sale.
    void aFailureOfAnotherWindowAfterTheSale_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("pastTheDataLayer"); // the window ends a transaction on the server
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("another window's statement fails") << e << false;
            *row("another window ends a transaction") << e << true;
        }
    }
    void aFailureOfAnotherWindowAfterTheSale()
    {
        QFETCH(QString, engine);
        QFETCH(bool, pastTheDataLayer);
        open(engine);
        // A command of its own for the other window, on the same connection string as the dialog.
        DbCommand otherWindow(m_cs);
        QList<bool> inTransaction;
        m_main.handler = [&](int code) {
            // A sale sends three notifications; acting on one of them gives a single entry to
            // compare.
            if (code != Notify::GoodsChanged)
                return;
            // Asked before the handler does anything, so the value tells about the sale and not
            // about the handler's own statements.
            inTransaction << SessionState.CurrentConnection->inTransaction();
            if (pastTheDataLayer) {
                // Goes to the Qt driver directly. The connection object does not see this
                // statement, so its own count of transactions cannot protect the sale.
                QSqlQuery native(SessionState.CurrentConnection->database());
                // In PostgreSQL a failing statement spoils an open transaction, elsewhere a
                // ROLLBACK ends it. If the sale were not committed yet, either would undo it.
                native.exec(engine == QLatin1String("postgresql") ? QStringLiteral("SELECT nothing FROM \"нет\"")
                                                                  : QStringLiteral("ROLLBACK"));
                return;
            }
            // A list whose statement the database refuses; its own window reports it.
            try {
                DbRecordSet rows;
                otherWindow.setCommandText(QStringLiteral("SELECT nothing FROM [Нет таблицы]"));
                otherWindow.open(rows);
            } catch (const DbError &) {
            }
        };
        ScriptedPrompt prompt;
        bool stayedOpen = false;
        QCOMPARE(sell(prompt, QStringLiteral("2"), &stayedOpen), int(QDialog::Accepted));
        flush();
        // One entry and false: the sale was committed when the first window heard of it.
        QCOMPARE(inTransaction, QList<bool>{false});
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 1);
        QCOMPARE(goodsColumn("out"), 2);
        QCOMPARE(goodsColumn("remainder"), 3);
        // Whatever the handler did, the clerk sees a finished sale: the dialog has closed and no
        // error box came up.
        QVERIFY(!stayedOpen);
        QCOMPARE(prompt.errors().size(), 0);
    }

    // The sale runs no events while its transaction is open: a click or a key of the user, and the
    // other windows' timers, that arrive while it writes all wait until it is committed.
    void userInputWaitsForTheEndOfTheSale_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("click"); // otherwise a key typed into another window's field
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " click on another window's button")) << e << true;
            QTest::newRow(qPrintable(e + " key typed into another window's field")) << e << false;
        }
    }
    void userInputWaitsForTheEndOfTheSale()
    {
        QFETCH(QString, engine);
        QFETCH(bool, click);
        open(engine);
        // A second window with a button and a field, in place of another form of the program that
        // is open behind the sale.
        QWidget other;
        auto *button = new QPushButton(QStringLiteral("Продать ещё"), &other);
        auto *field = new QLineEdit(&other);
        field->move(0, 40);
        other.resize(200, 80);
        other.show();
        // Input can be queued for the window once it is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QList<bool> inputDuringTransaction;
        connect(button, &QPushButton::clicked,
                [&] { inputDuringTransaction << SessionState.CurrentConnection->inTransaction(); });
        connect(field, &QLineEdit::textEdited,
                [&] { inputDuringTransaction << SessionState.CurrentConnection->inTransaction(); });
        QList<bool> timerDuringTransaction;
        bool queued = false;
        // The input and the timer arrive while the sale's statements run.
        DbTrace::setListener([&](const QString &) {
            // The listener is called for the statements of the sale. It acts at the first one
            // inside the transaction and then never again, so one click or key and one timer are
            // queued.
            if (queued || !SessionState.CurrentConnection->inTransaction())
                return;
            queued = true;
            // A timer of 0 fires at the next pass of any event loop. It therefore betrays even a
            // single processEvents() within the transaction.
            QTimer::singleShot(0, [&] { timerDuringTransaction << SessionState.CurrentConnection->inTransaction(); });
            if (click)
                QueuedInput::click(button);
            else
                QueuedInput::keyPress(field, Qt::Key_5, "5");
        });
        ScriptedPrompt prompt;
        QCOMPARE(sell(prompt, QStringLiteral("2")), int(QDialog::Accepted));
        // The listener refers to local variables of this test, so it is taken off before they go
        // out of scope.
        DbTrace::setListener({});
        flush();
        // Makes sure that the input was queued at all; without this the two lists could be judged
        // on a sale that was never disturbed.
        QVERIFY(queued);
        // One entry each: the input was not lost, and when it was handled the transaction was
        // over.
        QCOMPARE(inputDuringTransaction, QList<bool>{false});
        QCOMPARE(timerDuringTransaction, QList<bool>{false});
        QCOMPARE(m_main.codes(), (QList<int>{Notify::GoodsChanged, Notify::RecalcLastSaleDate, Notify::LastSaleDate}));
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 1);
    }

    void failedChangeIsRolledBackAndShown_data() { TestDatabase::addEngineRows(); }
    void failedChangeIsRolledBackAndShown()
    {
        // The counterpart of failedSaleIsRolledBackAndShown for a change: the rollback must bring
        // back the 3 recorded pieces, not an empty table.
        QFETCH(QString, engine);
        open(engine);
        const int outgo = recordSale(3, Clock::today());
        // The outgo row and out are updated; the remainder statement fails.
        SessionState.CurrentConnection->runScript(
            QStringLiteral("ALTER TABLE \"товар\" RENAME COLUMN \"remainder\" TO \"rest\";"));
        ScriptedPrompt prompt;
        bool stayedOpen = false;
        script(
            prompt,
            [](TFormSale *s) {
                s->edQuantity->setText(QStringLiteral("1"));
                s->btOk->click();
            },
            &stayedOpen);
        m_sale->prepareChange(GoodsName, outgo);
        QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QCOMPARE(prompt.errors().size(), 1);
        // The new quantity 1 had been written to the sale before the failure, and out had been
        // lowered with it; both stand at 3 again.
        QCOMPARE(number("SELECT quantity FROM [Уход]"), 3);
        QCOMPARE(goodsColumn("out"), 3);
        QVERIFY(m_main.received.isEmpty());
    }

    void missingArticleDisablesSellingForThatShowingOnly_data() { TestDatabase::addEngineRows(); }
    void missingArticleDisablesSellingForThatShowingOnly()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        QString price;
        bool enabled = true;
        // The dialog still opens for an article that is not there, with a price of 0 and OK
        // disabled, so no sale can be started.
        script(prompt, [&](TFormSale *s) {
            price = s->edPrice->text();
            // The flag starts as true, so the check fails if the script never ran.
            enabled = s->btOk->isEnabled();
        });
        m_sale->prepareNewSale(QStringLiteral("Нет такого"), 99);
        QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        QCOMPARE(price, QStringLiteral("0"));
        QVERIFY(!enabled);

        // The same dialog shown for an article that exists. OK must be enabled again, or one
        // missing article would block selling until the program ends.
        script(prompt, [&](TFormSale *s) { enabled = s->btOk->isEnabled(); });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        QVERIFY(enabled);
    }

    void cancelWritesNothing_data() { TestDatabase::addEngineRows(); }
    void cancelWritesNothing()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        // Starts as true, so that false can come from the script alone.
        bool stayedOpen = true;
        script(
            prompt,
            [](TFormSale *s) {
                s->edQuantity->setText(QStringLiteral("2"));
                s->btCancel->click();
            },
            &stayedOpen);
        m_sale->prepareNewSale(GoodsName, Goods);
        QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        QVERIFY(!stayedOpen);
        // Cancelling also forgets which article and which sale the dialog was prepared for, so a
        // later reader of these IDs does not take them for a sale in progress.
        QCOMPARE(m_sale->goodsId(), 0);
        QCOMPARE(m_sale->outgoId(), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 0);
    }

    void orderSheetPreselection_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("lastOrderList");
        QTest::addColumn<int>("selected");
        for (const QString &e : TestDatabase::engines()) {
            // The name of the category comes first, compared without regard to letter case:
            // "фильтры" finds sheet 3 although 2 is stored. The stored sheet is used when no name
            // fits, and -1 means that nothing is selected.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("sheet named like the category, in other letter case, over LastOrderList") << e << "фильтры" << 2 << 3;
            *row("LastOrderList when no sheet is named like the category") << e << "Кузов" << 2 << 2;
            *row("LastOrderList naming a deleted sheet selects nothing") << e << "Кузов" << 7 << -1;
            *row("nothing stored, no such category") << e << "" << 0 << -1;
        }
    }
    void orderSheetPreselection()
    {
        QFETCH(QString, engine);
        QFETCH(QString, category);
        QFETCH(int, lastOrderList);
        QFETCH(int, selected);
        open(engine);
        TestDatabase::exec(m_cs, {"INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (1, 'Двигатель')",
                                  "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (2, 'Тормоза')",
                                  "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (3, 'Фильтры')"});
        // Both are set before the dialog is prepared, which is when it picks the sheet.
        CurrentCategoryName = category;
        WriteSettingInteger(SessionState.Settings, Settings::Key, Settings::LastOrderList, true, lastOrderList);
        ScriptedPrompt prompt;
        int shownId = 0, count = 0;
        script(prompt, [&](TFormSale *s) {
            count = s->cb_OrderLists->count();
            shownId = s->cb_OrderLists->SelectedID();
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        // All three sheets are offered whatever is selected, so an empty selection is not due to
        // an empty box.
        QCOMPARE(count, 3);
        QCOMPARE(shownId, selected);
        // The preselection is not a choice: the stored sheet stays.
        QCOMPARE(ReadSettingInteger(SessionState.Settings, Settings::Key, Settings::LastOrderList, true),
                 lastOrderList);
    }

    void choosingASheetIsRemembered_data() { TestDatabase::addEngineRows(); }
    void choosingASheetIsRemembered()
    {
        QFETCH(QString, engine);
        open(engine);
        TestDatabase::exec(m_cs, {"INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (4, 'Двигатель')",
                                  "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (9, 'Тормоза')"});
        ScriptedPrompt prompt;
        script(prompt, [](TFormSale *s) {
            // The sheets have the IDs 4 and 9, which differ from their indexes 0 and 1, so a
            // stored index would not pass for the ID.
            const int index = s->cb_OrderLists->IndexOfID(9);
            s->cb_OrderLists->setCurrentIndex(index);
            // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own
            // choice. It is emitted by hand to play the user; the preselection above, made by the
            // program, must not be stored.
            emit s->cb_OrderLists->activated(index);
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        QCOMPARE(ReadSettingInteger(SessionState.Settings, Settings::Key, Settings::LastOrderList, true), 9);
    }

    void orderLinesMergePerArticleSheetAndDay_data() { TestDatabase::addEngineRows(); }
    void orderLinesMergePerArticleSheetAndDay()
    {
        QFETCH(QString, engine);
        open(engine);
        TestDatabase::exec(m_cs, {"INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (1, 'Двигатель')",
                                  "INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (2, 'Тормоза')"});
        ScriptedPrompt prompt;
        bool stayedOpen = false;
        script(
            prompt,
            [](TFormSale *s) {
                // Picks the sheet by its ID, sets the number and clicks the button, so each call
                // makes one order as the clerk would.
                auto order = [s](int sheet, int quantity) {
                    s->cb_OrderLists->setCurrentIndex(s->cb_OrderLists->IndexOfID(sheet));
                    s->seQOrder->setValue(quantity);
                    s->sbAddToOrderList->click();
                };
                // The second order meets a line for the same article, sheet and day and is added
                // to it: 3 + 4 = 7. The third is for another sheet and gets its own line.
                order(2, 3);
                order(2, 4);
                order(1, 1);
            },
            &stayedOpen);
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        flush();
        // Ordering does not end the dialog; the clerk can go on to sell.
        QVERIFY(stayedOpen);
        QCOMPARE(number("SELECT COUNT(*) FROM [Лист заказа]"), 2);
        QCOMPARE(number("SELECT quantity FROM [Лист заказа] WHERE id_list = 2 AND id_goods = 17"), 7);
        QCOMPARE(number("SELECT quantity FROM [Лист заказа] WHERE id_list = 1 AND id_goods = 17"), 1);
        QCOMPARE(TestDatabase::scalar(m_cs, "SELECT [date] FROM [Лист заказа] WHERE id_list = 2").toDate(),
                 Clock::today());
        // Three copies of the same code: each order is announced, including the one that was
        // merged into an existing line.
        QCOMPARE(m_main.codes(), QList<int>(3, Notify::OrderLinesAdded));
    }

    void receiptLines_data() { TestDatabase::addEngineRows(); }
    void receiptLines()
    {
        QFETCH(QString, engine);
        open(engine);
        // One open receipt and one already paid. The paid one must not be offered, as offered
        // shows below.
        TestDatabase::exec(m_cs, {"INSERT INTO [Товарный чек] (NAMED) VALUES ('Иванов')",
                                  "INSERT INTO [Товарный чек] (NAMED, date_payed) VALUES ('Петров', '2024-03-01')"});
        // The database chose the ID, so it is looked up by name.
        const int receipt = number("SELECT ID FROM [Товарный чек] WHERE NAMED = 'Иванов'");
        ScriptedPrompt prompt;
        QStringList offered;
        QList<int> numbers;
        script(prompt, [&](TFormSale *s) {
            for (int i = 0; i < s->cb_CheckGoods->count(); ++i)
                offered << s->cb_CheckGoods->itemText(i);
            // With no receipt selected the click must neither write a line nor show an error.
            s->sbAddToReceipt->click(); // nothing selected: nothing happens
            numbers << number("SELECT COUNT(*) FROM [Чек_товар]");
            s->cb_CheckGoods->setCurrentIndex(s->cb_CheckGoods->IndexOfID(receipt));
            // The number applies to a new line. The second click finds the article on the receipt
            // already and raises the 5 by one to 6, it does not add 5 again.
            s->seQOrder->setValue(5);
            s->sbAddToReceipt->click();
            numbers << number("SELECT num FROM [Чек_товар]");
            s->sbAddToReceipt->click();
            numbers << number("SELECT num FROM [Чек_товар]");
            // Sold in the receipts window while the dialog was open: it takes no more goods.
            TestDatabase::exec(m_cs, {"UPDATE [Товарный чек] SET date_payed = '2024-03-02'"});
            s->sbAddToReceipt->click();
            // The line stays at 6, and the box has been refilled without the receipt that was paid
            // meanwhile.
            numbers << number("SELECT num FROM [Чек_товар]") << s->cb_CheckGoods->count();
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        QCOMPARE(offered, QStringList{"Иванов"});
        // In order: no line without a selection, a new line of 5, 6 after the second click, still
        // 6 after the refused one, and no receipt left to choose.
        QCOMPARE(numbers, (QList<int>{0, 5, 6, 6, 0}));
        QCOMPARE(prompt.texts().last(), QStringLiteral("Товар не добавлен: чек «Иванов» уже оплачен или удалён."));
        // The article has one line on the receipt however often it was added.
        QCOMPARE(number("SELECT COUNT(*) FROM [Чек_товар] WHERE id_goods = 17"), 1);
        // Sent, not posted: both arrived before the dialog went on.
        QCOMPARE(m_main.received,
                 (QList<QPair<int, int>>{{Notify::ReceiptLinesChanged, Goods}, {Notify::ReceiptLinesChanged, Goods}}));
    }

    void basket_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("alreadyThere");
        QTest::addColumn<int>("num"); // in the basket afterwards; 0: no line
        for (const QString &e : TestDatabase::engines()) {
            // In all three rows the dialog closes without a box; they differ in what the basket
            // holds afterwards. An article that is already there keeps its old number 1 and is not
            // raised by the 4 typed.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + " " + name)); };
            *row("added") << e << "2" << false << 2;
            *row("already in the basket") << e << "4" << true << 1;
            *row("not a whole number") << e << "2,5" << false << 0;
        }
    }
    void basket()
    {
        QFETCH(QString, engine);
        QFETCH(QString, quantity);
        QFETCH(bool, alreadyThere);
        QFETCH(int, num);
        open(engine);
        if (alreadyThere)
            TestDatabase::exec(m_cs, {"INSERT INTO [Корзина] (id_goods, num) VALUES (17, 1)"});
        ScriptedPrompt prompt;
        // Starts as true, so that the closing has to be reported by the script.
        bool stayedOpen = true;
        script(
            prompt,
            [&](TFormSale *s) {
                s->edQuantity->setText(quantity);
                s->sbAddToBasket->click();
            },
            &stayedOpen);
        m_sale->prepareNewSale(GoodsName, Goods);
        // Rejected, because putting goods into the basket is no sale.
        QCOMPARE(m_sale->showModal(), int(QDialog::Rejected));
        flush();
        QVERIFY(!stayedOpen);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM [Корзина]"), num ? 1 : 0);
        if (num)
            QCOMPARE(number("SELECT num FROM [Корзина] WHERE id_goods = 17"), num);
        // Just a line that was really written is announced; an article already in the basket and a
        // wrong quantity stay silent.
        const bool added = num && !alreadyThere;
        const QList<QPair<int, int>> announced =
            added ? QList<QPair<int, int>>{{Notify::BasketAdded, Goods}} : QList<QPair<int, int>>{};
        QCOMPARE(m_main.received, announced);
        // The basket takes nothing from the stock, so there is no row of a sale.
        QCOMPARE(number("SELECT COUNT(*) FROM [Уход]"), 0);
    }

    void priceTagList_data() { TestDatabase::addEngineRows(); }
    void priceTagList()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        QList<bool> putEnabled, removeEnabled;
        // Notes the state of both buttons after each step. It has the signature of a script action
        // and is used as one further down.
        auto buttons = [&](TFormSale *s) {
            putEnabled << s->sbPrice2List->isEnabled();
            removeEnabled << s->sbPrice2ListDel->isEnabled();
        };
        QStringList boxes;
        script(prompt, [&](TFormSale *s) {
            buttons(s);
            // Putting the article on the list swaps the two buttons, and taking it off swaps them
            // back, so that one of them is enabled at a time.
            s->sbPrice2List->click();
            buttons(s);
            s->sbPrice2ListDel->click();
            buttons(s);
            // Another window puts it on the list while the dialog is open.
            TestDatabase::exec(m_cs, {"INSERT INTO [Список печати ценников] (id_goods) VALUES (17)"});
            // The button is still enabled since the dialog has not heard of the other window's
            // row. The insert meets a duplicate, the clerk gets a notice, and the buttons are set
            // as if the article had just been put on.
            s->sbPrice2List->click();
            buttons(s);
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        flush();
        QCOMPARE(putEnabled, (QList<bool>{true, false, true, false}));
        QCOMPARE(removeEnabled, (QList<bool>{false, true, false, true}));
        QCOMPARE(prompt.texts().mid(1), QStringList{"Уже в списке!"});
        QCOMPARE(prompt.shown.last().title, QStringLiteral("Информация"));
        QCOMPARE(number("SELECT COUNT(*) FROM [Список печати ценников]"), 1);
        // Two announcements for three successful looking clicks: the duplicate changed nothing, so
        // it is not announced.
        QCOMPARE(m_main.received,
                 (QList<QPair<int, int>>{{Notify::GoodsListChanged, 1}, {Notify::GoodsListChanged, 1}}));

        // Shown again, the article is on the list.
        putEnabled.clear();
        // Both lists are emptied, so that the second showing is judged by its own single entry.
        removeEnabled.clear();
        script(prompt, buttons);
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        QCOMPARE(putEnabled, QList<bool>{false});
        QCOMPARE(removeEnabled, QList<bool>{true});
    }

    void priceTagFailureIsNotTakenForADuplicate_data() { TestDatabase::addEngineRows(); }
    void priceTagFailureIsNotTakenForADuplicate()
    {
        QFETCH(QString, engine);
        open(engine);
        ScriptedPrompt prompt;
        script(prompt, [](TFormSale *s) {
            // The table disappears after the dialog has read it. The insert then fails for a
            // reason that is not a duplicate, and the clerk must see the error itself and not the
            // notice that the article is on the list.
            SessionState.CurrentConnection->runScript(QStringLiteral("DROP TABLE \"список печати ценников\";"));
            s->sbPrice2List->click();
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(!prompt.texts().contains(QStringLiteral("Уже в списке!")));
    }

    void arrowsStayWithinTheirBounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("steps"); // positive up, negative down
        QTest::addColumn<QString>("result");
        // All rows run with bounds of 1 and 5. Steps beyond a bound are swallowed: "4" with three
        // steps up stays at 5 after the first.
        QTest::newRow("up within") << "2" << 1 << "3";
        QTest::newRow("up stops at the maximum") << "4" << 3 << "5";
        QTest::newRow("down stops at the minimum") << "2" << -3 << "1";
        // A text that is no number counts as the minimum 1, and the step up makes it 2.
        QTest::newRow("no number starts from the minimum") << "abc" << 1 << "2";
        // 9 - 1 = 8 is still above the maximum, so the arrow brings the text to 5.
        QTest::newRow("above the maximum comes back to it") << "9" << -1 << "5";
    }
    // Tests the arrows alone with a plain line edit; no database or dialog takes part.
    void arrowsStayWithinTheirBounds()
    {
        QFETCH(QString, text);
        QFETCH(int, steps);
        QFETCH(QString, result);
        QLineEdit edit;
        UpDownArrows arrows;
        arrows.setBuddy(&edit);
        arrows.setMinimum(1);
        arrows.setMaximum(5);
        edit.setText(text);
        // One click for each step on the button the sign points to, so each click starts from the
        // text the one before it left.
        for (int i = 0; i < qAbs(steps); ++i)
            (steps > 0 ? arrows.upButton : arrows.downButton)->click();
        QCOMPARE(edit.text(), result);
    }

    void startupCreatesTheDialog()
    {
        // Builds all windows as the program does at its start, apart from this test's own m_sale,
        // which stays empty because open() is not called.
        auto windows = createProgramWindows();
        QVERIFY(windows->sale);
        QCOMPARE(TFormSale::instance(), windows->sale);
        QCOMPARE(windows->sale->parentWidget(), windows->main.get());
        QVERIFY(!windows->sale->isVisible());
        // Before it has ever been prepared the dialog already has the picker locked, as for a
        // clerk.
        QVERIFY(!windows->sale->dtSaleDate->isEnabled());
        // Ends the windows before the two pointers are set again, because their destruction may
        // still touch these.
        windows.reset();
        // The main window took both over for its lifetime.
        MainWindowHandle = &m_main;
        SessionState.Settings = m_settings.get();
    }

    // Every control has room and shows; TARVIN_SCREENSHOTS=dir keeps a picture of the dialog.
    void everyControlIsLaidOut()
    {
        // Has to exist before open() creates the dialog, which takes its pictures while it is
        // built, and to outlive its showing.
        TDataModule1 images; // the small buttons take their pictures from it
        open(QStringLiteral("sqlite"));
        TestDatabase::exec(m_cs, {"INSERT INTO [Список листов заказа] (ID, NAMED) VALUES (1, 'Фильтры')",
                                  "INSERT INTO [Товарный чек] (NAMED) VALUES ('Иванов')"});
        // Equals the name of the sheet, so the box of order sheets shows a selected text in the
        // picture.
        CurrentCategoryName = QStringLiteral("Фильтры");
        ScriptedPrompt prompt;
        QList<QWidget *> hidden;
        script(prompt, [&](TFormSale *s) {
            // Lets the layout finish, since the sizes are not final right after show().
            QCoreApplication::processEvents();
            const QList<QWidget *> controls{
                s->edNamed,          s->edPrice,        s->edQuantity,     s->udQuantity,
                s->dtSaleDate,       s->edQuantity_all, s->btOk,           s->btCancel,
                s->sbAddToOrderList, s->sbAddToBasket,  s->sbAddToReceipt, s->sbPrice2List,
                s->sbPrice2ListDel,  s->cb_OrderLists,  s->seQOrder,       s->cb_CheckGoods};
            for (QWidget *c : controls)
                if (!c->isVisible() || c->width() < 10 || c->height() < 10 ||
                    !s->rect().contains(QRect(c->mapTo(s, QPoint(0, 0)), c->size())))
                    hidden << c;
            // Unset in a normal run, which then writes no file.
            const QString dir = qEnvironmentVariable("TARVIN_SCREENSHOTS");
            if (!dir.isEmpty())
                s->grab().save(dir + QStringLiteral("/sale_dialog.png"));
        });
        m_sale->prepareNewSale(GoodsName, Goods);
        m_sale->showModal();
        // Names the first control that failed. The message is evaluated in any case, so first() is
        // guarded against the empty list.
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.isEmpty() ? QString() : hidden.first()->objectName()));
    }
};

QTEST_MAIN(TestSaleDialog)
#include "tst_sale_dialog.moc"
