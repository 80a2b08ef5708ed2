/*
 * Makes writes of the program fail or be refused, and checks the message, the moment it appears
 * and what is left in the database. Each table row names a Path, a part of the expected message
 * and a counting query; run() carries out the write as a user would, through windows and actions.
 * ScriptedPrompt answers the boxes, while WriteWitness notes any that came up with the database
 * still held. Failures inside a write are provoked with refuseOn() on the session's own
 * connection, after the program has started.
 */
#include "catalogue/goods_card.h"
#include "controls/list_box_ado.h"
#include "controls/report_list_drag.h"
#include "core/command_guard.h"
#include "goods_fixture.h"
#include "movements/clear_sale.h"
#include "movements/income_dialog.h"
#include "orders/check_list.h"
#include "shell/stock_check_at_login.h"
#include "write_witness.h"

#include <QPushButton>
#include <QtTest>

using namespace GoodsFixture;

// A write that fails or is refused tells the user so once its transaction is over: while its box is
// on screen the session holds no transaction, and on SQLite another workstation may write at once.
// Where a write of several statements fails half way, nothing of it stays.
class TestWriteMessages : public QObject
{
    Q_OBJECT
    GoodsProgram p;

public:
    // Each value needs a case in run() and a row in the table of
    // messageComesAfterTheTransaction_data().
    enum Path {
        IncomeReturnRefused,
        IncomeChangeRefused,
        CardDeliveryRefused,
        ArticleWithMovementsKept,
        ArticleDeleteFails,
        CategoryDeleteFails,
        ClearingFails,
        RepairFails,
        RepairDone,
        ReceiptDeleteFails,
        ReceiptDropFails,
    };
    Q_ENUM(Path)

private:
    TCheckListForm *openReceipt()
    {
        // The receipt line refers to receipt 1, so this relies on a database without receipts. It
        // is also the one line that the receipt rows of the table expect to find afterwards.
        TestDatabase::exec(p.cs, {"INSERT INTO [Товарный чек] (named, [date]) VALUES ('Петров', '2024-03-01 10:00:00')",
                                  "INSERT INTO [Чек_товар] (id_check, id_goods, num) VALUES (1, 1, 2)"});
        p.w->main->ListCheck->trigger();
        settle();
        const auto windows = p.w->main->childWindows();
        // Other windows may be open already, as the goods list is in ReceiptDropFails, so the
        // receipt is taken from the end of the list. The result is null when there is no window or
        // it is of another kind; callers check for that.
        auto *check = windows.isEmpty() ? nullptr : qobject_cast<TCheckListForm *>(windows.last()->widget());
        if (check) {
            check->aListExecute();
            settle();
        }
        return check;
    }

    // Runs the write the row names; its boxes are answered by prompt.
    void run(Path path, ScriptedPrompt &prompt)
    {
        DbConnection &connection = *SessionState.CurrentConnection;
        switch (path) {
        case IncomeReturnRefused:
        case IncomeChangeRefused: {
            TFormIncome d;
            const bool change = path == IncomeChangeRefused;
            // Delivery 1 is opened for the change, 0 starts a new one. The change from 5 to 1
            // would take away 4 where 3 are on hand; the return of 100 exceeds the 7 on hand.
            d.LoadIncome(change ? 1 : 0);
            if (!change)
                d.lbGoods->setItemIndex(d.lbGoods->IndexOfID(Alpha));
            // Bravo has 3 of its 10 on hand, Alpha 7.
            d.edQuantity->setText(change ? QStringLiteral("1") : QStringLiteral("-100"));
            d.edPr->setText(QStringLiteral("5"));
            QPushButton *button = change ? d.sbUpd : d.sbAdd;
            // A click on a disabled button does nothing, so the button is enabled whatever the
            // form made of the typed values.
            button->setEnabled(true);
            button->click();
            break;
        }
        case CardDeliveryRefused: {
            TFormGoodsList *list = p.openCategory(Filters);
            QVERIFY(list);
            // Runs when UpdGoods opens the card further down. The delivery is refused while the
            // card is still open, and the card is then left as cancelled.
            prompt.answerDialog([](QDialog *d) {
                auto *card = qobject_cast<TFormGoods *>(d);
                card->edQuantity->setText(QStringLiteral("-100"));
                card->edIncomePrice->setText(QStringLiteral("5"));
                card->sbIncome->click();
                return int(QDialog::Rejected);
            });
            list->ListView->selectRow(list->ListView->findRowById(Alpha));
            trigger(list, "UpdGoods");
            break;
        }
        case ArticleWithMovementsKept:
        case ArticleDeleteFails: {
            // The refusal hits the row that ties the article to its category, while the table's
            // query counts the article itself: the two must go together or stay together.
            if (path == ArticleDeleteFails)
                refuseOn(connection, QStringLiteral("DELETE"), QStringLiteral("товар_категория_товара"));
            TFormGoodsList *list = p.openCategory(Filters);
            QVERIFY(list);
            // Bravo is kept because of its movements. Alpha gets as far as the deletion, where the
            // refusal stops it.
            list->ListView->selectRow(list->ListView->findRowById(path == ArticleDeleteFails ? Alpha : Bravo));
            prompt.answer(UserPrompt::Ok);
            trigger(list, "DelGoods");
            break;
        }
        case CategoryDeleteFails: {
            // A root of its own with one child; the child's row is the one refused.
            TestDatabase::exec(p.cs, {"INSERT INTO [Категории товаров] (PID, NAMED) VALUES (4, 'Салон')",
                                      "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (4, 'Коврики')"});
            // A root category is its own parent, so the condition spares category 4 and matches
            // only its child. Both must still be there afterwards, hence the expected count of 2.
            refuseOn(connection, QStringLiteral("DELETE"), QStringLiteral("категории товаров"),
                     QStringLiteral("OLD.id <> OLD.pid"));
            TTreeViewADO *tree = p.w->tree->TreeView;
            // The categories were inserted behind the tree's back, so it has to read its roots
            // again before node 4 can be found.
            tree->LoadRootLevel();
            TreeNode *node = tree->FindNodeByID(4);
            QVERIFY(node);
            tree->setCurrentItem(node);
            prompt.answer(UserPrompt::Ok);
            p.w->tree->DeleteNode->trigger();
            break;
        }
        case ClearingFails:
            refuseOn(connection, QStringLiteral("DELETE"), QStringLiteral("уход"));
            // Two answers are queued in the order they are asked for: first the dialog with
            // everything selected for clearing, then the confirmation.
            prompt.answerDialog([](QDialog *d) {
                static_cast<TFormClearSale *>(d)->cbClearAll->setChecked(true);
                return int(QDialog::Accepted);
            });
            prompt.answer(UserPrompt::Ok);
            p.w->main->ClearSale->trigger();
            break;
        case RepairFails:
        case RepairDone:
            // The fixture's counters were set by hand: Bravo's out of 7 has no sale behind it.
            if (path == RepairFails)
                refuseOn(connection, QStringLiteral("UPDATE"), QStringLiteral("товар"));
            // Recounting from the sales brings Bravo's counter from 7 to 0. The table therefore
            // expects 0 when the repair is done and 7 when its update is refused.
            prompt.answer(UserPrompt::Yes);
            OfferStockRepairAtLogin();
            break;
        case ReceiptDeleteFails: {
            TCheckListForm *check = openReceipt();
            QVERIFY(check);
            refuseOn(connection, QStringLiteral("DELETE"), QStringLiteral("товарный чек"));
            prompt.answer(UserPrompt::Yes);
            trigger(check, "aListDel");
            break;
        }
        case ReceiptDropFails: {
            TFormGoodsList *list = p.openCategory(Filters);
            QVERIFY(list);
            TCheckListForm *check = openReceipt();
            QVERIFY(check);
            QCOMPARE(check->receiptId(), 1);
            // Only article 3 is refused, so the first dropped article goes in before the second
            // one fails. The expected count of 1 is the line from openReceipt() alone: the first
            // article must have been rolled back.
            refuseOn(connection, QStringLiteral("INSERT"), QStringLiteral("чек_товар"),
                     QStringLiteral("NEW.id_goods = 3"));
            list->ListView->selectRow(list->ListView->findRowById(Alpha));
            // The second argument keeps Alpha selected, so both rows are dragged; the size check
            // below confirms it.
            list->ListView->selectRow(list->ListView->findRowById(Charlie), false);
            const ReportListDragData data = list->ListView->selectedRowsData();
            QCOMPARE(data.rows.size(), 2);
            // As the lines list hands a drop on.
            runGuarded([&] { check->DragDropOnList(data); });
            break;
        }
        }
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    // Also runs after a failed row, so the next one starts the program afresh.
    void cleanup() { p.stop(); }

    void messageComesAfterTheTransaction_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Path>("path");
        QTest::addColumn<QString>("message");    // a part of the write's own box
        QTest::addColumn<QString>("afterwards"); // a count that tells nothing of a failed write stayed
        QTest::addColumn<int>("expected");
        struct Row
        {
            const char *name;
            Path path;
            const char *message;
            const char *afterwards;
            int expected;
        };
        // The expected numbers depend on the fixture's data and on the rows that run() adds, so a
        // change in either has to be followed here.
        const Row rows[] = {
            {"income: a return beyond the stock", IncomeReturnRefused, "Приход не оформлен: на складе 7 шт.",
             "SELECT COUNT(*) FROM [Приход]", 2},
            {"income: a change below what was sold", IncomeChangeRefused, "Приход не изменён: на складе 3 шт.",
             "SELECT quantity FROM [Приход] WHERE ID = 1", 5},
            {"goods card: a return beyond the stock", CardDeliveryRefused, "Приход не оформлен: на складе 7 шт.",
             "SELECT COUNT(*) FROM [Приход]", 2},
            {"goods list: an article with movements stays", ArticleWithMovementsKept,
             "не удалена: по товару есть приход или продажи", "SELECT COUNT(*) FROM Товар WHERE ID = 1", 1},
            {"goods list: its category row refused", ArticleDeleteFails, "refused",
             "SELECT COUNT(*) FROM Товар WHERE ID = 2", 1},
            {"tree: a child refused", CategoryDeleteFails, "refused",
             "SELECT COUNT(*) FROM [Категории товаров] WHERE ID >= 4", 2},
            {"clearing of sales refused", ClearingFails, "refused", "SELECT COUNT(*) FROM [Уход]", 1},
            {"stock repair refused", RepairFails, "Счётчики не пересчитаны, ничего не изменено",
             "SELECT [out] FROM Товар WHERE ID = 1", 7},
            {"stock repair done", RepairDone, "Счётчики пересчитаны у товаров:", "SELECT [out] FROM Товар WHERE ID = 1",
             0},
            {"receipt: its deletion refused", ReceiptDeleteFails, "refused",
             "SELECT COUNT(*) FROM [Чек_товар] WHERE id_check = 1", 1},
            {"receipt: the second dropped article refused", ReceiptDropFails, "refused",
             "SELECT COUNT(*) FROM [Чек_товар] WHERE id_check = 1", 1},
        };
        // Every row is repeated for each engine, with the engine's name in front to keep the row
        // names distinct.
        for (const QString &e : TestDatabase::engines())
            for (const Row &r : rows)
                QTest::newRow(qPrintable(e + u' ' + QLatin1String(r.name)))
                    << e << r.path << QString::fromUtf8(r.message) << QString::fromUtf8(r.afterwards) << r.expected;
    }
    void messageComesAfterTheTransaction()
    {
        QFETCH(QString, engine);
        QFETCH(Path, path);
        QFETCH(QString, message);
        QFETCH(QString, afterwards);
        QFETCH(int, expected);
        p.start(engine, true);
        ScriptedPrompt prompt;
        // Has to exist before run(), since the boxes come up during it. The prompt is declared
        // first and so outlives the witness that refers to it.
        WriteWitness witness(prompt);
        run(path, prompt);
        // A failed check inside run() returns only from run(), so the test has to be stopped here
        // as well.
        if (QTest::currentTestFailed())
            return;
        settle();
        const QString texts = prompt.texts().join(u'\n');
        QVERIFY2(texts.contains(message), qPrintable(texts));
        // Read after the message check, so an empty list means that the expected box did appear
        // and was not held against the write.
        QVERIFY2(witness.blocked.isEmpty(), qPrintable(witness.blocked.join(u'\n')));
        QCOMPARE(p.count(afterwards), expected);
        // The session must also be left ready for its next write, not just have been free while
        // the box was up.
        QVERIFY(!SessionState.CurrentConnection->inTransaction());
    }
};

QTEST_MAIN(TestWriteMessages)
#include "tst_write_messages.moc"
