// "Поставщики" on the shop fixture, through the window as the administrator uses it.
#include "data/connection/db_command.h"
#include "reference_windows.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace GoodsFixture;

// Each test starts the program through start(), works in the window that showWindow() stores in
// win, and ends in cleanup(). Most checks are made twice, on what the window shows and on what
// stored() reads back from the table, because the list alone would not prove that a write was
// made.
class TestSuppliers : public QObject
{
    Q_OBJECT
    GoodsProgram p;
    // Borrowed from the program and not deleted here. It is set by showWindow() and cleared before
    // the program stops, so it never outlives the window it points at.
    TFormMakers *win = nullptr;

    void start(const QString &engine)
    {
        p.start(engine, true);
        showWindow();
    }
    void showWindow()
    {
        // The window is opened through the main window's action, and its pointer is read only
        // after the action has run.
        p.w->main->Makers->trigger();
        win = p.w->makers;
        QVERIFY(win->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(win));
    }
    // Loads a supplier into the fields by double-clicking its row. The comparison of EditedMakerID
    // with the row's id proves that later changes are aimed at this supplier. A name missing from
    // the list gives a negative row, and the name itself is the failure text.
    void load(const QString &name)
    {
        const int row = rowCaptioned(win->LVMaker, name);
        QVERIFY2(row >= 0, qPrintable(name));
        doubleClickRow(win->LVMaker, row);
        QCOMPARE(win->EditedMakerID, win->LVMaker->rowId(row));
    }
    void type(const QStringList &texts)
    {
        // The order is the column order of stored(), so the same five texts can be typed and then
        // compared. A list shorter than five clears the remaining fields, because value() gives an
        // empty string past the end.
        const QList<QLineEdit *> edits = {win->edNamed, win->edTurnto, win->edPosition, win->edPhone, win->edFax};
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(texts.value(i));
    }
    // The stored row of a supplier: its five texts joined by " | ".
    QString stored(int id) const
    {
        DbCommand command(p.cs);
        DbRecordSet rows;
        command.setCommandText(
            QStringLiteral("SELECT NAMED, TURNTO, POSITION, PHONE, FAX FROM [Поставщики] WHERE ID = ") +
            QString::number(id));
        command.open(rows);
        QStringList texts;
        // Only the first row is read, as the key picks one supplier. No row gives an empty string,
        // which differs from a supplier whose five texts are all empty: that one still has its
        // four separators.
        for (int i = 0; !rows.eof() && i < 5; ++i)
            texts << rows.field(i).asString();
        return texts.join(QStringLiteral(" | "));
    }

private slots:
    void init() { SKIP_ROWS_OF_UNAVAILABLE_ENGINES(); }
    void initTestCase() { testEnvironment(); }
    void cleanup()
    {
        // Runs after each row, also when a check in it failed, so the next row starts with no
        // program left over.
        win = nullptr;
        p.stop();
    }

    void showsTheListAndTheFields()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        QCOMPARE(win->windowTitle(), QStringLiteral("Поставщики"));
        QCOMPARE(win->windowModality(), Qt::NonModal);
        QCOMPARE(columnCaptions(win->LVMaker), (QStringList{"Название", "Обратиться к", "Должность", "Тел", "Факс"}));
        // The two suppliers of the fixture have nothing but a name, hence four empty texts after
        // each. Later tests count from these two rows.
        QCOMPARE(shownRows(win->LVMaker), (QStringList{"Автодеталь |  |  |  | ", "Запчасть-М |  |  |  | "}));
        QStringList labels;
        for (const QLabel *l : win->findChildren<QLabel *>())
            labels << l->text();
        // The captions are compared exactly, with the trailing blank of "Обращаться к ". This
        // label differs from the column caption "Обратиться к" checked above. A missing label is
        // named in the failure text.
        for (const char *label : {"Название", "Обращаться к ", "Должность", "Телефон", "Факс"})
            QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
        QCOMPARE(win->findChild<QGroupBox *>()->title(), QStringLiteral("Связь "));
        QCOMPARE(win->btAdd->text(), QStringLiteral("Добавить"));
        QCOMPARE(win->btUpdate->text(), QStringLiteral("Изменить"));
        // With no name typed and no supplier loaded there is nothing to add or change, so both
        // buttons start disabled.
        QVERIFY(!win->btAdd->isEnabled());
        QVERIFY(!win->btUpdate->isEnabled());
    }

    // An empty message means that the supplier must be added; any other text is the exact refusal
    // expected, with the table left as it was.
    void addSupplier_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&e](const char *name, const char *typed, const char *message) {
                QTest::newRow(qPrintable(e + u' ' + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(typed) << QString::fromUtf8(message);
            };
            row("new name", " Авто-Плюс ", "");
            // The check for an existing name tells letter case apart: this name is accepted beside
            // "Автодеталь".
            row("differs only by letter case", "АВТОДЕТАЛЬ", "");
            row("a quote in the name", "ООО \"Ключ\"", "");
            // Outer blanks are ignored when names are compared, yet the message quotes the name as
            // it was typed, blanks included.
            row("differs only by blanks", "  Автодеталь", "Поставщик \"  Автодеталь\" уже существует!");
        }
    }
    void addSupplier()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ScriptedPrompt prompt;
        start(engine);
        // Blanks stand before or after several texts on purpose: the expected row below has none,
        // so each field must be trimmed on its way to the table.
        type({name, " Иванов И. И.", "менеджер ", " 8-800-100 ", "8-800-101"});
        QVERIFY(win->btAdd->isEnabled());
        QVERIFY(!win->btUpdate->isEnabled());
        QTest::mouseClick(win->btAdd, Qt::LeftButton);
        QCOMPARE(messageTexts(prompt), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(prompt.errors(), QStringList());
        if (!message.isEmpty()) {
            // A refused supplier leaves just the two rows of the fixture.
            QCOMPARE(p.count("SELECT COUNT(*) FROM [Поставщики]"), 2);
            return;
        }
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Поставщики]"), 3);
        const QString row = name.trimmed() + QStringLiteral(" | Иванов И. И. | менеджер | 8-800-100 | 8-800-101");
        // The new supplier gets key 3, the next one after the two of the fixture. For " Авто-Плюс
        // " the row reads "Авто-Плюс | Иванов И. И. | менеджер | 8-800-100 | 8-800-101", and the
        // list must show the same texts.
        QCOMPARE(stored(3), row);
        QVERIFY(shownRows(win->LVMaker).contains(row));
    }

    // The column storedName is what the table must hold afterwards, whether the change was
    // accepted or refused.
    void changeSupplier_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedName");
        for (const QString &e : TestDatabase::engines()) {
            auto row = [&e](const char *name, const char *typed, const char *message, const char *stored) {
                QTest::newRow(qPrintable(e + u' ' + QString::fromUtf8(name)))
                    << e << QString::fromUtf8(typed) << QString::fromUtf8(message) << QString::fromUtf8(stored);
            };
            row("renamed, stored without blanks", " Запчасть-Москва ", "", "Запчасть-Москва");
            // The check for an existing name must leave out the supplier being changed, or no
            // other field could be changed without a new name.
            row("its own name kept", "Запчасть-М", "", "Запчасть-М");
            row("another supplier's name", "Автодеталь ", "Поставщик \"Автодеталь \" уже существует!", "Запчасть-М");
        }
    }
    void changeSupplier()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, storedName);
        ScriptedPrompt prompt;
        start(engine);
        load(QStringLiteral("Запчасть-М"));
        QCOMPARE(win->edNamed->text(), QStringLiteral("Запчасть-М"));
        QVERIFY(win->btUpdate->isEnabled());
        // All five fields are written, the empty ones too. The renamed row therefore ends as
        // "Запчасть-Москва | Петров |  | 222-33-44 | ".
        type({name, "Петров ", "", " 222-33-44", ""});
        QTest::mouseClick(win->btUpdate, Qt::LeftButton);
        QCOMPARE(messageTexts(prompt), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Поставщики]"), 2);
        if (message.isEmpty()) {
            QCOMPARE(stored(ZapchastM), storedName + QStringLiteral(" | Петров |  | 222-33-44 | "));
        } else {
            // A refusal holds back the whole change: the contact and the phone typed beside the
            // name must not reach the table either.
            QCOMPARE(stored(ZapchastM), QStringLiteral("Запчасть-М |  |  |  | "));
        }
        // The other supplier must stay untouched, which shows that the update is limited to the
        // loaded key.
        QCOMPARE(stored(Avtodetal), QStringLiteral("Автодеталь |  |  |  | "));
    }

    // "Изменить" needs a supplier loaded; blanks are no name.
    void nothingLoadedOrBlankChangesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("name");
        for (const QString &e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + " a name, nothing loaded")) << e << false << "Новый поставщик";
            QTest::newRow(qPrintable(e + " blanks, a supplier loaded")) << e << true << "   ";
            QTest::newRow(qPrintable(e + " empty, a supplier loaded")) << e << true << "";
        }
    }
    void nothingLoadedOrBlankChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(bool, loaded);
        QFETCH(QString, name);
        ScriptedPrompt prompt;
        start(engine);
        if (loaded)
            load(QStringLiteral("Автодеталь"));
        win->edNamed->setText(name);
        QVERIFY(!win->UpdMakers->isEnabled());
        QCOMPARE(win->AddMakers->isEnabled(), !name.trimmed().isEmpty());
        // The handlers are called directly, past the disabled actions, so they must refuse by
        // themselves. AddMakersExecute() is left out for a real name, since that would rightly add
        // a supplier.
        win->UpdMakersExecute();
        if (name.trimmed().isEmpty())
            win->AddMakersExecute();
        QCOMPARE(p.count("SELECT COUNT(*) FROM [Поставщики]"), 2);
        QCOMPARE(stored(Avtodetal), QStringLiteral("Автодеталь |  |  |  | "));
        // The refusal is silent: no message of any kind is shown.
        QCOMPARE(prompt.texts(), QStringList());
    }

    // The fields, and the supplier they came from, stay from one showing to the next.
    void loadedSupplierStaysAcrossShowings()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        load(QStringLiteral("Автодеталь"));
        win->hide();
        showWindow();
        QCOMPARE(win->edNamed->text(), QStringLiteral("Автодеталь"));
        // Triggering a disabled action does nothing, so this is checked before the change. The
        // changed row then proves that the supplier's key was kept along with the text.
        QVERIFY(win->UpdMakers->isEnabled());
        win->edTurnto->setText(QStringLiteral("Сидоров"));
        win->UpdMakers->trigger();
        QCOMPARE(stored(Avtodetal), QStringLiteral("Автодеталь | Сидоров |  |  | "));
    }

    // The selection must follow the supplier and not the row number. "Запчасть-М" is clicked at
    // row 1; once "Абсолют" is added in front, the same supplier is at row 2.
    void clickedRowIsSelectedAgainAfterListing()
    {
        ScriptedPrompt prompt;
        start(QStringLiteral("sqlite"));
        clickRow(win->LVMaker, rowCaptioned(win->LVMaker, QStringLiteral("Запчасть-М")));
        win->edNamed->setText(QStringLiteral("Абсолют"));
        win->AddMakers->trigger(); // Абсолют comes first
        QCOMPARE(win->LVMaker->selectedRow(), 2);
        QCOMPARE(win->LVMaker->caption(2), QStringLiteral("Запчасть-М"));
        // Listing again with nothing changed must keep the selection as well.
        win->ListMakers->trigger();
        QCOMPARE(win->LVMaker->selectedRow(), 2);
    }
};

QTEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
