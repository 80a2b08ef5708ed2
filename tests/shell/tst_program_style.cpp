/*
 * Draws the same thing with ProgramStyle and with a plain Fusion style and demands equal pictures.
 * Frames, standard icons and tool bars go through this comparison, with both styles given the same
 * options, palette and background, so that a difference can come only from the drawing. Enum
 * values travel through the data tables as int and are cast back in the tests. The last test is of
 * another kind: it changes the style of the whole application to see when useProgramStyle() steps
 * in.
 */
#include "shell/program_style.h"

#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QtTest>
#include <memory>

// The program's style draws what Fusion draws: the extension arrows and the maximize button it
// gives itself are Fusion's pictures, in every size, direction and mode, and the other standard
// icons are Fusion's own.
class TestProgramStyle : public QObject
{
    Q_OBJECT
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("fusion"))};
    // One object of each style serves the whole suite, so whatever a style keeps from one row is
    // still there in the next.
    ProgramStyle program;

    static QImage image(const QIcon &icon, const QSize &size, QIcon::Mode mode)
    {
        // Images in different pixel formats do not compare as equal, so both are brought to one
        // format first. The pixmap may be smaller than the size asked for, and it is kept as it
        // comes.
        return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

private slots:
    // A frame drawn by a style onto a picture of the given kind, through a painter set up as given.
    static QImage frameDrawn(const QStyle &style, bool control, int shapeOrElement, const QRect &rect, int lineWidth,
                             QStyle::State state, const QPalette &palette, QImage::Format format, int painting)
    {
        // Qt Test runs only slots that take no parameters and return nothing, so this helper is
        // not run as a test although it stands among the slots.
        QImage image(96, 80, format);
        // The opaque colour and the transparent ground both make a pixel show when one style
        // paints it and the other does not.
        image.fill(format == QImage::Format_RGB32 ? QColor(0x33, 0x66, 0x99) : QColor(Qt::transparent));
        QPainter p(&image);
        // The values of painting: 0 leaves the painter as it is, 1 moves it by whole pixels, 2
        // turns antialiasing on, 3 scales by one and a half.
        if (painting == 1)
            p.translate(3, 2);
        if (painting == 2)
            p.setRenderHint(QPainter::Antialiasing);
        if (painting == 3)
            p.scale(1.5, 1.5);
        QStyleOptionFrame option;
        option.rect = rect;
        option.palette = palette;
        option.state = state;
        option.lineWidth = lineWidth;
        // For a control the number is a QFrame shape, carried in the option; otherwise it is the
        // primitive element passed to drawPrimitive() below.
        option.frameShape = QFrame::Shape(shapeOrElement);
        if (control)
            style.drawControl(QStyle::CE_ShapedFrame, &option, &p);
        else
            style.drawPrimitive(QStyle::PrimitiveElement(shapeOrElement), &option, &p);
        // Painting is ended before the picture is handed out, since an image should not leave
        // while a painter is still active on it.
        p.end();
        return image;
    }

    // The frames it fills in rows and columns are the pixels Fusion draws as lines, and where it
    // cannot fill (antialiased, scaled, colours with alpha) it is Fusion drawing.
    void framesSameAsFusion_data()
    {
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("shapeOrElement");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("otherColours");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("painting");
        const int sunken = int(QStyle::State_Sunken), raised = int(QStyle::State_Raised);
        const int rgb = int(QImage::Format_RGB32), argb = int(QImage::Format_ARGB32_Premultiplied);
        // The first rectangle fills the whole 96 by 80 picture. The small ones make opposite edges
        // meet or overlap: in the one 4 high, lines of width 2 fill the height exactly (2 + 2) and
        // lines of width 3 overlap (3 + 3 = 6), and in the 2 by 2 one even width 2 overlaps.
        const QList<QRect> rects = {QRect(0, 0, 96, 80), QRect(5, 7, 40, 30), QRect(10, 10, 2, 2), QRect(1, 1, 5, 9),
                                    QRect(20, 3, 9, 4)};
        for (const QRect &r : rects) {
            // Three widths in two states and one outline make 7 rows for a rectangle, 35 for the
            // five; the 12 named rows below bring the total to 47. The size, place, width and
            // state go into the name so that a failure tells which case it was.
            for (int lw : {1, 2, 3})
                for (int st : {sunken, raised})
                    QTest::addRow("panel %dx%d+%d+%d width %d %s", r.width(), r.height(), r.x(), r.y(), lw,
                                  st == sunken ? "sunken" : "raised")
                        << true << int(QFrame::Panel) << r << lw << st << false << rgb << 0;
            QTest::addRow("outline %dx%d+%d+%d", r.width(), r.height(), r.x(), r.y())
                << false << int(QStyle::PE_Frame) << r << 1 << sunken << false << rgb << 0;
        }
        // The remaining rows keep one rectangle away from the origin and vary a single condition
        // at a time, such as the painter, the picture format or the colours.
        const QRect r(5, 7, 40, 30);
        QTest::newRow("panel moved") << true << int(QFrame::Panel) << r << 2 << sunken << false << rgb << 1;
        QTest::newRow("panel on alpha") << true << int(QFrame::Panel) << r << 1 << raised << false << argb << 0;
        QTest::newRow("panel other colours") << true << int(QFrame::Panel) << r << 1 << sunken << true << rgb << 0;
        QTest::newRow("panel antialiased") << true << int(QFrame::Panel) << r << 1 << sunken << false << rgb << 2;
        QTest::newRow("panel scaled") << true << int(QFrame::Panel) << r << 2 << raised << false << rgb << 3;
        // State 0 is neither sunken nor raised, the third case beside the two in the loop.
        QTest::newRow("plain panel") << true << int(QFrame::Panel) << r << 1 << 0 << false << rgb << 0;
        QTest::newRow("box") << true << int(QFrame::Box) << r << 1 << sunken << false << rgb << 0;
        QTest::newRow("outline moved") << false << int(QStyle::PE_Frame) << r << 1 << 0 << false << rgb << 1;
        QTest::newRow("outline on alpha") << false << int(QStyle::PE_Frame) << r << 1 << 0 << false << argb << 0;
        QTest::newRow("outline other colours") << false << int(QStyle::PE_Frame) << r << 1 << 0 << true << rgb << 0;
        QTest::newRow("outline antialiased") << false << int(QStyle::PE_Frame) << r << 1 << 0 << false << rgb << 2;
        QTest::newRow("outline scaled") << false << int(QStyle::PE_Frame) << r << 1 << 0 << false << rgb << 3;
    }
    void framesSameAsFusion()
    {
        QFETCH(bool, control);
        QFETCH(int, shapeOrElement);
        QFETCH(QRect, rect);
        QFETCH(int, lineWidth);
        QFETCH(int, state);
        QFETCH(bool, otherColours);
        QFETCH(int, format);
        QFETCH(int, painting);
        // Both styles draw with Fusion's palette, so a palette of the program's own cannot cause
        // or hide a difference.
        QPalette palette = fusion->standardPalette();
        if (otherColours) {
            palette.setColor(QPalette::Window, QColor(0x80, 0x40, 0x20));
            // The light colour is half transparent, 0x80 of 0xff. A pixel painted twice with it
            // would be covered to about 75 percent instead of 50, so corners where two edges meet
            // must be painted as often as Fusion paints them.
            palette.setColor(QPalette::Light, QColor(0xff, 0xee, 0x00, 0x80));
            palette.setColor(QPalette::Dark, QColor(0x10, 0x20, 0xc0));
        }
        const auto st = QStyle::State(state);
        const auto f = QImage::Format(format);
        QCOMPARE(frameDrawn(program, control, shapeOrElement, rect, lineWidth, st, palette, f, painting),
                 frameDrawn(*fusion, control, shapeOrElement, rect, lineWidth, st, palette, f, painting));
    }

    void sameAsFusion_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        const int h = QStyle::SP_ToolBarHorizontalExtensionButton, v = QStyle::SP_ToolBarVerticalExtensionButton;
        QTest::newRow("horizontal 16x10") << h << false << QSize(16, 10) << int(QIcon::Normal);
        // The square sizes ask for a shape that differs from the 16 by 10 arrow. The size that
        // results is not written down here; the test takes it from Fusion.
        QTest::newRow("horizontal asked 16x16") << h << false << QSize(16, 16) << int(QIcon::Normal);
        QTest::newRow("horizontal 8x5") << h << false << QSize(8, 5) << int(QIcon::Normal);
        QTest::newRow("horizontal 32x20") << h << false << QSize(32, 20) << int(QIcon::Normal);
        QTest::newRow("horizontal right to left") << h << true << QSize(16, 10) << int(QIcon::Normal);
        QTest::newRow("horizontal disabled") << h << false << QSize(16, 10) << int(QIcon::Disabled);
        QTest::newRow("vertical 10x16") << v << false << QSize(10, 16) << int(QIcon::Normal);
        QTest::newRow("vertical asked 16x16") << v << false << QSize(16, 16) << int(QIcon::Normal);
        QTest::newRow("vertical 20x32") << v << false << QSize(20, 32) << int(QIcon::Normal);
        QTest::newRow("vertical disabled") << v << false << QSize(10, 16) << int(QIcon::Disabled);
        const int max = QStyle::SP_TitleBarMaxButton;
        for (int side : {16, 32, 48, 24, 12, 64})
            QTest::addRow("maximize button %dx%d", side, side) << max << false << QSize(side, side) << int(QIcon::Normal);
        QTest::newRow("maximize button disabled") << max << false << QSize(16, 16) << int(QIcon::Disabled);
        QTest::newRow("maximize button selected") << max << false << QSize(16, 16) << int(QIcon::Selected);
        // An icon from outside the three special ones, to see that the rest still come from
        // Fusion.
        QTest::newRow("another icon") << int(QStyle::SP_DialogOkButton) << false << QSize(16, 16) << int(QIcon::Normal);
    }
    void sameAsFusion()
    {
        QFETCH(int, which);
        QFETCH(bool, rightToLeft);
        QFETCH(QSize, size);
        QFETCH(int, mode);
        QStyleOption option;
        // The direction reaches the styles through the option, which is why standardIcon() is
        // given one even for icons that look the same both ways.
        option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const auto sp = QStyle::StandardPixmap(which);
        const QImage expected = image(fusion->standardIcon(sp, &option), size, QIcon::Mode(mode));
        const QImage given = image(program.standardIcon(sp, &option), size, QIcon::Mode(mode));
        // Two null images would compare as equal, so without this check an icon missing from both
        // styles would pass.
        QVERIFY(!expected.isNull());
        // Sizes are compared first because a wrong size is easier to read in a failure than two
        // unequal pictures.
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
        auto *bar = new QToolBar(&window);
        // Fusion draws the bevel of a tool bar only when its parent is a main window, so the bar
        // has to sit in one and be passed to drawControl() below.
        window.addToolBar(Qt::ToolBarArea(area), bar);
        QStyleOptionToolBar option;
        option.initFrom(bar);
        // The window is never shown, so the size that initFrom() took from the bar means nothing
        // and the row's size replaces it. Nothing but the option decides how large the drawing is.
        option.rect = QRect(QPoint(0, 0), size);
        option.toolBarArea = Qt::ToolBarArea(area);
        option.positionOfLine = QStyleOptionToolBar::ToolBarPosition(line);
        // This replaces the whole state that initFrom() read from the bar. The left area is the
        // only vertical one among the rows.
        option.state = area == Qt::LeftToolBarArea ? QStyle::State_None : QStyle::State_Horizontal;
        const auto drawn = [&](const QStyle &style) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            // The ground is the plain window colour, so that the check after the comparison can
            // tell drawn pixels from untouched ones.
            image.fill(option.palette.window().color());
            QPainter painter(&image);
            style.drawControl(QStyle::CE_ToolBar, &option, &painter, bar);
            return image;
        };
        QCOMPARE(drawn(program), drawn(*fusion));
        // Something was drawn: the light row at the top differs from the window colour.
        QVERIFY(drawn(program).pixel(size.width() / 2, 0) != option.palette.window().color().rgba() ||
                area != Qt::TopToolBarArea);
    }

    // Only Fusion is replaced: a style the user chose stays.
    void otherStylesStay()
    {
        // The application style belongs to the whole process. The foreign style is tried first,
        // because after the second half the program's style stays installed.
        QApplication::setStyle(QStringLiteral("windows"));
        useProgramStyle();
        QVERIFY(!dynamic_cast<ProgramStyle *>(QApplication::style()));
        QApplication::setStyle(QStringLiteral("fusion"));
        useProgramStyle();
        QVERIFY(dynamic_cast<ProgramStyle *>(QApplication::style()));
        // The check before has shown that the style is a ProgramStyle, so the cast holds. What
        // remains to prove is that Fusion is still the style underneath.
        QCOMPARE(static_cast<QProxyStyle *>(QApplication::style())->baseStyle()->name(), QStringLiteral("fusion"));
    }
};

QTEST_MAIN(TestProgramStyle)
#include "tst_program_style.moc"
