// The export of a list to a file, and the folder the save dialog remembers.
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "printing/list_export.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using Table = QList<QStringList>;

// Exports small lists through a scripted save dialog and checks the bytes written, the cells an
// independent CSV reader gets back and the folder offered next time. Every test starts with an
// empty temporary folder, a deleted settings file and a new settings store. The data module and
// the shared collector behind listSaveToFile() outlive single tests, so their state is reset or
// set where it matters.
class TestListExport : public QObject
{
    Q_OBJECT

    TDataModule1 *m_dm = nullptr;
    // Owns the store that SessionState.Settings points to; the pointer must be set again whenever
    // this is replaced.
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Each row gives three texts for four columns. The third column, ID, has width 0 and gets a
    // marker text that must not turn up in the file, so r.value(2) belongs to the fourth column.
    // Missing texts become empty cells.
    static void setUpList(TReportList &list, const Table &rows)
    {
        list.setColumns({{QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
                         {QStringLiteral("Цена, ₽"), Qt::AlignRight, 84, 5},
                         {QStringLiteral("ID"), Qt::AlignLeft, 0, 0},
                         {QStringLiteral("Примечание"), Qt::AlignLeft, 100, 0}});
        for (const QStringList &r : rows)
            list.addRow(r.value(0), {r.value(1), QStringLiteral("скрыто"), r.value(2)}, 1);
    }

    // Reads the stored setting and not the data module's copy, so tests can check the two
    // separately.
    QString folderSetting() const
    {
        return ReadSettingString(SessionState.Settings, Settings::Key, Settings::InitialDirSave, true);
    }

    // The file read back by Python's csv module, the reader spreadsheets agree with.
    static Table readWithPython(const QString &file, bool *ran)
    {
        *ran = false;
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // An empty table with ran still false means that Python is missing; the caller skips the
        // test in that case.
        if (python.isEmpty())
            return {};
        QProcess p;
        // newline='' keeps line breaks inside cells as they were written, and utf-8-sig drops the
        // byte-order mark. The rows come back as JSON, whose default output is plain ASCII, so the
        // console encoding cannot damage Cyrillic text.
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import csv, json, sys\n"
                                        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                        "    print(json.dumps(list(csv.reader(f))))\n"),
                         file});
        // A failed run returns one cell with Python's error text and leaves ran false, so the
        // caller can tell it from a missing Python and show the reason.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {{QStringLiteral("python failed: ") + QString::fromUtf8(p.readAllStandardError())}};
        *ran = true;
        Table table;
        for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.toString());
            table.append(cells);
        }
        return table;
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        // Created once and shared by the tests, which is why init() clears its remembered folder.
        m_dm = new TDataModule1(this);
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The file has to go before the new store is built, so that the store finds no folder
        // saved by an earlier test.
        QFile::remove(testEnvironment().settingsPath());
        m_settings = std::make_unique<SettingsStore>();
        SessionState.Settings = m_settings.get();
        m_dm->SDInitialDir.clear();
    }
    // The store itself lives on in m_settings until the next init() replaces it; here it is just
    // detached from the session.
    void cleanup() { SessionState.Settings = nullptr; }

    void cellsReadBackExactly_data()
    {
        QTest::addColumn<Table>("rows");
        QTest::newRow("plain Cyrillic") << Table{{QStringLiteral("Фильтр масляный"), QStringLiteral("150,00 ₽"), {}}};
        QTest::newRow("a price with a comma") << Table{{QStringLiteral("Свеча"), QStringLiteral("1 234,50 ₽"), {}}};
        // CSV doubles a quote inside a quoted cell, so a cell holding a single quote travels as
        // four quote characters. A cell made of nothing but quotes is the hardest case to read
        // back.
        QTest::newRow("double quotes") << Table{
            {QStringLiteral("Ремень \"ГРМ\""), QStringLiteral("\""), QStringLiteral("\"\"")}};
        // LF and CRLF inside cells must stay distinct, and a break at the end of a cell must not
        // be taken for the end of the row.
        QTest::newRow("line breaks") << Table{
            {QStringLiteral("две\nстроки"), QStringLiteral("a\r\nb"), QStringLiteral("конец\n")}};
        // The row of empty cells must come back as three empty cells and not vanish, and spaces
        // around a text must survive.
        QTest::newRow("everything at once, empty cells")
            << Table{{QStringLiteral("\"Бош\", Германия\n№ 5"), {}, QStringLiteral(" пробелы ")},
                     {{}, {}, {}},
                     {QStringLiteral("tab\there"), QStringLiteral(";"), QStringLiteral("ё,Ё")}};
    }
    void cellsReadBackExactly()
    {
        QFETCH(Table, rows);
        TReportList list;
        setUpList(list, rows);
        ScriptedPrompt prompt;
        const QString file = m_dir->filePath(QStringLiteral("список.csv"));
        prompt.answerFile(file);
        const QStringList titles = {QStringLiteral("Список цен"), QStringLiteral("( Двигатель, фильтры )")};
        QVERIFY(exportListToFile(&list, titles));

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Checked on the raw bytes because the Python reader accepts a file with or without the
        // mark and would hide its absence.
        QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));

        bool ran = false;
        const Table back = readWithPython(file, &ran);
        if (!ran && back.isEmpty())
            QSKIP("python3 is not installed");
        QVERIFY2(ran, qPrintable(back.value(0).value(0)));
        // Titles come first, one cell per line, then the headings and the rows. The second title
        // contains a comma, so it comes back as one cell only if titles are quoted like other
        // cells. The ID heading is left out with its column.
        Table expected = {
            {titles.at(0)},
            {titles.at(1)},
            {QStringLiteral("Наименование"), QStringLiteral("Цена, ₽"), QStringLiteral("Примечание")}};
        for (const QStringList &r : rows)
            expected.append({r.value(0), r.value(1), r.value(2)});
        QCOMPARE(back, expected);
    }

    void emptyListStillWritesTheTitleLines()
    {
        TReportList list;
        setUpList(list, {});
        ScriptedPrompt prompt;
        const QString file = m_dir->filePath(QStringLiteral("пусто.csv"));
        prompt.answerFile(file);
        QVERIFY(exportListToFile(&list, {QStringLiteral("Корзина")}));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Fixes the exact format: CRLF after each line, including the last, and quotes just around
        // the heading that contains the comma.
        QCOMPARE(
            f.readAll(),
            "\xEF\xBB\xBF" +
                QStringLiteral("Корзина\r\nНаименование,\"Цена, ₽\",Примечание\r\n")
                    .toUtf8());
    }

    void twoExportsEachHaveOnlyTheirOwnTitles()
    {
        TReportList goods, basket;
        setUpList(goods, {{QStringLiteral("a"), {}, {}}});
        setUpList(basket, {{QStringLiteral("b"), {}, {}}});
        ScriptedPrompt prompt;
        prompt.answerFile(m_dir->filePath(QStringLiteral("1.csv")));
        prompt.answerFile(m_dir->filePath(QStringLiteral("2.csv")));
        exportListToFile(&goods, {QStringLiteral("Список цен"), QStringLiteral("( Все )")});
        exportListToFile(&basket, {QStringLiteral("Корзина")});
        // Both exports go through the same collector, so the second must replace the titles and
        // the list left by the first, not add to them.
        QCOMPARE(listSaveToFile().Lines, QStringList{QStringLiteral("Корзина")});
        QCOMPARE(listSaveToFile().ListView.data(), &basket);
        QFile f(m_dir->filePath(QStringLiteral("2.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll()); // the reader drops the byte-order mark
        QVERIFY(text.startsWith(QStringLiteral("Корзина\r\nНаименование")));
        QVERIFY(!text.contains(QStringLiteral("Список цен")));
    }

    void cancelChangesNothing()
    {
        // The saved setting and the data module's copy start out equal, so a change to either one
        // by the cancelled export shows up below.
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::InitialDirSave, true,
                           QStringLiteral("/srv/старое/"));
        m_dm->SDInitialDir = QStringLiteral("/srv/старое/");
        TReportList list;
        setUpList(list, {});
        listSaveToFile().ClearLines();
        // This line is put in beforehand so that an export that replaced the titles before the
        // user confirmed the dialog would be caught.
        listSaveToFile().AddLine(QStringLiteral("до"));
        ScriptedPrompt prompt; // no file scripted: the dialog is cancelled
        QVERIFY(!exportListToFile(&list, {QStringLiteral("Список Ухода")}));
        QCOMPARE(folderSetting(), QStringLiteral("/srv/старое/"));
        QCOMPARE(m_dm->SDInitialDir, QStringLiteral("/srv/старое/"));
        QCOMPARE(listSaveToFile().Lines, QStringList{QStringLiteral("до")});
    }

    void theNextDialogOpensInTheLastFolder_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same run") << false;
        QTest::newRow("after a restart") << true;
    }
    void theNextDialogOpensInTheLastFolder()
    {
        QFETCH(bool, restart);
        TReportList list;
        setUpList(list, {});
        ScriptedPrompt prompt;
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("отчёты")));
        // The remembered folder is expected with its trailing slash, so it is added here for the
        // comparisons.
        const QString folder = m_dir->filePath(QStringLiteral("отчёты")) + u'/';
        prompt.answerFile(folder + QStringLiteral("a.csv"));
        QVERIFY(exportListToFile(&list, {QStringLiteral("Список деталей")}));
        QCOMPARE(folderSetting(), folder);
        // Clearing the data module's copy and replacing the store drops the values held there, so
        // the folder has to come from the saved setting.
        if (restart) {
            m_dm->SDInitialDir.clear();
            m_settings = std::make_unique<SettingsStore>();
            SessionState.Settings = m_settings.get();
        }
        // No second file is scripted, so this dialog is cancelled; it still records the folder it
        // was opened in.
        exportListToFile(&list, {QStringLiteral("Список деталей")});
        QCOMPARE(prompt.lastDirectory, folder);
    }

    // Never the program's folder (a build folder, or one the user may not write to).
    void withoutAUsableSavedFolderTheDialogOpensInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::newRow("nothing saved yet") << QString();
        QTest::newRow("the saved folder was removed since") << QStringLiteral("/nowhere/удалённая/");
    }
    void withoutAUsableSavedFolderTheDialogOpensInTheDocumentsFolder()
    {
        QFETCH(QString, remembered);
        // A null QString stands for nothing saved; the other row names a folder that does not
        // exist.
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::InitialDirSave, true, remembered);
        TReportList list;
        ScriptedPrompt prompt;
        exportListToFile(&list, {QStringLiteral("Лист заказа")});
        // Comparing QDir objects and not strings keeps a trailing slash from making equal folders
        // differ.
        QCOMPARE(QDir(prompt.lastDirectory), QDir(documentsFolder()));
        QVERIFY(QDir(prompt.lastDirectory) != QDir(QCoreApplication::applicationDirPath()));
        QVERIFY(QDir(prompt.lastDirectory).exists());
        QCOMPARE(prompt.lastFilter, QStringLiteral("CSV (*.csv)"));
        QCOMPARE(prompt.lastSuffix, QStringLiteral("csv"));
    }

    void aFileThatCannotBeWrittenIsReported()
    {
        TReportList list;
        setUpList(list, {{QStringLiteral("a"), {}, {}}});
        ScriptedPrompt prompt;
        // The subfolder is not created, so the file cannot be opened for writing although the
        // dialog returned a name.
        prompt.answerFile(m_dir->filePath(QStringLiteral("нет-папки/x.csv")));
        try {
            exportListToFile(&list, {QStringLiteral("Список Прихода")});
            QFAIL("the export must fail");
        } catch (const TarvinError &e) {
            // Only the beginning is compared, which leaves the rest of the message free to vary.
            QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось сохранить список в файл")),
                     qPrintable(e.message()));
        }
    }

    // Uses a collector of its own and not the shared one, so nothing from other exports is in it.
    // AddLine() returns the index of the new line, starting at 0. The separator is still the
    // default tab, so the line containing a tab is quoted and the plain one is not.
    void anExportWithoutAListWritesTheTitlesOnly()
    {
        TListViewSaveToFile collector;
        QCOMPARE(collector.Separator, QStringLiteral("\t"));
        QCOMPARE(collector.AddLine(QStringLiteral("a")), 0);
        QCOMPARE(collector.AddLine(QStringLiteral("b\tc")), 1);
        QCOMPARE(collector.content(), QStringLiteral("a\r\n\"b\tc\"\r\n"));
    }
};

QTEST_MAIN(TestListExport)
#include "tst_list_export.moc"
