// Price tags: loading, the layout at each scale, the stored scale, printing page by page.
#include "controls/data_module.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "memory_tag_source.h"
#include "printing/form_preview_tags.h"
#include "printing/printer_page.h"
#include "printing/printing_fonts.h"
#include "printing/tag_template.h"
#include "scripted_prompt.h"
#include "test_env.h"

#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Runs the price tag form from rows held in memory to recorded drawings, and compares positions,
// texts, scale and pages with fixed numbers. A test usually loads a source, shows the form, types
// a scale and grabs the panel; the grab makes the form scale its label template, draw each tag and
// put the template back. The tests share the data module's printer and the session's settings
// pointer, so init() resets both before each row. Printing goes through the same recorder, and the
// finished PDF is also read back as text where the tool for that is installed.
class TestPriceTags : public QObject
{
    Q_OBJECT

    TDataModule1 *m_dm = nullptr;
    // SessionState.Settings holds a plain pointer to this store, so the two have to be set and
    // cleared together.
    std::unique_ptr<SettingsStore> m_settings;
    QTemporaryDir m_dir;

    // Names are numbered from 1, so a name tells the place of its tag: with ten tags a page,
    // "Фильтр масляный 11" is the first one on page 2.
    static MemoryTagSource source(int count)
    {
        MemoryTagSource s;
        for (int i = 1; i <= count; ++i)
            s.rows.append(MemoryTagSource::goods(QStringLiteral("Фильтр масляный %1").arg(i)));
        return s;
    }
    // Draws the page once the way a repaint does, recording what was drawn.
    static QList<TFormPreView::DrawnTag> draw(TFormPreView &form, QList<int> *lines = nullptr)
    {
        QList<TFormPreView::DrawnTag> drawn;
        // The form keeps bare pointers to both lists, hence the recorder is removed before
        // returning; otherwise a later repaint would write into lists that may be gone. With lines
        // left null the page lines are not collected.
        form.setRecorder(&drawn, lines);
        form.tagPanel->grab();
        form.setRecorder(nullptr);
        return drawn;
    }
    // Goes through key events instead of setting a value, because 250 or "abc" has to get into the
    // field as typed. The backspace on the selection empties it first, so the digits do not mix
    // with the offered scale.
    static void typeScale(TFormPreView &form, const QString &text)
    {
        form.spPercent->selectAll();
        QTest::keyClick(form.spPercent, Qt::Key_Backspace);
        QTest::keyClicks(form.spPercent, text);
    }
    int storedPercent() const
    {
        return ReadSettingInteger(SessionState.Settings, Settings::Key, Settings::PreviewPercent, true);
    }
    // Clears the output file of the shared printer, so a file chosen by a printing test does not
    // carry over. In this state the form keeps its printer actions disabled.
    void noPrinter()
    {
        m_dm->printer()->setOutputFormat(QPrinter::PdfFormat);
        m_dm->printer()->setOutputFileName({});
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        m_dm = new TDataModule1(this);
        SessionState.OwnerCaption = QStringLiteral("ИП Петров (555-12-34)");
    }
    void init()
    {
        // The file goes before the store is created, so the new store starts without a scale saved
        // by an earlier row.
        QFile::remove(testEnvironment().settingsPath());
        m_settings = std::make_unique<SettingsStore>();
        SessionState.Settings = m_settings.get();
        noPrinter();
    }
    // Clears the session's pointer only; the store itself stays until the next init() replaces it.
    void cleanup() { SessionState.Settings = nullptr; }

    void layoutAtEachScale_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tags");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<QPoint>>("positions"); // of the first tags, in order
        QTest::addColumn<QList<int>>("pageLines");

        // Steps are the frame plus a gap of 10: 20 + 187 + 10 = 217 across and 40 + 136 + 10 = 186
        // down. Ten tags fill the page exactly, and the line already appears, at 40 + 5 * 146 - 5
        // = 765.
        QTest::newRow("100 %: 2 × 5, X = 20 and 217, Y = 40 ... 624")
            << QStringLiteral("100") << 10 << 100 << QSize(187, 136) << 2 << 5
            << QList<QPoint>{{20, 40},   {217, 40}, {20, 186},  {217, 186}, {20, 332},
                             {217, 332}, {20, 478}, {217, 478}, {20, 624},  {217, 624}}
            << QList<int>{765};
        // The preview does not start over for a second page: the next tag goes on downwards at 40
        // + 5 * 146 = 770. In print the same tag returns to (20, 40).
        QTest::newRow("100 %: the eleventh tag at (20, 770), below the page line")
            << QStringLiteral("100") << 11 << 100 << QSize(187, 136) << 2 << 5
            << QList<QPoint>{{20, 40},  {217, 40},  {20, 186}, {217, 186}, {20, 332}, {217, 332},
                             {20, 478}, {217, 478}, {20, 624}, {217, 624}, {20, 770}}
            << QList<int>{765};
        // Frame sizes are truncated: 187 * 0.7 = 130.9 gives 130 and 136 * 0.7 = 95.2 gives 95,
        // while the gap stays 10 at any scale, so the steps are 140 and 105. Four tags do not fill
        // a page of 18, hence no line.
        QTest::newRow("70 %: 3 × 6, 18 a page")
            << QStringLiteral("70") << 4 << 70 << QSize(130, 95) << 3 << 6
            << QList<QPoint>{{20, 40}, {160, 40}, {300, 40}, {20, 145}} << QList<int>{};
        // The vertical step is 272 + 10 = 282, so the third tag is at 40 + 2 * 282 = 604, just
        // under the line at 599.
        QTest::newRow("200 %: 1 × 2, 2 a page") << QStringLiteral("200") << 3 << 200 << QSize(374, 272) << 1 << 2
                                                << QList<QPoint>{{20, 40}, {20, 322}, {20, 604}} << QList<int>{599};
        // This row and the next two cover input outside 70 to 200: the drawing uses the nearer
        // limit, and text that is no number counts as the lower one.
        QTest::newRow("250 typed: drawn at 200 %") << QStringLiteral("250") << 1 << 200 << QSize(374, 272) << 1 << 2
                                                   << QList<QPoint>{{20, 40}} << QList<int>{};
        QTest::newRow("50 typed: drawn at 70 %") << QStringLiteral("50") << 2 << 70 << QSize(130, 95) << 3 << 6
                                                 << QList<QPoint>{{20, 40}, {160, 40}} << QList<int>{};
        QTest::newRow("letters typed: drawn at 70 %")
            << QStringLiteral("abc") << 1 << 70 << QSize(130, 95) << 3 << 6 << QList<QPoint>{{20, 40}} << QList<int>{};
    }
    void layoutAtEachScale()
    {
        QFETCH(QString, typed);
        QFETCH(int, tags);
        QFETCH(int, percent);
        QFETCH(QSize, frame);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QList<QPoint>, positions);
        QFETCH(QList<int>, pageLines);

        TFormPreView form;
        MemoryTagSource s = source(tags);
        form.LoadTags(s);
        form.show();
        typeScale(form, typed);
        // The field must keep the text exactly as typed; limiting happens only in the scale used
        // for drawing.
        QCOMPARE(form.spPercent->text(), typed);
        QList<int> lines;
        const QList<TFormPreView::DrawnTag> drawn = draw(form, &lines);

        QCOMPARE(form.drawnPercent(), percent);
        // Drawing also saves the scale, and it saves the limited one: 250 typed leaves 200 in the
        // settings.
        QCOMPARE(storedPercent(), percent);
        QCOMPARE(form.columns(), columns);
        QCOMPARE(form.rows(), rows);
        QCOMPARE(form.tagsPerPage(), columns * rows);
        QCOMPARE(drawn.size(), tags);
        QList<QPoint> at;
        // The table may name fewer positions than there are tags, but not more, as drawn is
        // indexed by them. The size check above guarantees the entries exist.
        for (int i = 0; i < positions.size(); ++i)
            at.append(drawn.at(i).position);
        QCOMPARE(at, positions);
        QCOMPARE(drawn.first().size, frame);
        QCOMPARE(lines, pageLines);
        // The template is back at its base layout after every drawing.
        QCOMPARE(form.SLabel->TagFrame->size(), QSize(187, 136));
        QCOMPARE(form.SLabel->lNamed->geometry(), QRect(3, 59, 170, 37));
        QCOMPARE(form.SLabel->lPrice->font().pointSize(), 14);

        // "Вывод на экран" shows the scale it drew at.
        form.preScreen->trigger();
        QCOMPARE(form.spPercent->value(), percent);
    }

    // Checks the template alone, without the form. Each side is scaled and cut by itself: lNamed
    // at (3, 59, 170, 37) gives 2.1, 41.3, 119 and 25.9 at 70 %, so (2, 41, 119, 25). Font sizes
    // are cut too: 14 * 0.7 = 9.8 becomes 9.
    void scalingUsesExactTruncation_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("points");
        // 0.7 × 170 is 119 although the floating product is 118.99999...
        QTest::newRow("lNamed at 70 %") << 70 << QStringLiteral("lNamed") << QRect(2, 41, 119, 25) << 6;
        QTest::newRow("lPrice at 70 %") << 70 << QStringLiteral("lPrice") << QRect(49, 66, 69, 16) << 9;
        QTest::newRow("lNamed at 140 %") << 140 << QStringLiteral("lNamed") << QRect(4, 82, 238, 51) << 12;
        QTest::newRow("lProducer at 116 %") << 116 << QStringLiteral("lProducer") << QRect(5, 29, 192, 17) << 10;
    }
    void scalingUsesExactTruncation()
    {
        QFETCH(int, percent);
        QFETCH(QString, label);
        QFETCH(QRect, geometry);
        QFETCH(int, points);
        TSLabel t;
        ScaleControls(t.TagFrame, percent / 100.0, percent / 100.0);
        auto *l = t.TagFrame->findChild<QLabel *>(label);
        // findChild gives null when no label has that object name; the check ends the test before
        // the pointer is used.
        QVERIFY(l);
        QCOMPARE(l->geometry(), geometry);
        QCOMPARE(l->font().pointSize(), points);
        // Scaling works on the current geometry, so the base has to be restored between two
        // drawings: 70 % applied twice would take a width of 170 to 119 and then to 83.
        t.RestoreLayout();
        const TWHLTF base = t.baseLayout().value(label);
        QCOMPARE(l->geometry(), QRect(base.left, base.top, base.width, base.height));
    }

    void templateKeepsOneEntryPerLabelByName()
    {
        TSLabel t;
        QCOMPARE(t.windowTitle(), QStringLiteral("Ценник"));
        QCOMPARE(t.size(), QSize(260, 200));
        QCOMPARE(t.baseLayout().keys(),
                 (QStringList{"lCena", "lCountry", "lFirm", "lN1", "lNamed", "lPrice", "lProducer", "lProducerN"}));
        const TWHLTF firm = t.baseLayout().value(QStringLiteral("lFirm"));
        QCOMPARE(QList<int>({firm.left, firm.top, firm.width, firm.height, firm.fontSize}),
                 QList<int>({3, 1, 172, 15, 9}));
        QCOMPARE(t.lCena->text(), QStringLiteral("Цена:"));
    }

    void tagTextsComeFromTheRow()
    {
        TFormPreView form;
        MemoryTagSource s;
        // The second argument is an invalid QVariant standing for a missing country; the tag must
        // still be made, with an empty lCountry.
        s.rows = {MemoryTagSource::goods(QStringLiteral("Свеча зажигания"), QVariant())};
        form.LoadTags(s);
        form.show();
        const QList<TFormPreView::DrawnTag> drawn = draw(form);
        QCOMPARE(drawn.size(), 1);
        const QMap<QString, QString> t = drawn.first().texts;
        QCOMPARE(t.value(QStringLiteral("lFirm")), SessionState.OwnerCaption);
        QCOMPARE(t.value(QStringLiteral("lNamed")), QStringLiteral("Свеча зажигания"));
        QCOMPARE(t.value(QStringLiteral("lProducer")), QStringLiteral("Bosch"));
        QCOMPARE(t.value(QStringLiteral("lCountry")), QString()); // a producer without a country
        QCOMPARE(t.value(QStringLiteral("lN1")), QStringLiteral("0 986 452 041"));
        QCOMPARE(t.value(QStringLiteral("lProducerN")), QStringLiteral("F 026 407 001"));
        QCOMPARE(t.value(QStringLiteral("lPrice")),
                 QStringLiteral("1\u00A0234,50\u00A0₽")); // the locale's currency format
        QCOMPARE(form.tags().first().properties.category, QStringLiteral("Фильтры"));
        QVERIFY(!t.values().contains(QStringLiteral("Фильтры"))); // loaded, never printed
    }

    void unreadableRowsGiveNoTag_data()
    {
        QTest::addColumn<QString>("dropColumn");
        QTest::addColumn<QVariant>("badPrice");
        QTest::newRow("no Country column") << QStringLiteral("Country") << QVariant();
        QTest::newRow("no Named column") << QStringLiteral("Named") << QVariant();
        QTest::newRow("price not a sum") << QString() << QVariant(QStringLiteral("дорого"));
    }
    void unreadableRowsGiveNoTag()
    {
        QFETCH(QString, dropColumn);
        QFETCH(QVariant, badPrice);
        // The middle one of three rows is spoiled below, so the result shows that loading skips
        // just that row and goes on to the third.
        MemoryTagSource s = source(3);
        if (!dropColumn.isEmpty())
            s.rows[1].remove(dropColumn);
        if (badPrice.isValid())
            s.rows[1][QStringLiteral("price")] = badPrice;
        TFormPreView form;
        form.LoadTags(s);
        QCOMPARE(form.tags().size(), 2);
        QCOMPARE(form.tags().at(1).text, QStringLiteral("Фильтр масляный 3"));
    }

    void aFailingQueryKeepsTheTagsAndReachesTheCaller()
    {
        TFormPreView form;
        MemoryTagSource good = source(2);
        form.LoadTags(good);
        MemoryTagSource bad;
        bad.failOpen = true;
        // The exception has to pass through LoadTags to the caller, and the two tags loaded before
        // must survive it, so the old list may not be dropped before the query has opened.
        QVERIFY_THROWS_EXCEPTION(TarvinError, form.LoadTags(bad));
        QCOMPARE(form.tags().size(), 2);
    }

    void anEmptyListDrawsNothing()
    {
        TFormPreView form;
        form.show();
        QList<int> lines;
        QVERIFY(draw(form, &lines).isEmpty());
        QVERIFY(lines.isEmpty());
        // The images are compared as a whole, so format and pixel ratio are made equal first; a
        // grab on a scaled display carries a ratio other than 1, the new white image does not.
        QImage page = form.tagPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        page.setDevicePixelRatio(1);
        QImage white(page.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(page, white);
    }

    void theScaleIsOfferedAgain_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("offered");
        QTest::newRow("absent: 100") << 0 << 100;
        QTest::newRow("150 stored") << 150 << 150;
        QTest::newRow("out of range stored: 200") << 900 << 200;
    }
    void theScaleIsOfferedAgain()
    {
        QFETCH(int, stored);
        QFETCH(int, offered);
        // Zero stands for "nothing stored" and writes nothing. The value has to be in the settings
        // before the form is created, as the form takes its offer from there.
        if (stored)
            WriteSettingInteger(SessionState.Settings, Settings::Key, Settings::PreviewPercent, true, stored);
        TFormPreView form;
        form.show();
        QCOMPARE(form.spPercent->value(), offered);
    }

    // Preview and PDF export need no device, so they stay enabled while the two printer actions
    // are off. The scales fall back to 1.0.
    void withoutPrinterPrintingIsOff()
    {
        TFormPreView form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Печать ценников - предварительный просмотр"));
        QCOMPARE(form.ScaleX, 1.0);
        QCOMPARE(form.ScaleY, 1.0);
        QVERIFY(!form.doPrint->isEnabled());
        QVERIFY(!form.setPrinter->isEnabled());
        QVERIFY(form.preScreen->isEnabled());
        QVERIFY(form.savePdf->isEnabled());
    }

    void printsPageByPage_data()
    {
        QTest::addColumn<bool>("viaPrinter");
        QTest::newRow("\"Печатать\" on a printer that prints into a file") << true;
        QTest::newRow("\"Сохранить в PDF\" without a printer") << false;
    }
    void printsPageByPage()
    {
        QFETCH(bool, viaPrinter);
        const QString file =
            m_dir.filePath(viaPrinter ? QStringLiteral("tags-printed.pdf") : QStringLiteral("tags.pdf"));
        // The output file makes the shared printer usable, and it is set before the form exists
        // because the actions are already enabled or disabled when the constructor is done. In the
        // other case init() has left the printer without a file.
        if (viaPrinter) {
            m_dm->printer()->setOutputFormat(QPrinter::PdfFormat);
            m_dm->printer()->setOutputFileName(file);
        }
        ScriptedPrompt prompt;
        TFormPreView form;
        QCOMPARE(form.doPrint->isEnabled(), viaPrinter);
        MemoryTagSource s = source(11);
        form.LoadTags(s);
        form.show();
        draw(form);
        QList<TFormPreView::DrawnTag> printed;
        form.setRecorder(&printed);
        if (viaPrinter) {
            form.doPrint->trigger();
        } else {
            // The answer is queued before the trigger, since the file question comes up while the
            // action is running.
            prompt.answerFile(file);
            form.savePdf->trigger();
        }
        form.setRecorder(nullptr);
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        QCOMPARE(printed.size(), 11);
        // Eleven tags at the default 100 % make one full page of ten and one tag more, so index 9
        // is the last place of page 1 and index 10 opens page 2.
        QCOMPARE(printed.at(9).page, 1);
        QCOMPARE(printed.at(9).position, QPoint(217, 624));
        QCOMPARE(printed.at(10).page, 2);
        QCOMPARE(printed.at(10).position, QPoint(20, 40)); // the place of the first tag of a page
        QCOMPARE(form.SLabel->TagFrame->size(), QSize(187, 136));

        // Everything above has been checked by now; without the tool only the reading of the
        // finished file is left out.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // Equal first and last page numbers limit the output to one page, and "-" sends the text
        // to standard output.
        auto pageText = [&](int page) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), file, QStringLiteral("-")});
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        const QString first = pageText(1);
        QVERIFY2(first.contains(QStringLiteral("Фильтр масляный 10")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("ИП Петров")));
        QVERIFY(first.contains(QStringLiteral("Цена:")));
        // Together with the checks around it, this shows the break falls between tags 10 and 11 in
        // the file itself, not just in the recording.
        QVERIFY(!first.contains(QStringLiteral("Фильтр масляный 11")));
        QVERIFY(pageText(2).contains(QStringLiteral("Фильтр масляный 11")));
    }

    void missingFontsFallBackToCyrillicOnes_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::newRow("MS Serif") << QStringLiteral("MS Serif");
        QTest::newRow("Times New Roman Cyr") << QStringLiteral("Times New Roman Cyr");
        QTest::newRow("PROMT Helv Cyr") << QStringLiteral("PROMT Helv Cyr");
    }
    void missingFontsFallBackToCyrillicOnes()
    {
        QFETCH(QString, requested);
        const QString family = availableFontFamily(requested);
        const QFont font(family);
        const QFontInfo info(font);
        // The family found may be listed with a foundry suffix in brackets, so the resolved name
        // only has to begin with the one returned.
        QVERIFY2(info.family().startsWith(family), qPrintable(info.family())); // "Nimbus Roman [urw]"
        bool cyrillic = false;
        // Goes through the installed families for the same reason: the support for Cyrillic is
        // looked up under the full listed name, and one matching entry is enough.
        for (const QString &listed : QFontDatabase::families())
            if (listed.startsWith(family) && QFontDatabase::writingSystems(listed).contains(QFontDatabase::Cyrillic))
                cyrillic = true;
        QVERIFY(cyrillic);
        // Asks for an actual letter as well, because a font can be listed for a writing system and
        // the family finally chosen still has to hold the glyph.
        QVERIFY(QFontMetrics(QFont(family)).inFont(QChar(u'Ж')));
    }
};

QTEST_MAIN(TestPriceTags)
#include "tst_price_tags.moc"
