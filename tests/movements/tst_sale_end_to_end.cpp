/*
 * Drives a stock program through its own windows and checks the outcome both on screen and in the
 * database, once per database engine row. The first test adds an article, takes in 5, sells 2 and
 * expects 3 left, with the other rows untouched and the main window notified in a fixed order. The
 * second tries to sell with yesterday's date and expects a message and no sale row. Dialogs are
 * filled in by callbacks handed to a ScriptedPrompt before the action that opens them is
 * triggered.
 */
#include "catalogue/goods_card.h"
#include "core/clock.h"
#include "core/notification_codes.h"
#include "goods_fixture.h"
#include "movements/sale_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// A sale from end to end in the real windows: log in, open a category from the tree, add an
// article through the card, book a delivery of 5 from the card, sell 2 through the sale dialog.
class TestSaleEndToEnd : public QObject
{
    Q_OBJECT
    GoodsProgram program;
    QList<int> mainNotifications;

    // Wraps the handler already installed, so it must run after program.start() has created the
    // main window. The code is noted before the handler is called, so anything posted from inside
    // the handler lands behind it in the list.
    void recordMainWindow()
    {
        // What the main window receives, in order, before it does its own work with it.
        auto own = program.w->main->onNotification;
        program.w->main->onNotification = [this, own](int code, int argument) {
            mainNotifications << code;
            if (own)
                own(code, argument);
        };
    }

    // The card as the user fills it: a new article, saved, then a delivery of 5 booked from it.
    static int addArticleAndDeliver(QDialog *d)
    {
        auto *card = static_cast<TFormGoods *>(d);
        card->edNamed->setText(QStringLiteral("Фильтр воздушный «Север»"));
        TFormGoods::selectId(card->cbProducer, GoodsFixture::Mann);
        card->edN1->setText(QStringLiteral("C 25 114"));
        card->edN2->setText(QStringLiteral("LX 1566"));
        card->edN3->setText(QStringLiteral("27013"));
        card->edPrice->setText(QStringLiteral("1 234,50"));
        card->sbYes->click();
        // The article has to be saved before a delivery can be booked on it, hence the wait
        // between the two halves.
        settle();
        card->edQuantity->setText(QStringLiteral("5"));
        card->edIncomePrice->setText(QStringLiteral("800,00"));
        TFormGoods::selectId(card->cbMakers, GoodsFixture::Avtodetal);
        // Brings the button's state up to date with the fields just set; clicking a disabled
        // button does nothing in Qt, and the delivery would silently be missing.
        card->updateIncomeButton();
        card->sbIncome->click();
        settle();
        return int(QDialog::Rejected);
    }

    // Builds the callback for the sale dialog. Quantity and date are captured by value because the
    // callback runs after this function has returned. It hands back the dialog's own result, so a
    // refused sale is not reported as accepted.
    static std::function<int(QDialog *)> sell(int quantity, QDate date = Clock::today())
    {
        return [quantity, date](QDialog *d) {
            auto *sale = static_cast<TFormSale *>(d);
            sale->edQuantity->setText(QString::number(quantity));
            sale->dtSaleDate->setDate(date);
            sale->btOk->click();
            return sale->result();
        };
    }

    // Finds a row by its caption, first match wins, -1 if there is none.
    int rowOf(TFormGoodsList *list, const QString &name) const
    {
        for (int r = 0; r < list->ListView->rowCount(); ++r)
            if (list->ListView->caption(r) == name)
                return r;
        return -1;
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // Stop first, then clear, so that codes recorded during shutdown do not leak into the next
        // engine row.
        program.stop();
        mainNotifications.clear();
    }

    void saleFromEndToEnd_data() { TestDatabase::addEngineRows(); }
    void saleFromEndToEnd()
    {
        QFETCH(QString, engine);
        program.start(engine, true);
        recordMainWindow();
        TFormGoodsList *list = program.openCategory(GoodsFixture::Filters);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Список товаров - Двигатель | Фильтры"));

        ScriptedPrompt prompt;
        prompt.answerDialog(addArticleAndDeliver);
        trigger(list, "AddGoods");
        settle();
        const QString name = QStringLiteral("Фильтр воздушный «Север»");
        // count() returns the single number a query yields, so it serves here to fetch the new ID
        // through the article's N1 value.
        const int id = program.count(QStringLiteral("SELECT ID FROM Товар WHERE N1 = 'C 25 114'"));
        QVERIFY(id > 0);
        QCOMPARE(program.count(QStringLiteral("SELECT remainder FROM Товар WHERE ID = %1").arg(id)), 5);
        int row = rowOf(list, name);
        QVERIFY2(row >= 0, "the new article is listed");
        QCOMPARE(list->ListView->cellText(row, TFormGoodsList::ColRemainder), QStringLiteral("5"));

        // Every other row as it was before the sale.
        QStringList before;
        for (int r = 0; r < list->ListView->rowCount(); ++r)
            if (r != row)
                before << list->ListView->cellText(r, TFormGoodsList::ColRemainder);

        // Adding the article and booking its delivery may have notified the main window too; from
        // here on the list holds the sale alone.
        mainNotifications.clear();
        list->ListView->selectRow(row);
        prompt.answerDialog(sell(2));
        trigger(list, "SaleIt");
        settle();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));

        // The row is looked up again, since a relisting may have moved it.
        row = rowOf(list, name);
        QCOMPARE(list->ListView->cellText(row, TFormGoodsList::ColRemainder), QStringLiteral("3"));
        QStringList after;
        for (int r = 0; r < list->ListView->rowCount(); ++r)
            if (r != row)
                after << list->ListView->cellText(r, TFormGoodsList::ColRemainder);
        // Compares the values in row order, so a change in the order of differing remainders fails
        // as well as a changed one.
        QCOMPARE(after, before);

        QCOMPARE(
            program.count(QStringLiteral("SELECT COUNT(*) FROM [Уход] WHERE id_goods = %1 AND quantity = 2").arg(id)),
            1);
        // The stock equation of the article: 5 in, 2 out, 3 remaining gives 0.
        QCOMPARE(program.count(QStringLiteral("SELECT [in] - [out] - remainder FROM Товар WHERE ID = %1").arg(id)), 0);
        QCOMPARE(program.count(QStringLiteral("SELECT remainder FROM Товар WHERE ID = %1").arg(id)), 3);
        const QList<int> sale = {Notify::GoodsChanged, Notify::RecalcLastSaleDate, Notify::LastSaleDate};
        // Only the first three codes and their order are fixed; later ones are allowed. With fewer
        // than three, mid() returns a shorter list and the comparison fails cleanly.
        QCOMPARE(mainNotifications.mid(0, 3), sale);
        QCOMPARE(program.w->main->statusPanel(2)->text(),
                 QStringLiteral("Дата последней продажи : ") + Clock::today().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(SessionState.LastSaleDate, Clock::today());
    }

    void clerkSaleOnAnotherDayIsRefused_data() { TestDatabase::addEngineRows(); }
    void clerkSaleOnAnotherDayIsRefused()
    {
        QFETCH(QString, engine);
        program.start(engine, false);
        TFormGoodsList *list = program.openCategory(GoodsFixture::Filters);
        QVERIFY(list);
        const int row = list->ListView->findRowById(GoodsFixture::Alpha);
        list->ListView->selectRow(row);
        ScriptedPrompt prompt;
        prompt.answerDialog(sell(2, Clock::today().addDays(-1)));
        trigger(list, "SaleIt");
        settle();
        // Matches the fixed beginning of the message up to the colon, leaving open what follows
        // it.
        QVERIFY(
            prompt.texts().join(u'\n').contains(QStringLiteral("Вы не можете продать товар датой прошлого периода:")));
        QCOMPARE(
            program.count(QStringLiteral("SELECT COUNT(*) FROM [Уход] WHERE id_goods = %1").arg(GoodsFixture::Alpha)),
            0);
        // A refused sale must leave the remainder at 7.
        QCOMPARE(list->ListView->cellText(row, TFormGoodsList::ColRemainder), QStringLiteral("7"));
    }
};

QTEST_MAIN(TestSaleEndToEnd)
#include "tst_sale_end_to_end.moc"
