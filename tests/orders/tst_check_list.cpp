/*
 * Exercises the receipts window against a real database on each engine under test, covering
 * listing, naming, drag and drop, quantities, selling, printing and export. A test calls start()
 * to fill the tables and hook notifications, opens windows through the main window's own action,
 * queues answers in a ScriptedPrompt and then triggers a command. It then compares three things:
 * what the window shows, what the tables hold and which notifications went out. The program object
 * and the notification list are shared by the tests, so start() must come before the helpers that
 * use them, and cleanup() ends each run. Failures in mid-statement are produced by a DbTrace
 * listener that throws.
 */
#include "controls/list_box_ado.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "data/connection/sql_text.h"
#include "data/stock/sale_date_rule.h"
#include "orders/basket.h"
#include "orders/basket_lines.h"
#include "orders/check_list.h"
#include "orders_fixture.h"
#include "printing/form_income_print.h"
#include "printing/preview_panel.h"
#include "printing/printer_page.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QtTest>

using namespace GoodsFixture;

namespace {

// The values equal the ID column written by receipts(), so they can go straight into queries. The
// enum is unnamed, and QCOMPARE wants both sides of one type, hence the int(...) casts around them
// in the tests.
enum : int { Ivanov = 1, Petrov = 2, Sidorov = 3, Arkhipov = 4, Receipt1960 = 1960 };

// Receipts: Иванов (Bravo 2, Alpha 1) and Петров (Charlie 2 of the 1 in stock, Alpha 1) unpaid,
// Сидоров paid on 1 March and Архипов on 5 March, and receipt 1960 (Alpha 1) unpaid.
QStringList receipts()
{
    // IDs are given explicitly because the line rows below refer to them by number. In those rows
    // goods 1 is Bravo, 2 is Alpha and 3 is Charlie. Receipt 4 gets no lines, which
    // listsUnpaidOrPaid() relies on when it expects an empty lines list for it.
    return {
        "INSERT INTO [Товарный чек] (ID, named) VALUES (1, 'Иванов')",
        "INSERT INTO [Товарный чек] (ID, named) VALUES (2, 'Петров')",
        "INSERT INTO [Товарный чек] (ID, named, date_payed) VALUES (3, 'Сидоров', '2024-03-01')",
        "INSERT INTO [Товарный чек] (ID, named, date_payed) VALUES (4, 'Архипов', '2024-03-05')",
        "INSERT INTO [Товарный чек] (ID, named) VALUES (1960, 'Чек 1960')",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 1, 2)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 2, 1)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (2, 3, 2)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (2, 2, 1)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (3, 2, 1)",
        "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1960, 2, 1)",
    };
}

// Returns the texts in the order displayed, so comparing the result with a list checks the sorting
// as well as the content.
QStringList names(const TListBoxAdo *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->item(i)->text();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. The helpers above that section are ordinary private members and are not run on
// their own.
class TestCheckList : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    // Pairs of notification code and argument, in the order sent, collected since the last
    // start().
    QList<QPair<int, int>> notified;

    void start(const QString &engine)
    {
        // The program has to be running first, because both the connection used for the inserts
        // and the main window hooked below belong to it.
        p.start(engine, false);
        TestDatabase::exec(p.cs, OrdersFixture::statements() + receipts());
        notified.clear();
        // The handler already installed is kept and called after recording. Replacing it outright
        // would cut the main window off from its own notifications, and the tests would no longer
        // see windows reacting to each other's changes.
        auto own = p.w->main->onNotification;
        p.w->main->onNotification = [this, own](int code, int argument) {
            notified.append({code, argument});
            if (own)
                own(code, argument);
        };
    }
    // Opens one more receipts window the way a user does and returns it. The result is null if the
    // number of child windows did not grow by exactly one, or if the newest window is of another
    // type, so a caller can check it with QVERIFY.
    TCheckListForm *openReceipts()
    {
        const int before = int(p.w->main->childWindows().size());
        p.w->main->ListCheck->trigger();
        settle();
        const auto windows = p.w->main->childWindows();
        if (windows.size() != before + 1)
            return nullptr;
        // The window just opened is taken to be the last in the list of child windows.
        return qobject_cast<TCheckListForm *>(windows.last()->widget());
    }
    // Selects by receipt ID, not by position, since positions shift as receipts are added, paid or
    // deleted. If the ID is not listed the selection stays as it was, so a test that depends on
    // the choice should compare receiptId() afterwards.
    static void choose(TCheckListForm *check, int receiptId)
    {
        for (int i = 0; i < check->lbReceipts->count(); ++i)
            if (check->lbReceipts->IDOfIndex(i) == receiptId)
                check->lbReceipts->setItemIndex(i);
        settle();
    }
    // Reads the lines from the table, not from the window, as "goods×quantity" joined by spaces
    // and ordered by goods ID. One Alpha and two Charlie give "2×1 3×2"; a receipt without lines,
    // or one that does not exist, gives an empty string.
    QString lines(int receiptId) const
    {
        DbCommand command(p.cs);
        DbRecordSet rows;
        command.setCommandText(
            QStringLiteral("SELECT id_goods, num FROM [Чек_товар] WHERE id_check = %1 ORDER BY id_goods")
                .arg(receiptId));
        command.open(rows);
        QStringList out;
        for (; !rows.eof(); rows.next())
            out << rows.field(0).asString() + u'×' + rows.field(1).asString();
        return out.join(u' ');
    }
    // False both for an unpaid receipt and for one that has been deleted, as either way the count
    // is 0.
    bool paid(int receiptId) const
    {
        return p.count(QStringLiteral("SELECT COUNT(*) FROM [Товарный чек] WHERE ID = %1 AND date_payed is not NULL")
                           .arg(receiptId)) == 1;
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    // Qt Test calls this after each data row, also when a comparison failed and the test returned
    // early. The listener goes first because it may hold references to locals of the test that has
    // just ended, and stopping the program could still run statements.
    void cleanup()
    {
        DbTrace::setListener({});
        p.stop();
    }

    void listsUnpaidOrPaid_data() { TestDatabase::addEngineRows(); }
    void listsUnpaidOrPaid()
    {
        QFETCH(QString, engine);
        start(engine);
        ScriptedPrompt prompt;
        TCheckListForm *check = openReceipts();
        QVERIFY(check);
        QCOMPARE(check->windowTitle(), QStringLiteral("Список Товарных чеков | Список товаров по выбранному чеку"));
        // The whole text of the query is compared, double space included, so any change to how the
        // window builds it shows up here.
        QCOMPARE(check->lbReceipts->Statement,
                 QStringLiteral("SELECT ID,NAMED FROM [Товарный чек] WHERE [date_payed] is NULL  ORDER BY NAMED"));
        QVERIFY(check->lbReceipts->AutoIncrement);
        QCOMPARE(names(check->lbReceipts), (QStringList{"Иванов", "Петров", "Чек 1960"}));
        // The first receipt is on show, its lines by name.
        QCOMPARE(check->lbReceipts->ItemIndex(), 0);
        QCOMPARE(check->receiptId(), int(Ivanov));
        // The lines are sorted by name, not by ID: Alpha has ID 2 and Bravo ID 1, yet Alpha comes
        // first.
        QCOMPARE(rowIds(check->ListView), (QList<int>{Alpha, Bravo}));
        QCOMPARE(check->ListView->cellText(0, BasketLines::ColNumber), QStringLiteral("001"));
        QCOMPARE(check->LTotal->text(), formatMoney(Money::fromUnits(8505000)));
        choose(check, Petrov);
        QCOMPARE(check->receiptId(), int(Petrov));
        QCOMPARE(rowIds(check->ListView), (QList<int>{Alpha, Charlie}));

        // Switching the box rebuilds the list with the paid receipts and selects the first of
        // them. The caption names the group now listed, not the one a click would bring.
        check->cbPayed->click();
        settle();
        QCOMPARE(check->cbPayed->text(), QStringLiteral("Оплаченные"));
        // The latest payment comes first, so the receipt paid on 5 March precedes the one paid on
        // 1 March. The name only decides between receipts paid on the same day.
        QCOMPARE(names(check->lbReceipts), (QStringList{"Архипов", "Сидоров"}));
        QCOMPARE(check->lbReceipts->Statement, QStringLiteral("SELECT ID,NAMED FROM [Товарный чек] WHERE [date_payed] "
                                                              "is not NULL  ORDER BY [date_payed] DESC,NAMED"));
        QCOMPARE(check->receiptId(), int(Arkhipov));
        QCOMPARE(check->ListView->rowCount(), 0);
        // Every command that would alter a paid receipt or the list has to be off, while printing
        // and saving, which change nothing, stay available.
        for (QAction *a : {check->updNumOfGoods, check->delGoodsFromCheck, check->SaleByList, check->aListAdd,
                           check->aListDel, check->aListUpd})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        for (QAction *a : {check->aList, check->PrintCheck, check->SaveAsFile})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        choose(check, Sidorov);
        QCOMPARE(rowIds(check->ListView), QList<int>{Alpha});

        // Going back must restore both the unpaid list and the commands that were switched off.
        check->cbPayed->click();
        settle();
        QCOMPARE(check->cbPayed->text(), QStringLiteral("Неоплаченные"));
        QCOMPARE(names(check->lbReceipts), (QStringList{"Иванов", "Петров", "Чек 1960"}));
        QVERIFY(check->SaleByList->isEnabled());
        QVERIFY(prompt.errors().isEmpty());
    }

    // Receipts are added, renamed and deleted through the list; a deleted one takes its lines along.
    void receiptNames_data() { TestDatabase::addEngineRows(); }
    void receiptNames()
    {
        QFETCH(QString, engine);
        start(engine);
        TCheckListForm *check = openReceipts();
        // The second window is set to the receipt that is deleted further down, to show that a
        // change made in one window reaches another.
        TCheckListForm *other = openReceipts();
        choose(other, Petrov);
        ScriptedPrompt prompt;

        // The name contains quotation marks and a percent sign, which must reach the table and the
        // list unchanged. Answers are queued before the command is triggered, because it asks its
        // question while it runs.
        prompt.answerInput(QStringLiteral("Новый «чек» 100%"));
        trigger(check, "aListAdd");
        settle();
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Заведение нового списка заказов"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Введите наименование нового списка"));
        // The query selects the ID itself, so count() returns the new receipt's number here and
        // not a number of rows. It must lie above 1960, the highest ID inserted by receipts().
        const int added = p.count("SELECT ID FROM [Товарный чек] WHERE named = 'Новый «чек» 100%'");
        QVERIFY(added > Receipt1960);
        // A receipt added through the list gets no date, unlike one made by the main window's
        // NewCheck command, which receiptCommandsOfTheMainWindow() expects to be dated.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Товарный чек] WHERE date is NULL AND date_payed is NULL AND ID = " +
                         QString::number(added)),
                 1);
        QVERIFY(names(check->lbReceipts).contains(QStringLiteral("Новый «чек» 100%")));
        QCOMPARE(check->receiptId(), added);
        QVERIFY(notified.contains({Notify::ReceiptNamesChanged, added}));

        choose(check, Ivanov);
        prompt.answerInput(QStringLiteral("Иванов И. И."));
        trigger(check, "aListUpd");
        // The title shows the old name, as the question is asked before the new one is stored.
        QCOMPARE(prompt.shown.last().title, QStringLiteral("Изменить наименование - Иванов"));
        QCOMPARE(TestDatabase::scalar(p.cs, "SELECT named FROM [Товарный чек] WHERE ID = 1").toString(),
                 QStringLiteral("Иванов И. И."));
        QCOMPARE(check->lbReceipts->item(check->lbReceipts->ItemIndex())->text(), QStringLiteral("Иванов И. И."));

        // No: the receipt and its lines stay.
        choose(check, Petrov);
        prompt.answer(UserPrompt::No);
        trigger(check, "aListDel");
        settle();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Удалить запись Петров из списка?"));
        QCOMPARE(lines(Petrov), QStringLiteral("2×1 3×2"));

        // Yes: both go, and the other window, which showed it, drops it too.
        prompt.answer(UserPrompt::Yes);
        trigger(check, "aListDel");
        settle();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Товарный чек] WHERE ID = 2"), 0);
        QCOMPARE(lines(Petrov), QString());
        QVERIFY(notified.contains({Notify::ReceiptDeleted, Petrov}));
        // Neither window moves on to a neighbouring receipt: with the shown one gone, receiptId()
        // is 0 and the lines list is empty until the user chooses again.
        for (TCheckListForm *w : {check, other}) {
            QVERIFY(!names(w->lbReceipts).contains(QStringLiteral("Петров")));
            QCOMPARE(w->receiptId(), 0);
            QCOMPARE(w->ListView->rowCount(), 0);
        }

        // A delete that fails half way keeps the lines with their receipt.
        choose(check, Receipt1960);
        // Only the statement that removes the receipt row itself is made to fail. If its lines
        // were deleted before that, nothing but a rollback can bring them back, and this is what
        // the comparison of lines() below proves.
        DbTrace::setListener([](const QString &sql) {
            if (sql.startsWith(QStringLiteral("DELETE FROM [Товарный чек]")))
                throw DbError(QStringLiteral("Сбой, устроенный тестом"));
        });
        prompt.answer(UserPrompt::Yes);
        trigger(check, "aListDel");
        DbTrace::setListener({});
        QCOMPARE(prompt.errors().size(), 1);
        QCOMPARE(lines(Receipt1960), QStringLiteral("2×1"));
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Товарный чек] WHERE ID = 1960"), 1);

        // Nothing chosen.
        check->lbReceipts->setItemIndex(-1);
        // Forgets the earlier prompts, so that the exact comparison below sees just the two
        // messages, one per command.
        prompt.clear();
        trigger(check, "aListUpd");
        trigger(check, "aListDel");
        QCOMPARE(messageTexts(prompt), (QStringList{"Чек не выбран!", "Чек не выбран!"}));
    }

    // Goods rows from the goods list go onto the unpaid receipt on show; nothing else is taken.
    void dropsOnlyGoodsRowsOntoAnUnpaidReceipt_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("onShow");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message"); // of a drop that arrives all the same
        for (const QString &e : TestDatabase::engines()) {
            auto name = [&](const char *n) { return qPrintable(e + QStringLiteral(": ") + QLatin1String(n)); };
            QTest::newRow(name("goods list rows onto an unpaid receipt")) << e << "goods"
                                                                          << "unpaid" << true << "";
            QTest::newRow(name("rows of the basket")) << e << "basket"
                                                      << "unpaid" << false << "";
            QTest::newRow(name("receipt 1960's own lines")) << e << "lines"
                                                            << "1960" << false << "";
            // The message names the receipt paid last, because switching to the paid list selects
            // its first entry. The rows of the basket and the receipt's own lines have an empty
            // message: they are refused without a word.
            QTest::newRow(name("a paid receipt on show"))
                << e << "goods"
                << "paid" << false << "Товар не добавлен: чек «Архипов» оплачен, его нельзя изменить.";
            QTest::newRow(name("no receipt on show"))
                << e << "goods"
                << "none" << false << "Товар не добавлен: сначала выберите чек в списке слева.";
        }
    }
    void dropsOnlyGoodsRowsOntoAnUnpaidReceipt()
    {
        QFETCH(QString, engine);
        QFETCH(QString, source);
        QFETCH(QString, onShow);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        start(engine);
        TestDatabase::exec(p.cs, {"INSERT INTO [Корзина] (id_goods, num) VALUES (3, 1)",
                                  "INSERT INTO [Корзина] (id_goods, num) VALUES (2, 1)"});
        // With all receipts paid, the unpaid list is empty when the window opens, which is how the
        // case without a chosen receipt arises.
        if (onShow == QLatin1String("none"))
            TestDatabase::exec(p.cs, {"UPDATE [Товарный чек] SET date_payed = '2024-03-02'"});
        TFormGoodsList *goods = p.openCategory(Filters);
        TFormBasket *basket = TFormBasket::ShowBasketExecute(*p.w->main);
        settle();
        TCheckListForm *check = openReceipts();
        if (onShow == QLatin1String("paid")) {
            check->cbPayed->click();
            settle();
        } else if (onShow == QLatin1String("1960")) {
            choose(check, Receipt1960);
        }
        // Guards the setup: 0 stands for no receipt on show, and only the "none" rows may start
        // that way.
        QCOMPARE(check->receiptId() == 0, onShow == QLatin1String("none"));
        // The drop is judged by where the rows come from, so the lines list must not carry the tag
        // of the goods list. Otherwise a receipt would take its own lines back as new goods.
        QVERIFY(check->ListView->tag() != GoodsListTag);

        ReportListDragData data;
        if (source == QLatin1String("goods")) {
            goods->ListView->selectRow(goods->ListView->findRowById(Alpha));
            // Passing false adds the row to the selection; without it the second call would
            // replace the first, and one row would be dragged instead of two.
            goods->ListView->selectRow(goods->ListView->findRowById(Charlie), false);
            data = goods->ListView->selectedRowsData();
        } else if (source == QLatin1String("basket")) {
            basket->ListView->selectRow(0);
            basket->ListView->selectRow(1, false);
            data = basket->ListView->selectedRowsData();
        } else {
            check->ListView->selectRow(0);
            data = check->ListView->selectedRowsData();
        }
        // Receipt 1960 has a single line, so its drag carries one row; the other two sources carry
        // two.
        QCOMPARE(data.rows.size(), source == QLatin1String("lines") ? 1 : 2);
        QCOMPARE(check->DragOverList(data), accepted);

        const int receipt = check->receiptId();
        const QString before = lines(receipt);
        ScriptedPrompt prompt;
        // As the window system delivers it: the drop lands on the lines list.
        std::unique_ptr<QMimeData> mime(data.toMimeData());
        // Sent to the viewport, since that is the widget of an item view that receives drag and
        // drop events. The events hold only a plain pointer to the mime data, so the unique_ptr
        // above has to outlive both of them.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(check->ListView->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // The drop is sent even when the enter event was refused, so a list that ignored its own
        // refusal would be caught by the comparisons below.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(check->ListView->viewport(), &drop);
        settle();
        if (accepted) {
            // Alpha was there once, Charlie is new.
            QCOMPARE(lines(receipt), QStringLiteral("1×2 2×2 3×1"));
            QCOMPARE(rowIds(check->ListView), (QList<int>{Alpha, Bravo, Charlie}));
            QVERIFY(notified.contains({Notify::ReceiptGoodsAdded, receipt}));
            return;
        }
        QCOMPARE(lines(receipt), before);
        QVERIFY(prompt.shown.isEmpty());
        // A drop the list would not have taken, handed over all the same, is refused with its reason.
        check->DragDropOnList(data);
        settle();
        QCOMPARE(messageTexts(prompt), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(lines(receipt), before);
        // With no receipt on show the current ID is 0, so a missing check would leave lines that
        // belong to no receipt.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Чек_товар] WHERE id_check = 0"), 0);
    }

    // Alpha starts with quantity 1 and has 7 in stock, so 7 is the highest value accepted and 8
    // the first one refused. An empty answer counts as changing nothing: the quantity stays 1, as
    // in the refused cases, but no message appears.
    void quantityChange_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("num");
        QTest::addColumn<bool>("refused");
        for (const QString &e : TestDatabase::engines()) {
            auto name = [&](const char *n) { return qPrintable(e + QStringLiteral(": ") + QLatin1String(n)); };
            QTest::newRow(name("three")) << e << "3" << 3 << false;
            QTest::newRow(name("all seven in stock")) << e << "7" << 7 << false;
            QTest::newRow(name("0")) << e << "0" << 1 << true;
            QTest::newRow(name("letters")) << e << "два" << 1 << true;
            QTest::newRow(name("more than in stock")) << e << "8" << 1 << true;
            QTest::newRow(name("nothing typed")) << e << "" << 1 << false;
        }
    }
    void quantityChange()
    {
        QFETCH(QString, engine);
        QFETCH(QString, answer);
        QFETCH(int, num);
        QFETCH(bool, refused);
        start(engine);
        TCheckListForm *check = openReceipts();
        // Alpha is row 0 by name, so the selected row and the row passed with the double click are
        // the same one.
        check->ListView->selectRow(check->ListView->findRowById(Alpha));
        ScriptedPrompt prompt;
        prompt.answerInput(answer);
        emit check->ListView->rowDoubleClicked(0);
        settle();
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Alpha filter"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Введите новое количество (max=7)"));
        // Zero, letters and too large a number share one message, so the user sees the same text
        // whichever rule was broken.
        QCOMPARE(messageTexts(prompt),
                 refused ? QStringList{"Заданного количества товара нет в наличаи"} : QStringList());
        QCOMPARE(p.count("SELECT num FROM [Чек_товар] WHERE id_check = 1 AND id_goods = 2"), num);
        // The window must agree with the table after a refusal too, not only after a successful
        // change.
        QCOMPARE(check->ListView->cellText(check->ListView->findRowById(Alpha), BasketLines::ColQuantity),
                 QString::number(num));
    }

    void removesTheLinesConfirmed_data() { TestDatabase::addEngineRows(); }
    void removesTheLinesConfirmed()
    {
        QFETCH(QString, engine);
        start(engine);
        TCheckListForm *check = openReceipts();
        check->ListView->selectRow(0);
        check->ListView->selectRow(1, false);
        ScriptedPrompt prompt;
        // Each selected line gets its own question, answered in the order of the rows: Ok removes
        // Alpha in row 0, No keeps Bravo in row 1. The positive answer here is Ok, while deleting
        // a whole receipt takes Yes.
        prompt.answer(UserPrompt::Ok);
        prompt.answer(UserPrompt::No);
        trigger(check, "delGoodsFromCheck");
        settle();
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown.first().text,
                 QStringLiteral("Удалить из чека \"Alpha filter\"? (id_check=1, id_goods=2)"));
        QCOMPARE(prompt.shown.first().icon, UserPrompt::Icon::Question);
        QCOMPARE(lines(Ivanov), QStringLiteral("1×2"));
        QCOMPARE(rowIds(check->ListView), QList<int>{Bravo});
        // The notification goes out with 0 and not with the receipt's ID, so a receiver cannot
        // tell from it which receipt has changed.
        QVERIFY(notified.contains({Notify::ReceiptLinesChanged, 0}));
    }

    // A receipt is sold whole and paid, or not at all.
    void saleAllOrNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("receipt");
        QTest::addColumn<bool>("sold");
        QTest::addColumn<QString>("message");
        for (const QString &e : TestDatabase::engines()) {
            auto name = [&](const char *n) { return qPrintable(e + QStringLiteral(": ") + QLatin1String(n)); };
            QTest::newRow(name("every line in stock")) << e << int(Ivanov) << true << "";
            // The receipt asks for 2 Charlie with 1 in stock. Its Alpha line could be sold, but
            // must not be; the message names only the goods that are short.
            QTest::newRow(name("one line short")) << e << int(Petrov) << false
                                                  << "Чек «Петров» не продан, ничего не списано.\r\nНет в наличии в "
                                                     "заданном количестве: «Charlie plug ABC».";
            QTest::newRow(name("no lines: paid at once")) << e << 0 << true << "";
        }
    }
    void saleAllOrNothing()
    {
        QFETCH(QString, engine);
        QFETCH(int, receipt);
        QFETCH(bool, sold);
        QFETCH(QString, message);
        start(engine);
        // A 0 in the data stands for a receipt without lines. It is created before the windows
        // open, so that it is in their lists from the start, and gets ID 5, which receipts()
        // leaves free.
        if (receipt == 0) {
            TestDatabase::exec(p.cs, {"INSERT INTO [Товарный чек] (ID, named) VALUES (5, 'Пустой')"});
            receipt = 5;
        }
        TFormGoodsList *goods = p.openCategory(Filters);
        TCheckListForm *check = openReceipts();
        TCheckListForm *other = openReceipts();
        choose(other, Receipt1960);
        choose(check, receipt);
        QCOMPARE(check->receiptId(), receipt);
        const QString before = OrdersFixture::stock(p);
        ScriptedPrompt prompt;
        trigger(check, "SaleByList");
        settle();
        QCOMPARE(messageTexts(prompt), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(paid(receipt), sold);
        // Checked after a refusal as well as after a sale: an open goods list must match the stock
        // in both cases.
        OrdersFixture::goodsListShowsTheStock(p, goods);
        if (!sold) {
            QCOMPARE(OrdersFixture::stock(p), before);
            QCOMPARE(check->receiptId(), receipt);
            return;
        }
        QCOMPARE(TestDatabase::scalar(
                     p.cs, QStringLiteral("SELECT date_payed FROM [Товарный чек] WHERE ID = %1").arg(receipt))
                     .toDate(),
                 Clock::today());
        const QString today = SqlDate(Clock::today());
        // The two lines must be written off under today's date with their own quantities, 2 Bravo
        // and 1 Alpha, leaving 1 Bravo. The receipt without lines is marked as paid but leaves the
        // stock untouched.
        if (receipt == Ivanov) {
            QCOMPARE(p.count("SELECT SUM(quantity) FROM [Уход] WHERE id_goods = 1 AND [date] = " + today), 2);
            QCOMPARE(p.count("SELECT SUM(quantity) FROM [Уход] WHERE id_goods = 2 AND [date] = " + today), 1);
            QCOMPARE(p.count("SELECT remainder FROM Товар WHERE ID = 1"), 1);
        } else {
            QCOMPARE(OrdersFixture::stock(p), before);
        }
        QVERIFY(notified.contains({Notify::ReceiptPaid, receipt}));
        // It left the unpaid lists; the other window keeps the receipt it showed.
        for (TCheckListForm *w : {check, other})
            QVERIFY(!w->lbReceipts->findItems(receipt == Ivanov ? "Иванов" : "Пустой", Qt::MatchExactly).size());
        // The selection has to follow the ID, not the row: when the first of three unpaid receipts
        // leaves the list, receipt 1960 moves from row 2 to row 1.
        QCOMPARE(other->receiptId(), int(Receipt1960));
        // Listed first among the paid ones, the latest paid.
        check->cbPayed->click();
        settle();
        // Paid receipts are sorted by payment date, latest first, so this holds as long as today
        // is later than 5 March 2024, the latest date in the test data.
        QCOMPARE(check->lbReceipts->item(0)->text(), receipt == Ivanov ? "Иванов" : "Пустой");
    }

    // Whichever statement of the sale fails, the receipt stays unpaid and nothing is written off.
    void failureAtAnyStatementOfTheSale_data() { TestDatabase::addEngineRows(); }
    void failureAtAnyStatementOfTheSale()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormGoodsList *goods = p.openCategory(Filters);
        TCheckListForm *check = openReceipts();
        const QString before = OrdersFixture::stock(p);
        int failAt = 0, seen = 0;
        // Each pass makes the next statement of the sale fail and checks that nothing has changed,
        // which also gives the following pass the same starting point. The loop ends with the
        // first pass in which the sale runs out of statements before reaching failAt, and so goes
        // through.
        for (;;) {
            ++failAt;
            // Created anew in each pass, so that errors() holds the message of this attempt alone.
            ScriptedPrompt prompt;
            OrdersFixture::failSaleStatement(failAt, &seen);
            trigger(check, "SaleByList");
            settle();
            // Must be removed before the checks, whose own queries would otherwise pass through
            // the failing listener.
            DbTrace::setListener({});
            if (seen < failAt)
                break;
            const QByteArray at = "failure at statement " + QByteArray::number(failAt);
            // A rollback has to have ended the transaction. One left open would keep later
            // statements on this connection inside it.
            QVERIFY2(!SessionState.CurrentConnection->inTransaction(), at.constData());
            QCOMPARE(prompt.errors(),
                     QStringList{"Чек «Иванов» не продан, ничего не списано.\r\nСбой, устроенный тестом"});
            QCOMPARE(OrdersFixture::stock(p), before);
            QVERIFY2(!paid(Ivanov), at.constData());
            QCOMPARE(check->receiptId(), int(Ivanov));
            OrdersFixture::goodsListShowsTheStock(p, goods);
        }
        // Two lines of three statements each, the check that the lines stayed, the payment.
        QCOMPARE(failAt, 9);
        QVERIFY(paid(Ivanov));
    }

    // What another workstation did while this window showed the receipt: it is not sold twice,
    // nor paid with a line it did not sell.
    void changedElsewhereIsNotSold_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("paidElsewhere"); // otherwise a line is added during the sale
        QTest::addColumn<QString>("reason");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + ": paid elsewhere"))
                << e << true << "Чек уже оплачен или удалён на другом рабочем месте.";
            QTest::newRow(qPrintable(e + ": a line added during the sale"))
                << e << false
                << "Чек изменили во время продажи на другом рабочем месте. Проверьте его и продайте ещё раз.";
        }
    }
    void changedElsewhereIsNotSold()
    {
        QFETCH(QString, engine);
        QFETCH(bool, paidElsewhere);
        QFETCH(QString, reason);
        start(engine);
        // Opened before the table is altered below, so the window still shows the receipt as
        // unpaid and with its two old lines. The sale therefore cannot rely on what is on screen.
        TCheckListForm *check = openReceipts();
        const QString before = OrdersFixture::stock(p);
        if (paidElsewhere) {
            TestDatabase::exec(p.cs, {"UPDATE [Товарный чек] SET date_payed = '2024-03-02' WHERE ID = 1"});
        } else {
            // The receipt has two lines, so the sale writes to this table twice; the flag makes
            // sure that the extra line is inserted only once. It is set before the insert runs, as
            // that statement may itself be reported to the listener.
            bool added = false;
            DbTrace::setListener([&](const QString &sql) {
                // By the first write-off the sale has begun working through the lines it knows, so
                // the line inserted now is not among them. Only a later look at the receipt can
                // notice it.
                if (added || !sql.startsWith(QStringLiteral("INSERT INTO [Уход]")))
                    return;
                added = true;
                DbCommand command(p.cs);
                command.setCommandText("INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 3, 1)");
                command.execute();
            });
        }
        ScriptedPrompt prompt;
        trigger(check, "SaleByList");
        settle();
        DbTrace::setListener({});
        QCOMPARE(prompt.errors(), QStringList{"Чек «Иванов» не продан, ничего не списано.\r\n" + reason});
        QCOMPARE(OrdersFixture::stock(p), before);
        // In the second case the added line, which would read 3×1, is gone too: it is undone
        // together with the writes of the failed sale.
        QCOMPARE(lines(Ivanov), QStringLiteral("1×2 2×1"));
    }

    void clerkCannotSellWithTheClockSetBack_data() { TestDatabase::addEngineRows(); }
    void clerkCannotSellWithTheClockSetBack()
    {
        QFETCH(QString, engine);
        start(engine);
        const QDate tomorrow = Clock::today().addDays(1);
        // A sale dated tomorrow makes today look like a clock set back. The goods row is adjusted
        // to match, with 1 of the 7 Alpha out and 6 remaining, so that the stock stays consistent.
        TestDatabase::exec(p.cs, {"INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (2, 1, 250.50, " +
                                      SqlDate(tomorrow) + ")",
                                  "UPDATE Товар SET [out] = 1, remainder = 6 WHERE ID = 2"});
        // The rows were written straight to the tables, so the program has to be told to work out
        // the last sale date again before the sale is tried.
        NotificationBus::post(Notify::RecalcLastSaleDate, 0);
        settle();
        TCheckListForm *check = openReceipts();
        const QString before = OrdersFixture::stock(p);
        ScriptedPrompt prompt;
        trigger(check, "SaleByList");
        settle();
        QCOMPARE(prompt.errors(), QStringList{SaleDateRefusal(Clock::today(), tomorrow, Clock::today())});
        QCOMPARE(OrdersFixture::stock(p), before);
        QVERIFY(!paid(Ivanov));
    }

    // "Новый чек" names a receipt dated now; before a login both commands say what to do first.
    void receiptCommandsOfTheMainWindow()
    {
        // Starts without saved settings and without start(), so the windows exist but no session
        // does. That is the state in which both commands must answer with a hint and open nothing.
        QFile::remove(testEnvironment().settingsPath());
        p.w = createProgramWindows();
        ScriptedPrompt prompt;
        p.w->main->NewCheck->trigger();
        p.w->main->ListCheck->trigger();
        const QString first = QStringLiteral("Сначала начните сеанс: меню «Сеанс», команда «Новый сеанс».");
        QCOMPARE(messageTexts(prompt), (QStringList{first, first}));
        QVERIFY(p.w->main->childWindows().isEmpty());
        // The windows without a session are destroyed before start() sets up the program anew.
        p.w.reset();

        start(QStringLiteral("sqlite"));
        prompt.clear();
        prompt.answerInput(QStringLiteral("Смирнов"));
        p.w->main->NewCheck->trigger();
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Новый товарный чек"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Введите наименование нового товарного чека"));
        // Unlike a receipt added through the list, this one gets a date at once; it is still
        // unpaid.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Товарный чек] WHERE named = 'Смирнов' AND date is not NULL AND "
                         "date_payed is NULL"),
                 1);
        // Two commands, two windows.
        QVERIFY(openReceipts());
        // openReceipts() returns null unless a further window appears, so the second call shows
        // that the command does not merely bring the first window forward.
        QVERIFY(openReceipts());
        QVERIFY(!p.w->main->logoPanel()->isVisible());
    }

    void printsAndExportsTheReceiptWithItsName()
    {
        start(QStringLiteral("sqlite"));
        TCheckListForm *check = openReceipts();
        ScriptedPrompt prompt;
        QList<TPreViewPanel::TextOut> drawn;
        QString caption;
        const QString pdf = testEnvironment().path(QStringLiteral("receipt.pdf"));
        // Runs while the preview is open, inside the trigger() call below, so everything needed
        // from the dialog is collected here. The static_cast has no check behind it and relies on
        // this command opening no other kind of dialog.
        prompt.answerDialog([&](QDialog *d) {
            auto *preview = static_cast<TFormIncomePrint *>(d);
            caption = preview->windowTitle();
            TPreViewPanel *panel = preview->PreviewPanel;
            panel->FitToPage(std::nullopt);
            // The recorder collects the texts while grab() paints the panel. It is taken off
            // before the PDF is saved, as drawing the same page again could add the texts a second
            // time and upset the positions checked below.
            panel->setRecorder(&drawn);
            panel->grab();
            panel->setRecorder(nullptr);
            panel->SaveToPdf(pdf);
            return int(QDialog::Rejected);
        });
        trigger(check, "PrintCheck");
        QCOMPARE(caption, QStringLiteral("Предварительный просмотр печати товарного чека"));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QStringList texts;
        for (const auto &t : drawn)
            texts << t.text;
        const QString today = appLocale().toString(Clock::today(), QLocale::ShortFormat) + QStringLiteral(" г.");
        // The texts arrive in drawing order: 0 to 2 are the date, the receipt's name and the
        // title, 3 to 7 the column headings, then five cells for each of the two lines, 8 to 17,
        // and from 18 the total and the cashier's signature.
        QCOMPARE(texts.mid(0, 3), (QStringList{today, "Иванов", "Товарный чек"}));
        QCOMPARE(drawn.at(1).y, 20);
        QCOMPARE(drawn.at(2).y, 25);
        QCOMPARE(drawn.at(3).y, 50);
        QCOMPARE(texts.at(9), QStringLiteral("Alpha filter"));
        QCOMPARE(drawn.at(8).y, 65);
        QCOMPARE(texts.mid(18), (QStringList{"Итого: " + check->LTotal->text(), "Кассир _____________________"}));
        // The rows start at 65 and are 15 high, and the signature stands 40 below the end of the
        // table: with two lines, 65 + 30 + 40 = 135.
        QCOMPARE(drawn.last().y, 65 + 2 * 15 + 40);

        const QString file = testEnvironment().path(QStringLiteral("receipt.csv"));
        prompt.answerFile(file);
        trigger(check, "SaveAsFile");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A byte order mark at the start would become part of the first field, and the line ends
        // may be of either kind, so both are evened out before comparing.
        const QStringList rows =
            QString::fromUtf8(f.readAll()).remove(QChar(0xfeff)).split(QRegularExpression("\r?\n"));
        QCOMPARE(rows.at(0), QStringLiteral("Товарный чек"));
        // Row 2 is the first goods line, below the title and one more row. It follows the order on
        // screen, so Alpha leads with number 001 and quantity 1.
        QVERIFY(rows.at(2).startsWith(QStringLiteral("001,Alpha filter,1,")));
    }
};

// Supplies main() for the test program. The .moc include after it is needed because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_MAIN(TestCheckList)
#include "tst_check_list.moc"
