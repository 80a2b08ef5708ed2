/*
 * Tests the report list through its public calls and through the events a user would cause. A slot
 * whose name ends in _data gives the rows of a table, and the slot of the same name without the
 * ending runs once for each row and fetches its values. A test builds its own list, sets the
 * columns before adding rows, and shows the list and waits for its window where header positions,
 * painting or free width matter. The test environment is shared by the tests, and the remembered
 * widths also go through the global session state.
 */
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "data/connection/sql_text.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QtTest>

// addColumn and QFETCH pass values by meta type; these two types are columns of the data tables
// below.
Q_DECLARE_METATYPE(QFont)
Q_DECLARE_METATYPE(ReportCell)

class TestReportList : public QObject
{
    Q_OBJECT

private:
    // An entry is caption, alignment, width and tag. Column 1 has tag 8 and column 3 has tag 5, so
    // a test notices when a column number is taken for a tag. The last column, given width 0,
    // stays hidden.
    static QList<TReportList::Column> goodsColumns()
    {
        return {{QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
                {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 8},
                {QStringLiteral("№ детали"), Qt::AlignHCenter, 84, 2},
                {QStringLiteral("Цена продажи"), Qt::AlignRight, 84, 5},
                {QStringLiteral("Скрытая"), Qt::AlignLeft, 0, 0}};
    }
    // The goods list's columns, as given for the small font.
    static QList<TReportList::Column> allGoodsColumns()
    {
        // None of these is hidden. The first, at 232, is the widest and so takes the free width
        // unless a test picks another column; columns 3 and 5 are the ones the width tests drag.
        return {{QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
                {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 8},
                {QStringLiteral("№ детали"), Qt::AlignHCenter, 84, 2},
                {QStringLiteral("Альт. №"), Qt::AlignHCenter, 65, 3},
                {QStringLiteral("№ производителя"), Qt::AlignHCenter, 65, 4},
                {QStringLiteral("Цена продажи"), Qt::AlignRight, 84, 5},
                {QStringLiteral("Остаток товара"), Qt::AlignRight, 46, 6}};
    }
    // Room a cell's text has in a column of width w (the style's text margins on both sides).
    static int textRoom(const TReportList &list, int w)
    {
        // The style leaves its focus margin and one more pixel on either side of a text. With a
        // margin of 2, a column of 65 has 65 - 2 * 3 = 59 pixels for its text.
        return w - 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    }
    // A user's drag of the right edge of a column by dx.
    static void dragColumnEdge(TReportList &list, int column, int dx)
    {
        // The press lands on the last pixel of the section, where the header takes it for a resize
        // and not for a click. The position is relative to the viewport, so the edge must be
        // scrolled into view. The move goes by way of half the distance, as a drag gives several
        // moves, and the release is at the final place.
        QHeaderView *h = list.header();
        const int y = h->height() / 2;
        const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, y);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(h->viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(h->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }
    // Replaces the rows the list had. Row i gets id 100 + i, a caption ending in i and two
    // sub-items, for columns 1 and 2; column 3 is left without a text. Row 3, for example, has id
    // 103 and the sub-items П3 and 3. Other tests count on these values.
    static void fill(TReportList &list, int rows)
    {
        list.beginFill();
        for (int i = 0; i < rows; ++i)
            list.appendRow(QStringLiteral("Деталь %1").arg(i), {QStringLiteral("П%1").arg(i), QString::number(i)},
                           100 + i);
        list.endFill();
    }

private slots:
    void initTestCase() { testEnvironment(); }
    // A connection Qt could not make is a notification the list never hears.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^QObject::connect"))); }

    void modelPassesTheTester()
    {
        TReportList list;
        // Attached while the model is still empty, so that the signals of each change below are
        // checked against what the model then holds. A broken rule fails the test through QtTest,
        // which is why few results are compared here.
        QAbstractItemModelTester tester(list.reportModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(goodsColumns());
        list.addRow(QStringLiteral("одна"), {QStringLiteral("а")}, 1, 13);
        // This fill replaces the row added above, leaving 50. The append makes 51 and the two
        // removals, first row and last, leave 49 for the new column to be added to.
        fill(list, 50);
        list.beginFill(false);
        list.appendRow(QStringLiteral("ещё"), {}, 7);
        list.endFill();
        list.setCellText(3, 2, QStringLiteral("изменено"));
        list.setStateImage(4, 13);
        list.removeRow(0);
        list.removeRow(list.rowCount() - 1);
        list.addColumn(QStringLiteral("Остаток"), Qt::AlignRight, 46, 6);
        fill(list, 5);
        list.clear();
        QCOMPARE(list.rowCount(), 0);
    }

    void rowsKeepCaptionSubItemsIdAndImage()
    {
        TReportList list;
        list.setColumns(goodsColumns());
        const int row = list.addRow(QStringLiteral("Фильтр"), {QStringLiteral("Bosch")}, 42, 13);
        QCOMPARE(list.caption(row), QStringLiteral("Фильтр"));
        // Sub-items are numbered from the column after the caption, so sub-item 0 is the text of
        // column 1, as cellText shows below.
        QCOMPARE(list.subItem(row, 0), QStringLiteral("Bosch"));
        QCOMPARE(list.subItem(row, 1), QString()); // missing sub-items read empty
        QCOMPARE(list.rowId(row), 42);
        QCOMPARE(list.stateImage(row), 13);
        QCOMPARE(list.cellText(row, 1), QStringLiteral("Bosch"));
        QCOMPARE(list.cellText(row, 99), QString());
        // A row out of range gives id 0 and no failure, so an id of 0 does not tell that a row
        // exists.
        QCOMPARE(list.rowId(99), 0);
    }

    void stateImageShowsOnlyWithAnImage_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<bool>("shown");
        QTest::newRow("price-tag mark") << 13 << true;
        QTest::newRow("none") << -1 << false;
    }
    void stateImageShowsOnlyWithAnImage()
    {
        QFETCH(int, image);
        QFETCH(bool, shown);
        // Declared before the list, which is given a pointer to its images: locals are destroyed
        // in reverse order, so the images outlive the list.
        TDataModule1 dm;
        TReportList list;
        list.setStateImages(&dm.IL_List);
        list.setColumns(goodsColumns());
        list.addRow(QStringLiteral("x"), {}, 1, image);
        const QVariant decoration = list.reportModel()->data(list.reportModel()->index(0, 0), Qt::DecorationRole);
        // A row without a mark keeps a transparent place so the texts line up; nothing is drawn there.
        const QImage drawn = decoration.value<QIcon>().pixmap(16, 16).toImage();
        // One pixel that is not fully transparent is enough, and both loops stop at it. An empty
        // image has no pixels to look at and counts as not visible.
        bool visible = false;
        for (int y = 0; y < drawn.height() && !visible; ++y)
            for (int x = 0; x < drawn.width() && !visible; ++x)
                visible = qAlpha(drawn.pixel(x, y)) != 0;
        QCOMPARE(visible, shown);
        QVERIFY(!list.reportModel()->data(list.reportModel()->index(0, 1), Qt::DecorationRole).isValid());
    }

    void findRowByIdGivesTheFirstRow()
    {
        TReportList list;
        list.setColumns(goodsColumns());
        list.addRow(QStringLiteral("a"), {}, 5);
        list.addRow(QStringLiteral("b"), {}, 7);
        list.addRow(QStringLiteral("c"), {}, 7);
        QCOMPARE(list.findRowById(7), 1);
        QCOMPARE(list.findRowById(8), -1);
        // Rows 1 and 2 share id 7. With row 1 gone, the former row 2 moves up and must be found at
        // 1; an index kept from the first search would give the right number for the wrong reason,
        // so the caption is checked too.
        list.removeRow(1);
        QCOMPARE(list.findRowById(7), 1);
        QCOMPARE(list.caption(1), QStringLiteral("c"));
    }

    void setCellChangesOnlyThatCell()
    {
        TReportList list;
        list.setColumns(goodsColumns());
        fill(list, 3);
        QSignalSpy changed(list.reportModel(), &QAbstractItemModel::dataChanged);
        // fill() gives texts to columns 1 and 2 alone, so this writes past the sub-items the row
        // came with. The row must grow to hold it, and the same column of row 0 must still read
        // empty.
        list.setCellText(1, 3, QStringLiteral("5"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.cellText(1, 3), QStringLiteral("5"));
        QCOMPARE(list.cellText(1, 0), QStringLiteral("Деталь 1"));
        QCOMPARE(list.cellText(0, 3), QString());
    }

    void bulkFillSignalsOnce_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("replace the rows: one reset") << true << 1 << 0 << 1000;
        QTest::newRow("append to the rows: one insert") << false << 0 << 1 << 1003;
    }
    void bulkFillSignalsOnce()
    {
        QFETCH(bool, replace);
        QFETCH(int, resets);
        QFETCH(int, inserts);
        QFETCH(int, rowsAfter);
        TReportList list;
        list.setColumns(goodsColumns());
        fill(list, 3);
        // The spies are set after the first fill, whose own reset must not be counted.
        QSignalSpy reset(list.reportModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(list.reportModel(), &QAbstractItemModel::rowsInserted);
        list.beginFill(replace, 1000);
        for (int i = 0; i < 1000; ++i)
            list.appendRow(QString::number(i), {}, i);
        // The appended rows wait apart until endFill(), so the three old ones are still what the
        // model shows, also when they are about to be replaced.
        QCOMPARE(list.rowCount(), 3); // the model stays whole while the fill runs
        list.endFill();
        QCOMPARE(reset.count(), resets);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(list.rowCount(), rowsAfter);
        // The last row's id is 999 either way, at row 999 after a replacement and at row 1002
        // behind the three old rows.
        QCOMPARE(list.rowId(rowsAfter - 1), 999);
    }

    // Cells kept as numbers, sums and UTF-8 texts read, show, export and change as texts.
    void typedCellsReadAsTheirTexts_data()
    {
        QTest::addColumn<ReportCell>("cell");
        QTest::addColumn<QString>("text");
        // A cell points to its text: the texts outlive the table.
        static const QByteArray cyrillic = QStringLiteral("Фильтр масляный Ёж").toUtf8();
        QTest::newRow("money") << ReportCell::money(Money::fromDecimalText(u"1234.5"))
                               << formatMoney(Money::fromDecimalText(u"1234.5"));
        QTest::newRow("negative money") << ReportCell::money(Money::fromDecimalText(u"-0.05"))
                                        << formatMoney(Money::fromDecimalText(u"-0.05"));
        // The largest qint64, and below it a number one above the smallest: values of nearly full
        // width must come back with all their digits, the same as small ones.
        QTest::newRow("money beyond the slot") << ReportCell::money(Money::fromUnits(Q_INT64_C(0x7fffffffffffffff)))
                                               << formatMoney(Money::fromUnits(Q_INT64_C(0x7fffffffffffffff)));
        QTest::newRow("number") << ReportCell::number(-42) << QStringLiteral("-42");
        QTest::newRow("number beyond the slot")
            << ReportCell::number(Q_INT64_C(-9223372036854775807)) << QStringLiteral("-9223372036854775807");
        QTest::newRow("utf-8 cyrillic") << ReportCell::utf8(cyrillic) << QStringLiteral("Фильтр масляный Ёж");
        QTest::newRow("utf-8 ascii") << ReportCell::utf8("W712/80") << QStringLiteral("W712/80");
        QTest::newRow("utf-8 latin-1") << ReportCell::utf8("Caf\xc3\xa9") << QStringLiteral("Café");
        // Texts are copied a word at a time: every length around a word's, a letter beyond ASCII
        // at its start, in its middle or only in the last bytes.
        int n = 0;
        // The literals are cut after \xc3\xa9 where a letter from a to f follows, because a hex
        // escape takes in every hex digit behind it. The letter é is two bytes in UTF-8, so
        // "abcdef" with é behind it is 8 bytes long. Several texts share a length, hence the
        // running number that keeps the row names apart. Being literals, the texts outlive the
        // table, as a cell that points to its text requires.
        for (const char *text : {"a", "\xc3\xa9", "ab", "abc", "abcd",
                                 "\xc3\xa9"
                                 "bc",
                                 "abcdefg", "abcdefgh", "abcdef\xc3\xa9", "abcdefgh\xc3\xa9", "abcdefghijklmnop",
                                 "\xc3\xa9"
                                 "cdefghijklmnop",
                                 "abcdefghijklmnopqr\xc3\xa9"})
            QTest::addRow("utf-8 of %d bytes, %d", int(qstrlen(text)), ++n)
                << ReportCell::utf8(text) << QString::fromUtf8(text);
        QTest::newRow("text latin-1") << ReportCell(QStringLiteral("Café 1")) << QStringLiteral("Café 1");
        QTest::newRow("text beyond latin-1") << ReportCell(QStringLiteral("Свеча €")) << QStringLiteral("Свеча €");
        QTest::newRow("empty") << ReportCell() << QString();
    }
    void typedCellsReadAsTheirTexts()
    {
        QFETCH(ReportCell, cell);
        QFETCH(QString, text);
        TReportList list;
        list.setColumns(goodsColumns());
        // Between rows of other texts, so that a cell's place in its pool counts.
        fill(list, 2);
        list.beginFill(false);
        // The first cell is the caption, so the tested cell stands in columns 1 and 2. Having it
        // twice in a row lets the change below show whether the two places are independent.
        const ReportCell cells[] = {ReportCell(QStringLiteral("Деталь")), cell, cell};
        list.appendRowCells(cells, 3, 9);
        // A row behind the tested one shows that reading and storing the cell did not shift the
        // texts that follow.
        list.appendRow(QStringLiteral("после"), {QStringLiteral("Ж"), QStringLiteral("7")}, 10);
        list.endFill();
        QCOMPARE(list.cellText(2, 1), text);
        QCOMPARE(list.cellText(2, 2), text);
        QCOMPARE(list.reportModel()->data(list.reportModel()->index(2, 1)).toString(), text);
        QCOMPARE(list.reportModel()->data(list.reportModel()->index(2, 2), Qt::ToolTipRole).toString(), text);
        QCOMPARE(list.cellText(2, 0), QStringLiteral("Деталь"));
        QCOMPARE(list.cellText(3, 1), QStringLiteral("Ж"));
        QCOMPARE(list.cellText(1, 0), QStringLiteral("Деталь 1"));
        QCOMPARE(list.rowId(2), 9);
        // Changing one of the twins to plain text must leave the other as it was, although both
        // came from the same cell.
        list.setCellText(2, 2, QStringLiteral("5"));
        QCOMPARE(list.cellText(2, 2), QStringLiteral("5"));
        QCOMPARE(list.cellText(2, 1), text);
        // With row 0 gone the tested row moves from 2 to 1 and the one behind it from 3 to 2;
        // their texts must move along.
        list.removeRow(0);
        QCOMPARE(list.cellText(1, 1), text);
        QCOMPARE(list.cellText(2, 0), QStringLiteral("после"));
    }

    // The rows longest in each column, found for several columns in one pass, have the lengths of
    // the longest ones a sort of each column gives (which of equally long rows is free), and are
    // the rows asked for one column alone.
    void longestRowsOfSeveralColumns_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("count");
        QTest::newRow("fewer rows than asked") << 5 << 16;
        QTest::newRow("many rows, lengths repeating") << 300 << 16;
        QTest::newRow("one asked") << 40 << 1;
    }
    void longestRowsOfSeveralColumns()
    {
        QFETCH(int, rows);
        QFETCH(int, count);
        // Six columns, one for each cell of the rows appended below.
        ReportRows table(6);
        QList<QByteArray> keep; // the texts outlive the table's appends
        // Filled completely before the first append, since the cells point into these byte arrays.
        // The lengths run through 1 to 13 out of order: rows 0, 1 and 2 get 1, 8 and 2 letters.
        for (int r = 0; r < rows; ++r)
            keep << QStringLiteral("Ж").repeated(1 + (r * 7) % 13).toUtf8();
        for (int r = 0; r < rows; ++r) {
            // Lengths 1 to 11 in another rhythm than column 0, so that the longest rows of one
            // column are not those of the other.
            const QString text = QString(1 + (r * 5) % 11, u'W');
            // Sums below zero and of many digits, and numbers near the largest a slot holds.
            qint64 big = 1;
            for (int d = 0; d < r % 18; ++d)
                big *= 10;
            // big is 10 to the power of r % 18, at most 17 zeros, which a qint64 holds. The last
            // column stands at the places where the number of digits changes: row 3 gives 1000 - 1
            // = 999, three characters, and row 4 gives -10000, six with the sign. A length worked
            // out one digit wrong would rank such rows wrongly.
            const ReportCell cells[] = {ReportCell::utf8(keep.at(r)),
                                        ReportCell(text),
                                        ReportCell::money(Money::fromWhole((r * 37) % 100000)),
                                        ReportCell::number(r % 3 ? -r : r),
                                        ReportCell::money(Money::fromUnits(r % 2 ? -big - r : big + r)),
                                        ReportCell::number(r % 4 ? big - 1 : -big)};
            table.append(cells, 6, r, -1);
        }
        // Asked for out of order, because the answers must follow the places in this list and not
        // the column numbers: longest.at(0) belongs to column 3.
        const QList<int> columns{3, 0, 2, 5, 1, 4};
        const QList<QList<int>> longest = table.longestRows(columns, count);
        QCOMPARE(longest.size(), columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int column = columns.at(i);
            QList<qsizetype> all;
            for (int r = 0; r < rows; ++r)
                all.append(table.textLength(r, column));
            std::sort(all.begin(), all.end());
            // The longest are the tail of the sorted lengths. With 300 rows and 16 asked it starts
            // at 284; with 5 rows the difference is -11, which qMax turns to 0, so all five are
            // expected.
            const QList<qsizetype> expected = all.mid(qMax<qsizetype>(0, all.size() - count));
            QList<qsizetype> found;
            for (int r : longest.at(i))
                found.append(table.textLength(r, column));
            std::sort(found.begin(), found.end());
            QCOMPARE(found, expected);
            // Lengths repeat, so a row given twice could pass the comparison above in place of
            // another of equal length. The set drops doubles and its size then differs.
            QCOMPARE(QSet<int>(longest.at(i).begin(), longest.at(i).end()).size(), longest.at(i).size());
            // Asking for one column must give the same rows in the same order, not merely rows of
            // the same lengths.
            QCOMPARE(table.longestRows(column, count), longest.at(i));
        }
        // Cyrillic texts count in characters, not in their bytes.
        QCOMPARE(table.textLength(0, 0), qsizetype(1));
    }

    // Relisting, with the same rows or others and with the list resized between, leaves the scroll
    // bars and the header as a list that showed those rows at that size from the start.
    void scrollBarsFollowEveryRelisting_data()
    {
        // The two lists run side by side, listing i having counts.at(i) rows at sizes.at(i), so a
        // new case needs as many sizes as counts.
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<QSize>>("sizes");
        const QSize size(420, 260);
        QTest::newRow("the same rows again") << QList<int>{200, 200, 200} << QList<QSize>{size, size, size};
        QTest::newRow("fewer rows, none, more again")
            << QList<int>{200, 5, 0, 200, 200} << QList<QSize>{size, size, size, size, size};
        QTest::newRow("resized between listings")
            << QList<int>{200, 200, 200, 200} << QList<QSize>{size, QSize(260, 180), QSize(700, 420), size};
    }
    void scrollBarsFollowEveryRelisting()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<QSize>, sizes);
        TReportList list;
        list.setColumns(allGoodsColumns());
        // Shown while still without rows, so that the first listing too arrives in a visible list,
        // unlike the fresh one below, which is filled first and then shown.
        list.resize(sizes.first());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (qsizetype i = 0; i < counts.size(); ++i) {
            list.resize(sizes.at(i));
            fill(list, counts.at(i));
            list.viewport()->repaint(); // lays the rows out
            // Lets posted events run, such as a layout put off until later, before the geometry is
            // read. The fresh list gets the same treatment, so that both are compared at rest.
            QCoreApplication::processEvents();

            // The measure for this listing: a list without a past, given the same columns, size
            // and rows.
            TReportList fresh;
            fresh.setColumns(allGoodsColumns());
            fresh.resize(sizes.at(i));
            fill(fresh, counts.at(i));
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            fresh.viewport()->repaint();
            QCoreApplication::processEvents();

            // One data row covers several listings, so a failure has to name the one it happened
            // in.
            const QString at = QStringLiteral("listing %1").arg(i);
            for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
                const QScrollBar *mine = o == Qt::Vertical ? list.verticalScrollBar() : list.horizontalScrollBar();
                const QScrollBar *theirs = o == Qt::Vertical ? fresh.verticalScrollBar() : fresh.horizontalScrollBar();
                QVERIFY2(mine->maximum() == theirs->maximum(), qPrintable(at));
                // Without rows the step is whatever the tree view last had; it scrolls nothing then.
                QVERIFY2(counts.at(i) == 0 || mine->pageStep() == theirs->pageStep(), qPrintable(at));
                QVERIFY2(mine->isVisible() == theirs->isVisible(), qPrintable(at));
            }
            QVERIFY2(list.header()->geometry() == fresh.header()->geometry(), qPrintable(at));
            QVERIFY2(list.viewport()->geometry() == fresh.viewport()->geometry(), qPrintable(at));
            if (counts.at(i) > 0) {
                list.scrollToRow(counts.at(i) - 1);
                // The rectangle is in viewport coordinates, so the last row is wholly visible when
                // its top is not above 0 and its bottom is inside the height. A scroll range too
                // short for the rows would leave it below. Scrolling back to row 0 then lets the
                // next listing start from the top.
                const QRect last = list.visualRect(list.reportModel()->index(counts.at(i) - 1, 0));
                QVERIFY2(last.top() >= 0 && last.bottom() < list.viewport()->height(), qPrintable(at));
                list.scrollToRow(0);
            }
        }
    }

    // A fill that lets the old rows go once its statement ran: one reset, no rows meanwhile, and
    // a fill cut short shows the rows read before it.
    void releasedFillShowsTheNewRows_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("completed") << false;
        QTest::newRow("cut short") << true;
    }
    void releasedFillShowsTheNewRows()
    {
        QFETCH(bool, cancel);
        TReportList list;
        QAbstractItemModelTester tester(list.reportModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(goodsColumns());
        fill(list, 3);
        // Set after the first fill, so the one reset expected below spans the release of the old
        // rows and the arrival of the new ones.
        QSignalSpy reset(list.reportModel(), &QAbstractItemModel::modelReset);
        list.beginFill(true);
        list.releaseOldRows();
        // Unlike a plain replacing fill, which shows the old rows until its end, the released one
        // is empty from here on, though rows are about to be appended.
        QCOMPARE(list.rowCount(), 0);
        list.appendRow(QStringLiteral("новая"), {QStringLiteral("Bosch")}, 77);
        list.appendRow(QStringLiteral("вторая"), {}, 78);
        // Both endings must give the same two rows: once the old rows are let go there is nothing
        // to return to, so a cancelled fill keeps what it has read.
        if (cancel)
            list.cancelFill();
        else
            list.endFill();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.caption(0), QStringLiteral("новая"));
        QCOMPARE(list.subItem(0, 0), QStringLiteral("Bosch"));
        QCOMPARE(list.rowId(1), 78);
        fill(list, 4); // the list takes fills as before
        QCOMPARE(list.rowCount(), 4);
    }

    void selection_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("single keeps the last") << false << QList<int>{4, 1} << QList<int>{1};
        QTest::newRow("multiple in shown order") << true << QList<int>{4, 1, 2} << QList<int>{1, 2, 4};
        QTest::newRow("nothing selected") << true << QList<int>{} << QList<int>{};
    }
    void selection()
    {
        QFETCH(bool, multi);
        QFETCH(QList<int>, select);
        QFETCH(QList<int>, rows);
        TReportList list;
        list.setMultiSelect(multi);
        list.setColumns(goodsColumns());
        fill(list, 6);
        // The second argument, false, adds to the selection instead of replacing it. With single
        // selection the last row still wins: 4 and then 1 leaves 1.
        for (int r : select)
            list.selectRow(r, false);
        QCOMPARE(list.selectedRows(), rows);
        QList<int> ids;
        for (int r : rows)
            ids.append(100 + r);
        // Ids follow the shown order as the rows do, not the order of selecting: 4, 1, 2 gives
        // 101, 102, 104. selectedRow() likewise gives 1, the topmost, though row 4 was selected
        // first.
        QCOMPARE(list.selectedIds(), ids);
        QCOMPARE(list.selectedRow(), rows.isEmpty() ? -1 : rows.first());
    }

    void headerClickReportsTheColumnTag_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("tag");
        QTest::newRow("Наименование") << 0 << 1;
        QTest::newRow("Производитель") << 1 << 8;
        QTest::newRow("Цена продажи") << 3 << 5;
    }
    void headerClickReportsTheColumnTag()
    {
        QFETCH(int, column);
        QFETCH(int, tag);
        TReportList list;
        list.setColumns(goodsColumns());
        fill(list, 3);
        list.resize(700, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicked(&list, &TReportList::columnClicked);
        QHeaderView *h = list.header();
        // The middle of the section, away from its edges, where the header would take a press for
        // the start of a resize.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 1);
        // The signal carries the tag and not the column number: a click on column 3 reports 5.
        QCOMPARE(clicked.first().first().toInt(), tag);
        QCOMPARE(list.rowCount(), 3); // the list never orders itself
        QCOMPARE(list.caption(0), QStringLiteral("Деталь 0"));
    }

    void narrowColumnsKeepTheirWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hidden, 0") << 0 << true;
        QTest::newRow("hidden, 10") << 10 << true;
        QTest::newRow("shown, 11") << 11 << false;
    }
    void narrowColumnsKeepTheirWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, hidden);
        TReportList list;
        // Column a, at 100, is the widest and takes the free width, so that column b has a width
        // of its own to check.
        list.setColumns({{QStringLiteral("a"), Qt::AlignLeft, 100, 1}, {QStringLiteral("b"), Qt::AlignLeft, width, 2}});
        // The column's record must follow the width in use, not keep the one that was given. For a
        // hidden column the two are equal, since neither the font nor the caption may widen it;
        // the cases put the border between 10, hidden, and 11, shown.
        QCOMPARE(list.column(1).width, list.columnWidth(1));
        if (hidden) {
            QCOMPARE(list.columnWidth(1), width);
            QCOMPARE(list.printWidth(1), width);
        } else {
            QVERIFY(list.printWidth(1) >= width);
            // A shown column grows with the font and shows its caption whole.
            QVERIFY(list.columnWidth(1) > ReportListModel::HiddenColumnWidth);
            QCOMPARE(list.columnWidth(1), list.fittedWidth(1));
        }
    }

    // What fitted the given widths at the small font fits at the font in use, captions included.
    void contentAndCaptionsFitAtTheFontInUse_data()
    {
        // The widths in the column table are meant for a small font, so the cases go from that
        // size up to a large bold serif one, where unscaled widths would cut the texts.
        QTest::addColumn<QFont>("font");
        QFont small(QStringLiteral("DejaVu Sans"), 8);
        QFont bold(QStringLiteral("DejaVu Sans"), 9);
        bold.setBold(true);
        QTest::newRow("8 point") << small;
        QTest::newRow("9 point bold, as the goods list") << bold;
        QTest::newRow("12 point") << QFont(QStringLiteral("DejaVu Sans"), 12);
        QFont large(QStringLiteral("DejaVu Serif"), 16);
        large.setBold(true);
        QTest::newRow("16 point bold serif") << large;
    }
    void contentAndCaptionsFitAtTheFontInUse()
    {
        QFETCH(QFont, font);
        TReportList list;
        list.setFont(font);
        list.setColumns(allGoodsColumns());
        // One text for each column, caption first. The remaining six go in as sub-items, so
        // row.at(c) is what column c shows.
        const QStringList row{QStringLiteral("Ручка двери наружная"),
                              QStringLiteral("Bosch"),
                              QStringLiteral("0986-452-041"),
                              QStringLiteral("W 719/30"),
                              QStringLiteral("1 457 429"),
                              QStringLiteral("10 300,00 ₽"),
                              QStringLiteral("1250")};
        list.addRow(row.first(), row.mid(1), 1);
        list.resize(600, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QFontMetrics rows(list.font());
        // Column 0 is left out: it takes the width the window leaves and may cut its text.
        for (int c = 1; c < row.size(); ++c) {
            const int w = list.columnWidth(c);
            QVERIFY2(rows.horizontalAdvance(row.at(c)) <= textRoom(list, w),
                     qPrintable(QStringLiteral("%1 in %2 pixels").arg(row.at(c), QString::number(w))));
        }
        // Two steps in one check: the header's section is at least the fitted width, and the
        // fitted width holds the caption measured in the header's own font, which may differ from
        // that of the rows.
        for (int c = 0; c < list.columnCount(); ++c)
            QVERIFY2(list.header()->sectionSize(c) >= list.fittedWidth(c) &&
                         list.fittedWidth(c) >= list.header()->fontMetrics().horizontalAdvance(list.column(c).caption),
                     qPrintable(list.column(c).caption));
        // The widths follow a later change of font.
        const int before = list.columnWidth(5);
        // Doubled, so that the growth does not vanish in rounding. Nothing is relisted in between:
        // the font change alone must widen the column.
        QFont larger = font;
        larger.setPointSize(font.pointSize() * 2);
        list.setFont(larger);
        QVERIFY(list.columnWidth(5) > before);
    }

    // The captions' widths are kept between relistings, and measured again when the captions or
    // the header's font change.
    void captionsMeasuredAgainWhenTheyChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("longer captions, as many columns") << "captions";
        QTest::newRow("larger header font") << "font";
    }
    void captionsMeasuredAgainWhenTheyChange()
    {
        QFETCH(QString, change);
        TReportList list;
        list.setColumns(allGoodsColumns());
        list.addRow(QStringLiteral("Ручка"), {QStringLiteral("Bosch")}, 1);
        list.resize(600, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Taken once the list is shown and its captions measured, so a width kept from then on
        // would show up as no growth at the end.
        const int before = list.fittedWidth(1);
        if (change == u"captions") {
            // The same number of columns with captions three times as long: noticing a change by
            // the count alone would miss it.
            QList<TReportList::Column> columns = allGoodsColumns();
            for (TReportList::Column &c : columns)
                c.caption = c.caption.repeated(3);
            list.setColumns(columns);
        } else {
            QFont larger = list.header()->font();
            larger.setPointSize(larger.pointSize() * 3);
            list.header()->setFont(larger);
        }
        // Relists after the change. The text Bosch is short, so the growth of column 1 checked
        // below comes from its caption.
        list.addRow(QStringLiteral("Ручка"), {QStringLiteral("Bosch")}, 1);
        for (int c = 0; c < list.columnCount(); ++c)
            QVERIFY2(list.fittedWidth(c) >= list.header()->fontMetrics().horizontalAdvance(list.column(c).caption),
                     qPrintable(list.column(c).caption));
        QVERIFY(list.fittedWidth(1) > before);
    }

    // Beyond the scaled width, a column widens to show the texts it holds, within reason.
    void columnsWidenToTheTextsTheyHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("userSet");
        QTest::addColumn<QString>("expected"); // "fits", "three times", "as set"
        QTest::newRow("a long part number fits") << "A 551 697 14 02 / 2ES 946" << false << "fits";
        QTest::newRow("a comment is cut at three times the width") << QString(200, u'Ж') << false << "three times";
        QTest::newRow("a column the user set keeps its width") << "A 551 697 14 02 / 2ES 946" << true << "as set";
    }
    void columnsWidenToTheTextsTheyHold()
    {
        QFETCH(QString, text);
        QFETCH(bool, userSet);
        QFETCH(QString, expected);
        TReportList list;
        QFont bold = list.font();
        bold.setBold(true);
        list.setFont(bold);
        list.setColumns(allGoodsColumns());
        QVERIFY(!list.header()->font().bold()); // the captions keep the application's weight
        list.resize(900, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Column 3 is given as 65, and widthScale() brings that to the font in use. With a scale
        // of 1.2 it would be 78, and the most the column may widen to would be 3 * 78 = 234.
        const int scaled = qRound(65 * list.widthScale());
        // Dragged before any rows arrive, so that the texts come to a column the user has already
        // set.
        if (userSet)
            dragColumnEdge(list, 3, 30);
        const int set = list.columnWidth(3);
        fill(list, 20);
        list.beginFill(false);
        // The two empty sub-items fill columns 1 and 2 and bring the text to column 3. The row is
        // appended to the 20 of the fill, so the widening must also happen for rows added to
        // others.
        list.appendRow(QStringLiteral("Деталь"), {QString(), QString(), text}, 99);
        list.endFill();
        const int width = list.columnWidth(3);
        if (expected == QLatin1String("fits"))
            QVERIFY(QFontMetrics(list.font()).horizontalAdvance(text) <= textRoom(list, width));
        else if (expected == QLatin1String("three times"))
            QCOMPARE(width, 3 * scaled);
        else
            QCOMPARE(width, set);
        // The name column does not widen to its texts: it takes what the window leaves.
        fill(list, 1);
        // At 300 letters the text would need more than the 1000 pixels checked below as soon as a
        // letter is over 3.3 pixels wide. The window is then made narrow, so no free width hides
        // what the column asks for itself.
        list.setCellText(0, 0, QString(300, u'Ж'));
        list.resize(300, 300);
        QTRY_COMPARE(list.columnWidth(0), list.fittedWidth(0));
        QVERIFY(list.fittedWidth(0) < 1000);
    }

    void nameColumnTakesTheFreeWidth_data()
    {
        QTest::addColumn<int>("stretch"); // -1: the widest as given
        QTest::addColumn<int>("expected");
        QTest::newRow("the widest column by default") << -1 << 0;
        QTest::newRow("a column chosen by the window") << 1 << 1;
    }
    void nameColumnTakesTheFreeWidth()
    {
        QFETCH(int, stretch);
        QFETCH(int, expected);
        TReportList list;
        list.setColumns(allGoodsColumns());
        // Called for a chosen column alone; without it the list falls back to the widest as given,
        // column 0 at 232.
        if (stretch >= 0)
            list.setStretchColumn(stretch);
        QCOMPARE(list.stretchColumn(), expected);
        fill(list, 3);
        // A lambda, because QTRY_COMPARE works its arguments out anew at each attempt: the widths
        // of the other columns may still be settling while it waits.
        auto othersWidth = [&] {
            int sum = 0;
            for (int c = 0; c < list.columnCount(); ++c)
                if (c != expected)
                    sum += list.columnWidth(c);
            return sum;
        };
        list.resize(1600, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_COMPARE(list.columnWidth(expected), list.viewport()->width() - othersWidth());
        // Proves that there was free width to take, as otherwise the comparison above could hold
        // without any stretching.
        QVERIFY(list.columnWidth(expected) > list.fittedWidth(expected));
        list.resize(1900, 300);
        QTRY_COMPARE(list.columnWidth(expected), list.viewport()->width() - othersWidth());
        // Narrower than the columns: each keeps its width and the list scrolls.
        list.resize(300, 300);
        QTRY_COMPARE(list.columnWidth(expected), list.fittedWidth(expected));
        for (int c = 0; c < list.columnCount(); ++c)
            QCOMPARE(list.columnWidth(c), list.fittedWidth(c));
    }

    void sortMarkShowsTheOrderingColumn_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("column"); // -1: no mark
        QTest::newRow("by name, ascending") << 1 << true << 0;
        QTest::newRow("by price, descending") << 5 << false << 3;
        QTest::newRow("by a value without a column") << 7 << true << -1;
    }
    void sortMarkShowsTheOrderingColumn()
    {
        QFETCH(int, tag);
        QFETCH(bool, ascending);
        QFETCH(int, column);
        TReportList list;
        list.setColumns(goodsColumns());
        fill(list, 3);
        list.resize(700, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The mark is set by tag, as the window knows its order, and the list looks up the column:
        // tag 5 gives column 3. Tag 7 belongs to no column and gives -1.
        list.setSortMark(tag, ascending);
        QHeaderView *h = list.header();
        QCOMPARE(list.sortMarkColumn(), column);
        // The indicator stays switched on even when no column carries it; section -1 is what
        // leaves the header without a mark.
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), column);
        if (column >= 0)
            QCOMPARE(h->sortIndicatorOrder(), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // A click on a header the window does not order by leaves the mark where the order is.
        const QPoint at(h->sectionViewportPosition(1) + h->sectionSize(1) / 2, h->height() / 2);
        // Column 1 has tag 8, which none of the cases orders by. A clickable header that shows an
        // indicator moves it to the clicked section by itself, so the list has to put it back, or
        // take it away where there was none.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(h->sortIndicatorSection(), column);
        if (column >= 0)
            QCOMPARE(h->sortIndicatorOrder(), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

    void widthsTheUserSetsAreRemembered_data()
    {
        QTest::addColumn<QString>("nameAgain");
        QTest::addColumn<bool>("sameColumns");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the same list again") << "Товары" << true << true;
        QTest::newRow("another list") << "Приход" << true << false;
        QTest::newRow("the list with other columns") << "Товары" << false << false;
    }
    void widthsTheUserSetsAreRemembered()
    {
        QFETCH(QString, nameAgain);
        QFETCH(bool, sameColumns);
        QFETCH(bool, kept);
        // Widths stored by an earlier case or run would otherwise count as remembered.
        QFile::remove(testEnvironment().settingsPath());
        SettingsStore store;
        // The lists are not handed the store; this global is what the test sets for them.
        SessionState.Settings = &store;
        int dragged = 0;
        {
            // The inner block ends the first list before the second begins, so the second can know
            // the width only by what was remembered under the name.
            TReportList list;
            list.setColumns(allGoodsColumns());
            list.rememberWidthsAs(QStringLiteral("Товары"));
            fill(list, 3);
            // Wide enough to bring the right edge of column 5 into view, where the drag has to
            // press.
            list.resize(1400, 300);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            const int before = list.columnWidth(5);
            dragColumnEdge(list, 5, 40);
            dragged = list.columnWidth(5);
            // The drag goes 40 pixels, and half of that is asked for, so the test does not hang on
            // the exact pixel where the header starts to follow.
            QVERIFY(dragged > before + 20);
        }
        TReportList again;
        QList<TReportList::Column> columns = allGoodsColumns();
        // Taking off the last column, number 6, leaves column 5 where it was, so its width can
        // still be compared although the set of columns is another.
        if (!sameColumns)
            columns.removeLast();
        again.setColumns(columns);
        again.rememberWidthsAs(nameAgain);
        // One pixel of difference is allowed between the dragged width and the one brought back.
        if (kept)
            QVERIFY(qAbs(again.columnWidth(5) - dragged) <= 1);
        else
            QCOMPARE(again.columnWidth(5), again.fittedWidth(5));
        QCOMPARE(again.columnWidth(2), again.fittedWidth(2)); // a column the user left alone
        SessionState.Settings = nullptr;
    }

    void enterReportsTheRowWithTheFocusMark_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    }
    void enterReportsTheRowWithTheFocusMark()
    {
        QFETCH(int, key);
        TReportList list;
        list.setMultiSelect(true);
        list.setColumns(goodsColumns());
        fill(list, 5);
        list.resize(700, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy entered(&list, &TReportList::rowEntered);
        list.setFocus();
        list.selectRow(0);
        list.selectRow(4, false);
        // NoUpdate moves the focus mark to row 2 and leaves rows 0 and 4 selected, so mark and
        // selection are in different places. Enter must report the marked row and make it the only
        // selected one.
        list.selectionModel()->setCurrentIndex(list.reportModel()->index(2, 0), QItemSelectionModel::NoUpdate);
        QTest::keyClick(&list, Qt::Key(key));
        QCOMPARE(entered.count(), 1);
        QCOMPARE(entered.first().first().toInt(), 2);
        QCOMPARE(list.selectedRows(), QList<int>{2});
        // Without a row under the focus mark nothing is reported.
        list.setCurrentIndex({});
        QTest::keyClick(&list, Qt::Key(key));
        // Still one, the signal from the first key press.
        QCOMPARE(entered.count(), 1);
    }

    // The list draws its cells' texts itself: every cell looks as the style's own painting of it,
    // texts cut short with an ellipsis, centred and right-aligned ones, selected rows and images.
    void cellsLookAsTheStyleDrawsThem_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("bold");
        QTest::newRow("wide") << 900 << false;
        QTest::newRow("narrow, texts cut") << 380 << false;
        QTest::newRow("bold font") << 380 << true;
    }
    void cellsLookAsTheStyleDrawsThem()
    {
        QFETCH(int, width);
        QFETCH(bool, bold);
        // Outlives the list that draws from its images, being declared first.
        TDataModule1 dm;
        TReportList list;
        list.setStateImages(&dm.IL_List);
        list.setColumns(goodsColumns());
        list.beginFill();
        // Every third row, from row 0 on, has image 13 and the others none. The long texts are
        // there to be cut when the list is narrow, and the sub-items cover left-aligned, centred
        // and right-aligned columns.
        for (int i = 0; i < 12; ++i)
            list.appendRow(QStringLiteral("Фильтр масляный двигателя дизельного %1").arg(i),
                           {QStringLiteral("Mann-Filter Deutschland GmbH"), QStringLiteral("W%1/80-ABCDEF").arg(i * 7),
                            QStringLiteral("1 %1,00").arg(100 + i)},
                           i, i % 3 == 0 ? 13 : -1);
        list.endFill();
        list.resize(width, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
        list.selectRow(2);
        // The font changes after the list was shown, so that anything kept from painting in the
        // normal weight would spoil the comparison.
        if (bold) {
            QFont font = list.font();
            font.setBold(true);
            list.setFont(font);
        }
        // Painted twice, the second time from what the first kept.
        list.viewport()->grab();
        const QImage own = list.viewport()->grab().toImage();
        // The plain delegate leaves the painting to the style, which gives the picture to compare
        // with. A view does not take ownership of its delegate, so the list is made its parent to
        // have it deleted.
        list.setItemDelegate(new QStyledItemDelegate(&list));
        const QImage style = list.viewport()->grab().toImage();
        QCOMPARE(own.size(), style.size());
        // Exact equality, pixel by pixel. The sizes are compared first because that check prints
        // both values, while this one tells no more than that the images differ.
        QVERIFY(own == style);
    }

    void hotTrackUnderlinesTheRowUnderThePointer()
    {
        TReportList list;
        list.setColumns(goodsColumns());
        fill(list, 5);
        list.setHotTrack(true);
        list.resize(700, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint over = list.visualRect(list.reportModel()->index(3, 1)).center();
        // Built by hand and sent straight to the viewport, so that the row found depends on this
        // position and not on where the real pointer is. sendEvent() returns after the event is
        // handled, hence no waiting below.
        QMouseEvent move(QEvent::MouseMove, over, list.viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(list.viewport(), &move);
        QCOMPARE(list.hotRow(), 3);
        // Leaving the viewport must clear the row; otherwise it would stay underlined with the
        // pointer gone.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list.viewport(), &leave);
        QCOMPARE(list.hotRow(), -1);
    }

    void dragPayloadCarriesRowsAndTag()
    {
        TReportList list;
        list.setTag(GoodsListTag);
        list.setMultiSelect(true);
        list.setColumns(goodsColumns());
        fill(list, 5);
        list.selectRow(3, false);
        list.selectRow(1, false);
        const ReportListDragData data = list.selectedRowsData();
        // The caller owns the mime data here, as no drag is started that would take it over.
        std::unique_ptr<QMimeData> mime(data.toMimeData());
        const ReportListDragData back = ReportListDragData::fromMimeData(mime.get());
        QCOMPARE(back.sourceTag, GoodsListTag);
        // Selected as 3 and then 1, but packed in shown order, so the first row is the one with id
        // 101.
        QCOMPARE(back.ids(), (QList<int>{101, 103}));
        QCOMPARE(back.rows.at(0).caption, QStringLiteral("Деталь 1"));
        QCOMPARE(back.rows.at(1).subItems.at(0), QStringLiteral("П3"));
        // Beside its own format the payload carries plain text with the captions.
        QVERIFY(mime->text().contains(QStringLiteral("Деталь 3")));
    }

    void damagedPayloadGivesNoRows()
    {
        QMimeData mime;
        // The length is given as 9, two bytes and the seven letters. The format's name is right
        // and the content is not, so it is the decoding that must notice and return no rows.
        mime.setData(ReportListDragData::mimeType(), QByteArray("\x01\x02garbage", 9));
        QVERIFY(ReportListDragData::fromMimeData(&mime).rows.isEmpty());
        QMimeData text;
        text.setText(QStringLiteral("Деталь"));
        // Plain text without the list's own format is turned down before any decoding.
        QVERIFY(!ReportListDragData::canDecode(&text));
    }

    void dropReportsPayloadAndRowUnderCursor_data()
    {
        QTest::addColumn<int>("sourceTag");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("goods list rows are taken") << GoodsListTag << true;
        QTest::newRow("basket rows are refused") << 0 << false;
    }
    void dropReportsPayloadAndRowUnderCursor()
    {
        QFETCH(int, sourceTag);
        QFETCH(bool, accepted);
        TReportList target;
        target.setColumns(goodsColumns());
        fill(target, 4);
        target.setDropTarget(true);
        // The acceptor judges by the payload's source tag. Both cases use the same rows and
        // position, so the tag alone decides the outcome.
        target.setDropAcceptor([](const ReportListDragData &d) { return d.sourceTag == GoodsListTag; });
        target.resize(700, 300);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QSignalSpy dropped(&target, &TReportList::rowsDropped);

        ReportListDragData data;
        data.sourceTag = sourceTag;
        data.rows = {{55, QStringLiteral("Свеча"), {}}};
        std::unique_ptr<QMimeData> mime(data.toMimeData());
        // Taken from row 2, which the signal must then report as the row under the cursor.
        const QPoint at = target.visualRect(target.reportModel()->index(2, 0)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target.viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // Sent in the refused case too, though a real drag would not get this far: the drop has to
        // ask for itself and not rely on the answer given on entering.
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target.viewport(), &drop);
        QCOMPARE(dropped.count(), accepted ? 1 : 0);
        if (accepted) {
            // The signal's first argument is the decoded payload and the second the row, so the id
            // 55 has gone through the mime data and back.
            QCOMPARE(dropped.first().at(0).value<ReportListDragData>().ids(), QList<int>{55});
            QCOMPARE(dropped.first().at(1).toInt(), 2);
        }
        QCOMPARE(target.rowCount(), 4); // the window decides what a drop does
    }
};

QTEST_MAIN(TestReportList)
#include "tst_report_list.moc"
