#include "controls/data_module.h"
#include "controls/report_list.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QIcon>
#include <QImage>
#include <QtTest>

class TestReportList : public QObject
{
    Q_OBJECT

private:
    static QList<TReportList::Column> goodsColumns()
    {
        return {{QStringLiteral("Наименование"), Qt::AlignLeft, 232, 1},
                {QStringLiteral("Производитель"), Qt::AlignLeft, 93, 8},
                {QStringLiteral("№ детали"), Qt::AlignHCenter, 84, 2},
                {QStringLiteral("Цена продажи"), Qt::AlignRight, 84, 5},
                {QStringLiteral("Скрытая"), Qt::AlignLeft, 0, 0}};
    }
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

    void modelPassesTheTester()
    {
        TReportList list;
        QAbstractItemModelTester tester(list.reportModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(goodsColumns());
        list.addRow(QStringLiteral("одна"), {QStringLiteral("а")}, 1, 13);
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
        QCOMPARE(list.subItem(row, 0), QStringLiteral("Bosch"));
        QCOMPARE(list.subItem(row, 1), QString()); // missing sub-items read empty
        QCOMPARE(list.rowId(row), 42);
        QCOMPARE(list.stateImage(row), 13);
        QCOMPARE(list.cellText(row, 1), QStringLiteral("Bosch"));
        QCOMPARE(list.cellText(row, 99), QString());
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
        TDataModule1 dm;
        TReportList list;
        list.setStateImages(&dm.IL_List);
        list.setColumns(goodsColumns());
        list.addRow(QStringLiteral("x"), {}, 1, image);
        const QVariant decoration = list.reportModel()->data(list.reportModel()->index(0, 0), Qt::DecorationRole);
        // A row without a mark keeps a transparent place so the texts line up; nothing is drawn there.
        const QImage drawn = decoration.value<QIcon>().pixmap(16, 16).toImage();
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
        QSignalSpy reset(list.reportModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(list.reportModel(), &QAbstractItemModel::rowsInserted);
        list.beginFill(replace, 1000);
        for (int i = 0; i < 1000; ++i)
            list.appendRow(QString::number(i), {}, i);
        QCOMPARE(list.rowCount(), 3); // the model stays whole while the fill runs
        list.endFill();
        QCOMPARE(reset.count(), resets);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(list.rowCount(), rowsAfter);
        QCOMPARE(list.rowId(rowsAfter - 1), 999);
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
        for (int r : select)
            list.selectRow(r, false);
        QCOMPARE(list.selectedRows(), rows);
        QList<int> ids;
        for (int r : rows)
            ids.append(100 + r);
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
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), tag);
        QCOMPARE(list.rowCount(), 3); // the list never orders itself
        QCOMPARE(list.caption(0), QStringLiteral("Деталь 0"));
    }

    void narrowColumnsKeepTheirWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("hidden, 0") << 0;
        QTest::newRow("hidden, 10") << 10;
        QTest::newRow("shown, 11") << 11;
    }
    void narrowColumnsKeepTheirWidth()
    {
        QFETCH(int, width);
        TReportList list;
        list.setColumns({{QStringLiteral("a"), Qt::AlignLeft, 100, 1}, {QStringLiteral("b"), Qt::AlignLeft, width, 2}});
        QCOMPARE(list.columnWidth(1), width);
        QCOMPARE(list.column(1).width, width);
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
        QMouseEvent move(QEvent::MouseMove, over, list.viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(list.viewport(), &move);
        QCOMPARE(list.hotRow(), 3);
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
        std::unique_ptr<QMimeData> mime(data.toMimeData());
        const ReportListDragData back = ReportListDragData::fromMimeData(mime.get());
        QCOMPARE(back.sourceTag, GoodsListTag);
        QCOMPARE(back.ids(), (QList<int>{101, 103}));
        QCOMPARE(back.rows.at(0).caption, QStringLiteral("Деталь 1"));
        QCOMPARE(back.rows.at(1).subItems.at(0), QStringLiteral("П3"));
        QVERIFY(mime->text().contains(QStringLiteral("Деталь 3")));
    }

    void damagedPayloadGivesNoRows()
    {
        QMimeData mime;
        mime.setData(ReportListDragData::mimeType(), QByteArray("\x01\x02garbage", 9));
        QVERIFY(ReportListDragData::fromMimeData(&mime).rows.isEmpty());
        QMimeData text;
        text.setText(QStringLiteral("Деталь"));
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
        target.setDropAcceptor([](const ReportListDragData &d) { return d.sourceTag == GoodsListTag; });
        target.resize(700, 300);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QSignalSpy dropped(&target, &TReportList::rowsDropped);

        ReportListDragData data;
        data.sourceTag = sourceTag;
        data.rows = {{55, QStringLiteral("Свеча"), {}}};
        std::unique_ptr<QMimeData> mime(data.toMimeData());
        const QPoint at = target.visualRect(target.reportModel()->index(2, 0)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target.viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target.viewport(), &drop);
        QCOMPARE(dropped.count(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(dropped.first().at(0).value<ReportListDragData>().ids(), QList<int>{55});
            QCOMPARE(dropped.first().at(1).toInt(), 2);
        }
        QCOMPARE(target.rowCount(), 4); // the window decides what a drop does
    }
};

QTEST_MAIN(TestReportList)
#include "tst_report_list.moc"
