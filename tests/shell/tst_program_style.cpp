/*
 * Compares ProgramStyle with a Fusion style made by Qt, pixel by pixel. Each comparison renders
 * the same request through both styles into images of one format, once for standard icons and once
 * for tool bars. The two styles under comparison are members used directly, so those tests do not
 * depend on the application's own style. The last test does change the application's style, to see
 * when useProgramStyle puts a ProgramStyle in place.
 */
#include "shell/program_style.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QtTest>
#include <memory>

// The program's style draws what Fusion draws: the maximize button it gives itself is Fusion's
// picture, in every size and mode, the other standard icons are Fusion's own, and so are the tool
// bars it draws itself.
class TestProgramStyle : public QObject
{
    Q_OBJECT
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("fusion"))};
    // Held by value and not installed in the application; QApplication deletes a style given to
    // setStyle, which must not happen to a member.
    ProgramStyle program;

    // The common format matters because images from different icon sources may store their pixels
    // differently, and the comparison should depend on the picture alone.
    static QImage image(const QIcon &icon, const QSize &size, QIcon::Mode mode)
    {
        return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

private slots:
    void sameAsFusion_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        const int max = QStyle::SP_TitleBarMaxButton;
        // The sides are listed individually so that each size gets a row of its own, named for
        // example "maximize button 24x24".
        for (int side : {16, 32, 48, 24, 12, 64})
            QTest::addRow("maximize button %dx%d", side, side)
                << max << false << QSize(side, side) << int(QIcon::Normal);
        QTest::newRow("maximize button disabled") << max << false << QSize(16, 16) << int(QIcon::Disabled);
        QTest::newRow("maximize button selected") << max << false << QSize(16, 16) << int(QIcon::Selected);
        QTest::newRow("another icon") << int(QStyle::SP_DialogOkButton) << false << QSize(16, 16) << int(QIcon::Normal);
    }
    void sameAsFusion()
    {
        QFETCH(int, which);
        QFETCH(bool, rightToLeft);
        QFETCH(QSize, size);
        QFETCH(int, mode);
        QStyleOption option;
        option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const auto sp = QStyle::StandardPixmap(which);
        const QImage expected = image(fusion->standardIcon(sp, &option), size, QIcon::Mode(mode));
        const QImage given = image(program.standardIcon(sp, &option), size, QIcon::Mode(mode));
        // Two null images would compare equal, so the expected picture must exist before equality
        // says anything.
        QVERIFY(!expected.isNull());
        QCOMPARE(given.size(), expected.size());
        QCOMPARE(given, expected);
    }

    // A main window's tool bars, drawn by both styles on the same background.
    void toolBarsAsFusionDrawsThem_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("line");
        QTest::addColumn<QSize>("size");
        QTest::newRow("top, only one") << int(Qt::TopToolBarArea) << int(QStyleOptionToolBar::OnlyOne)
                                       << QSize(1100, 36);
        QTest::newRow("top, first of two")
            << int(Qt::TopToolBarArea) << int(QStyleOptionToolBar::Beginning) << QSize(700, 30);
        QTest::newRow("top, last of two") << int(Qt::TopToolBarArea) << int(QStyleOptionToolBar::End) << QSize(700, 30);
        QTest::newRow("top, between") << int(Qt::TopToolBarArea) << int(QStyleOptionToolBar::Middle) << QSize(320, 24);
        QTest::newRow("bottom") << int(Qt::BottomToolBarArea) << int(QStyleOptionToolBar::OnlyOne) << QSize(500, 30);
        QTest::newRow("left") << int(Qt::LeftToolBarArea) << int(QStyleOptionToolBar::OnlyOne) << QSize(30, 400);
    }
    void toolBarsAsFusionDrawsThem()
    {
        QFETCH(int, area);
        QFETCH(int, line);
        QFETCH(QSize, size);
        QMainWindow window;
        // The window owns the bar, so it needs no deletion here.
        auto *bar = new QToolBar(&window);
        window.addToolBar(Qt::ToolBarArea(area), bar);
        QStyleOptionToolBar option;
        // initFrom fills in the rectangle and the state from the widget, so the row's own values
        // have to be set after it or they would be overwritten.
        option.initFrom(bar);
        option.rect = QRect(QPoint(0, 0), size);
        option.toolBarArea = Qt::ToolBarArea(area);
        option.positionOfLine = QStyleOptionToolBar::ToolBarPosition(line);
        // This replaces the whole state taken from the widget. A bar in the left area runs
        // vertically and so lacks State_Horizontal; the top and bottom rows have it.
        option.state = area == Qt::LeftToolBarArea ? QStyle::State_None : QStyle::State_Horizontal;
        // The image is filled first because a new QImage holds undefined pixels; places a style
        // leaves unpainted would otherwise differ at random.
        const auto drawn = [&](const QStyle &style) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(option.palette.window().color());
            QPainter painter(&image);
            style.drawControl(QStyle::CE_ToolBar, &option, &painter, bar);
            return image;
        };
        // Equality alone would also hold if both styles drew nothing, which is why the top rows
        // are checked once more below.
        QCOMPARE(drawn(program), drawn(*fusion));
        // Something was drawn: the light row at the top differs from the window colour.
        QVERIFY(drawn(program).pixel(size.width() / 2, 0) != option.palette.window().color().rgba() ||
                area != Qt::TopToolBarArea);
    }

    // Only Fusion is replaced: a style the user chose stays.
    void otherStylesStay()
    {
        // Starts from a style other than Fusion, where useProgramStyle must change nothing; the
        // same call after switching to Fusion must install the replacement.
        QApplication::setStyle(QStringLiteral("windows"));
        useProgramStyle();
        QVERIFY(!dynamic_cast<ProgramStyle *>(QApplication::style()));
        QApplication::setStyle(QStringLiteral("fusion"));
        useProgramStyle();
        QVERIFY(dynamic_cast<ProgramStyle *>(QApplication::style()));
        // The cast relies on the check before it. The base style's name shows that the replacement
        // still wraps Fusion.
        QCOMPARE(static_cast<QProxyStyle *>(QApplication::style())->baseStyle()->name(), QStringLiteral("fusion"));
    }
};

// The macro creates the QApplication before the test object, which the style members need when
// they are constructed.
QTEST_MAIN(TestProgramStyle)
#include "tst_program_style.moc"
