#pragma once

#include "catalogue/category_tree_editing.h"
#include "catalogue/goods_list.h"
#include "controls/report_list.h"
#include "controls/tree_node.h"
#include "controls/tree_view_ado.h"
#include "core/session_state.h"
#include "data/connection/db_connection.h"
#include "scripted_prompt.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/session_backup.h"
#include "shell/session_login.h"
#include "shell/startup.h"
#include "shell/stock_check_at_login.h"
#include "test_database.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

// A small shop on a fresh database. Rows go in without keys, so the keys are 1, 2, 3 ... in
// the order below on every engine (and later inserts draw the next key).
//   categories: 1 Двигатель (root), 2 Фильтры (under 1), 3 Кузов (root, empty)
//   producers:  1 Bosch, 2 Mann, 3 Febi (all from country 1 Германия); suppliers 1 Автодеталь, 2 Запчасть-М
//   goods in Фильтры: 1 Bravo filter (Mann, two deliveries), 2 Alpha filter (Bosch, no movements),
//                     3 Charlie plug ABC (Febi, one sale, on the price-tag list)
//   4 Delta belt in Двигатель (on the price-tag list); 5 Orphan article without a category row
namespace GoodsFixture {

enum : int { Motor = 1, Filters = 2, Body = 3 }; // Двигатель, Фильтры, Кузов
enum : int { Bravo = 1, Alpha = 2, Charlie = 3, Delta = 4, Orphan = 5 };
enum : int { Bosch = 1, Mann = 2, Febi = 3 };
enum : int { Avtodetal = 1, ZapchastM = 2 };

inline QStringList statements()
{
    return {
        "INSERT INTO [Страны] (Named, Named_short, ABR) VALUES ('Германия', 'Германия', 'DE')",
        "INSERT INTO [Производители] (Named, ID_COUNTRY) VALUES ('Bosch', 1)",
        "INSERT INTO [Производители] (Named, ID_COUNTRY) VALUES ('Mann', 1)",
        "INSERT INTO [Производители] (Named, ID_COUNTRY) VALUES ('Febi', 1)",
        "INSERT INTO [Поставщики] (NAMED) VALUES ('Автодеталь')",
        "INSERT INTO [Поставщики] (NAMED) VALUES ('Запчасть-М')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, 'Двигатель')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, 'Фильтры')",
        "INSERT INTO [Категории товаров] (PID, NAMED) VALUES (3, 'Кузов')",
        "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
        "VALUES ('Bravo filter', 2, 'N-300', 'X-1', 'M-2', 300.00, 10, 7, 3)",
        "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
        "VALUES ('Alpha filter', 1, 'N-100', 'X-3', 'M-3', 250.50, 7, 0, 7)",
        "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
        "VALUES ('Charlie plug ABC', 3, 'N-200', 'X-2', 'M-1', 99.90, 2, 1, 1)",
        "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
        "VALUES ('Delta belt', 2, 'N-400', '', '', 500.00, 0, 0, 0)",
        "INSERT INTO Товар (Named, id_producer, N1, N2, N3, Price, [in], [out], remainder) "
        "VALUES ('Orphan article', 1, 'N-500', '', '', 10.00, 0, 0, 0)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (1, 2)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (2, 2)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (3, 2)",
        "INSERT INTO Товар_категория_товара (id_goods, id_category) VALUES (4, 1)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) VALUES (1, 5, 200.00, '2024-01-10', 1)",
        "INSERT INTO [Приход] (id_goods, quantity, price, [date], id_maker) VALUES (1, 5, 210.00, '2024-02-15', 2)",
        "INSERT INTO [Уход] (id_goods, quantity, price, [date]) VALUES (3, 1, 99.90, '2024-02-20')",
        "INSERT INTO [Список печати ценников] (id_goods) VALUES (3)",
        "INSERT INTO [Список печати ценников] (id_goods) VALUES (4)",
    };
}

} // namespace GoodsFixture

// The program's windows on the fixture, logged in as the mode asks, with the tree read.
class GoodsProgram
{
public:
    std::unique_ptr<ProgramWindows> w;
    QString cs;

    // The login as a user does it: the connection string typed by hand, and for an administrator
    // the first password typed twice (a clerk gives none).
    void start(const QString &engine, bool administrator)
    {
        cs = TestDatabase::create(engine);
        TestDatabase::exec(cs, GoodsFixture::statements());
        QFile::remove(testEnvironment().settingsPath());
        w = createProgramWindows();
        w->main->resize(1000, 700);
        w->main->show();
        // The suite's own prompt, if it has one, answers again after the login.
        UserPrompt::Backend *suitePrompt = UserPrompt::backend();
        login(administrator);
        UserPrompt::setBackend(suitePrompt);
        for (int i = 0; i < w->tree->TreeView->topLevelItemCount(); ++i)
            w->tree->TreeView->topLevelItem(i)->setExpanded(true);
    }

    void login(bool administrator)
    {
        ScriptedPrompt prompt;
        const QString password = administrator ? QStringLiteral("пароль") : QString();
        prompt.answerDialog([this, password](QDialog *d) {
            auto *login = static_cast<TFLogin *>(d);
            login->edPassword->setText(password);
            login->edPassword_new->setText(password);
            login->cbNew->setChecked(true);
            login->cbConnectionString->setChecked(true);
            login->edConnectionString->setText(cs);
            return login->btOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w->main->ALogin->trigger();
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(SessionState.IsAdministrator, administrator);
        // The copy of the day runs beside the session; the suites start once it is told, so no
        // event of its own falls between the steps they check.
        QTRY_VERIFY_WITH_TIMEOUT(!w->session->backup()->busy(), 20000);
        // So does the check of the stock counters; its question, if any, is answered No here.
        QTRY_VERIFY_WITH_TIMEOUT(!w->session->stockCheck()->busy(), 20000);
    }

    void stop()
    {
        w.reset();
        SessionState = SessionStateData();
        CurrentCategoryName.clear();
        CurrentCategoryPath.clear();
    }

    // A double click on the category in the tree: the goods list of the main window.
    TFormGoodsList *openCategory(int categoryId)
    {
        TreeNode *node = w->tree->TreeView->FindNodeByID(categoryId);
        if (!node)
            return nullptr;
        w->tree->TreeView->setCurrentItem(node);
        w->tree->ListOfGoodsExecute();
        QCoreApplication::processEvents();
        return qobject_cast<TFormGoodsList *>(w->main->GoodsListWindow.data());
    }

    // One more goods list in the frame besides the main window's own.
    TFormGoodsList *openAnotherList(int categoryId)
    {
        auto *list = new TFormGoodsList;
        w->main->addChildWindow(list);
        list->showCategory(categoryId);
        QCoreApplication::processEvents();
        return list;
    }

    int count(const QString &query) const { return TestDatabase::scalar(cs, query).toInt(); }
};

// The IDs of a list's rows, top to bottom.
inline QList<int> rowIds(const TReportList *list)
{
    QList<int> ids;
    for (int r = 0; r < list->rowCount(); ++r)
        ids << list->rowId(r);
    return ids;
}

inline void trigger(QObject *window, const char *actionName)
{
    QAction *action = window->findChild<QAction *>(QString::fromLatin1(actionName));
    QVERIFY2(action, actionName);
    action->trigger();
}

// Lets posted notifications and the handlers they start run to the end.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The texts of the message boxes shown, without the dialogs and questions.
inline QStringList messageTexts(const ScriptedPrompt &prompt)
{
    QStringList texts;
    for (const ScriptedPrompt::Shown &s : prompt.shown)
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    return texts;
}
