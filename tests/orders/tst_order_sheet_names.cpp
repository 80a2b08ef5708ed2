/*
 * Runs the window that lists the order sheet names against a freshly filled test database and
 * checks its list, its prompts, the tables and the notifications that follow. A test starts the
 * program, opens the window through the main form and queues an answer before it runs the command
 * that asks for one. The shared notifications list records what passes through the main form's
 * handler, so a test clears it before a step whose notifications it compares as a whole. A call to
 * settle() stands between a command and the checks on what other windows made of it.
 */
#include "core/notification_codes.h"
#include "cut_off_texts.h"
#include "order_fixture.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QtTest>

using namespace OrderFixture;

namespace {

QStringList items(const TListBoxAdo *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList comboItems(const TComboBoxAdo *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests, once for each row of the matching _data slot. The
// helpers stay outside that section, or they would be taken for tests too.
class TestOrderSheetNames : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    QList<QPair<int, int>> notifications;

    TFMainPro *main() const { return p.w->main.get(); }
    void start(const QString &engine)
    {
        p.start(engine, true);
        TestDatabase::exec(p.cs, OrderFixture::statements());
        auto own = main()->onNotification;
        // Records first and forwards afterwards, so the list keeps the order of sending even if
        // the form's own handler sends more. Without the call to own the form would stop reacting
        // to notifications.
        main()->onNotification = [this, own](int code, int argument) {
            notifications.append({code, argument});
            if (own)
                own(code, argument);
        };
    }
    TFormEditList *openNames()
    {
        main()->EditListOfList->trigger();
        settle();
        // Gives null when the form holds no window of this type.
        return qobject_cast<TFormEditList *>(main()->OrderSheetNamesWindow.data());
    }
    void select(TFormEditList *names, int sheetId)
    {
        // Goes by ID because the index moves with the names around it: Фильтры is at 1 at first
        // and at 2 once Апрель is in the list.
        names->lbSheetNames->setItemIndex(names->lbSheetNames->IndexOfID(sheetId));
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        notifications.clear();
        p.stop();
    }

    // The command shows the frame's one names window and reads the names again each time.
    void commandShowsTheOneWindowReadAgain_data() { TestDatabase::addEngineRows(); }
    void commandShowsTheOneWindowReadAgain()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormEditList *names = openNames();
        QVERIFY(names);
        QCOMPARE(names->windowTitle(), QStringLiteral("Списки заказов"));
        QVERIFY(names->width() >= 255);
        const QStringList cut = cutOffTexts(names);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        QCOMPARE(items(names->lbSheetNames), (QStringList{"Кузов", "Фильтры"}));
        QVERIFY(!main()->logoPanel()->isVisible());

        select(names, FiltersSheet);
        // Written straight to the table, so no command of the program announces it; the second
        // opening has to bring the name in by reading again.
        TestDatabase::exec(p.cs, {"INSERT INTO [Список листов заказа] (id, named) VALUES (3, 'Апрель')"});
        QCOMPARE(openNames(), names);
        QCOMPARE(windowsOf<TFormEditList>(main()).size(), 1);
        QCOMPARE(items(names->lbSheetNames), (QStringList{"Апрель", "Кузов", "Фильтры"}));
        QCOMPARE(names->lbSheetNames->SelectedID(), int(FiltersSheet));

        QPointer<TFormEditList> watched = names;
        names->closeChild();
        settle();
        // The pending deletion is delivered by hand, as Qt holds DeferredDelete events back from a
        // plain processEvents() call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        QVERIFY(notifications.contains({Notify::OrderSheetNamesWindowClosed, 1}));
        QVERIFY(!main()->OrderSheetNamesWindow);
        TFormEditList *fresh = openNames();
        QVERIFY(fresh);
        QCOMPARE(fresh->lbSheetNames->count(), 3);
    }

    // Adding, renaming and deleting names, and what the order sheet windows make of it.
    void namesChangeAndTheSheetWindowsFollow_data() { TestDatabase::addEngineRows(); }
    void namesChangeAndTheSheetWindowsFollow()
    {
        QFETCH(QString, engine);
        start(engine);
        TFormOrderList *sheet = openOrderSheet(main());
        chooseSheet(sheet, BodySheet);
        TFormEditList *names = openNames();
        ScriptedPrompt prompt;

        // A new name takes the next ID of the table and is selected; a name that exists is taken too.
        prompt.answerInput(QStringLiteral("Март"));
        names->aListAddExecute();
        settle();
        // count() hands back the one number the query selects, here the new ID: 1 and 2 are taken,
        // so it is 3.
        QCOMPARE(p.count("SELECT id FROM [Список листов заказа] WHERE named = 'Март'"), 3);
        QCOMPARE(names->lbSheetNames->SelectedID(), 3);
        QVERIFY(notifications.contains({Notify::OrderSheetNamesChanged, 3}));
        QCOMPARE(comboItems(sheet->cb_OrderLists), (QStringList{"Кузов", "Март", "Фильтры"}));
        QCOMPARE(sheet->cb_OrderLists->SelectedID(), int(BodySheet));
        prompt.answerInput(QStringLiteral("Кузов"));
        names->aListAddExecute();
        settle();
        // There are now two rows named Кузов. The steps below select by ID, which still tells them
        // apart.
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список листов заказа] WHERE named = 'Кузов'"), 2);

        // An empty answer renames nothing and tells nobody.
        select(names, BodySheet);
        // Drops what the two additions reported; otherwise the check for silence below could not
        // hold.
        notifications.clear();
        prompt.answerInput(QString());
        names->aListUpdExecute();
        settle();
        QVERIFY(notifications.isEmpty());
        QCOMPARE(prompt.shown.last().title, QStringLiteral("Изменить наименование - Кузов"));
        prompt.answerInput(QStringLiteral("Кузов и салон"));
        names->aListUpdExecute();
        settle();
        // A rename reports 0 as the argument, while the addition above reported the new ID, 3.
        QVERIFY(notifications.contains({Notify::OrderSheetNamesChanged, 0}));
        QCOMPARE(sheet->cb_OrderLists->currentText(), QStringLiteral("Кузов и салон"));

        // No keeps the sheet and tells nobody; Yes takes the sheet and its lines.
        select(names, BodySheet);
        notifications.clear();
        prompt.answer(UserPrompt::No);
        names->aListDelExecute();
        settle();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Удалить запись Кузов и салон из списка?"));
        QVERIFY(notifications.isEmpty());
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список листов заказа] WHERE id = 2"), 1);

        prompt.answer(UserPrompt::Yes);
        names->aListDelExecute();
        settle();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список листов заказа] WHERE id = 2"), 0);
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Лист заказа] WHERE id_list = 2"), 0);
        // The whole list is compared, so the order counts: the loss of the lines is reported
        // before the change of names. That works because the list was cleared above and the answer
        // No added nothing.
        QCOMPARE(codes(), (QList<int>{Notify::OrderLinesDeleted, Notify::OrderSheetNamesChanged}));
        QVERIFY(!items(names->lbSheetNames).contains(QStringLiteral("Кузов и салон")));
        QVERIFY(!comboItems(sheet->cb_OrderLists).contains(QStringLiteral("Кузов и салон")));
        QCOMPARE(sheet->shownSheet(), int(NoOrderSheet));
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
    }

    void nothingSelectedSaysSo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("rename") << "aListUpd";
        QTest::newRow("delete") << "aListDel";
    }
    void nothingSelectedSaysSo()
    {
        QFETCH(QString, action);
        start(QStringLiteral("sqlite"));
        TFormEditList *names = openNames();
        names->lbSheetNames->setItemIndex(-1);
        ScriptedPrompt prompt;
        trigger(names, action.toLatin1().constData());
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.first().title, QStringLiteral("Информация"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Список не выбран!"));
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Список листов заказа]"), 2);
    }

private:
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto &n : notifications)
            out << n.first;
        return out;
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestOrderSheetNames)
#include "tst_order_sheet_names.moc"
