/*
 * Shows one window per data row and fails if cutOffTexts() reports any text in it, listing those
 * texts in the message. Each row starts from a new session state, database and set of program
 * windows, made in that order by init(). Some windows are taken from that set, others are built
 * for the row alone; both end up in one pointer that the common steps at the end show and measure.
 */
#include "catalogue/goods_card.h"
#include "catalogue/tree_node_edit.h"
#include "catalogue/tuning.h"
#include "core/session_state.h"
#include "cut_off_texts.h"
#include "movements/income_dialog.h"
#include "movements/income_list.h"
#include "movements/sale_dialog.h"
#include "orders/basket_num.h"
#include "orders/check_list.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_database.h"
#include "test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

// Every window the user fills or reads (the price tag is a page, laid out as printed), shown at its own size with the
// default font: each caption is whole and nothing reaches past an edge.
class TestDialogLayouts : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;

private slots:
    void initTestCase() { testEnvironment(); }
    void init()
    {
        // The reset comes first because it would wipe the connection string set next, and the
        // windows come last because they are made with that string in place.
        SessionState = SessionStateData();
        // The goods card reads its lists of producers when it is made.
        SessionState.ConnectionString = TestDatabase::create(QStringLiteral("sqlite"));
        w = createProgramWindows();
    }
    void cleanup() { w.reset(); }

    void everyCaptionWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("login, collapsed") << "login";
        QTest::newRow("login, new data source") << "login expanded";
        QTest::newRow("tree settings") << "tuning";
        QTest::newRow("node dialog") << "node";
        QTest::newRow("sale dialog") << "sale";
        QTest::newRow("goods card") << "card";
        QTest::newRow("price-tag preview") << "tags";
        QTest::newRow("list preview") << "list";
        QTest::newRow("income dialog") << "income";
        QTest::newRow("income list") << "incomes";
        QTest::newRow("basket quantity, a long name") << "basket quantity";
        QTest::newRow("basket quantity, none in stock") << "basket quantity none";
        QTest::newRow("receipts window") << "receipts";
    }
    void everyCaptionWhole()
    {
        QFETCH(QString, window);
        // Holds a window built for this row. It is destroyed when the function returns, before
        // cleanup() destroys the main window that several of them have as parent, so nothing is
        // deleted twice.
        std::unique_ptr<QWidget> own;
        QWidget *shown = nullptr;
        if (window.startsWith(QStringLiteral("login"))) {
            // Both login rows come through here; the ending "expanded" ticks the box that opens
            // the new data source part.
            w->login->cbNew->setChecked(window.endsWith(QStringLiteral("expanded")));
            // The longest name a data source may have, chosen in the list.
            w->login->cbDSN->addItem(QStringLiteral("Автозапчасти на Лесной улице д 5"));
            w->login->cbDSN->setCurrentIndex(0);
            shown = w->login;
        } else if (window == QStringLiteral("tuning")) {
            shown = w->tuning;
        } else if (window == QStringLiteral("node")) {
            own = std::make_unique<TFTreeNodeEdit>(w->main.get());
        } else if (window == QStringLiteral("sale")) {
            shown = w->sale;
        } else if (window == QStringLiteral("card")) {
            own = std::make_unique<TFormGoods>(w->main.get());
        } else if (window == QStringLiteral("tags")) {
            shown = w->tagPreview;
        } else if (window == QStringLiteral("list")) {
            shown = w->listPreview;
        } else if (window == QStringLiteral("income")) {
            own = std::make_unique<TFormIncome>(w->main.get());
        } else if (window == QStringLiteral("incomes")) {
            own = std::make_unique<TFormIncomeList>();
        } else if (window.startsWith(QStringLiteral("basket quantity"))) {
            const bool none = window.endsWith(QStringLiteral("none"));
            // Both places marked %1 take the same number, so the goods have 4 received and 4 left,
            // or 0 and 0 in the "none" row. The long name is there to strain the layout.
            TestDatabase::exec(
                SessionState.ConnectionString,
                {QStringLiteral("INSERT INTO Товар (ID, Named, Price, [in], [out], remainder) VALUES (7, "
                                "'Датчик температуры охлаждающей жидкости Nissan Almera G15', 1390.00, "
                                "%1, 0, %1)")
                     .arg(none ? 0 : 4)});
            auto dialog = std::make_unique<TFormBasketNum>(w->main.get());
            // Must match the ID inserted above. Both fields are set before FormShow(), which is
            // called by hand to fill the dialog.
            dialog->GoodsID = 7;
            dialog->LineQuantity = 2;
            dialog->FormShow();
            own = std::move(dialog);
        } else if (window == QStringLiteral("receipts")) {
            own = std::make_unique<TCheckListForm>();
        }
        if (own)
            shown = own.get();
        // A data row whose name matches no branch leaves the pointer null and fails here instead
        // of crashing on show().
        QVERIFY(shown);
        shown->show();
        // Measured only once the window is on screen, when its layout has given the widgets their
        // real sizes.
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QStringList cut = cutOffTexts(shown);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestDialogLayouts)
#include "tst_dialog_layouts.moc"
