/*
 * Checks the pictures an image list hands out against the icon theme. Where the theme has the
 * name, normal and disabled pictures must match the theme's pixel for pixel; where it has not, a
 * picture must still come out, without a theme name. The program's icon theme is chosen once,
 * before the tests, as they look names up in it.
 */
#include "controls/icon_theme.h"
#include "controls/image_list.h"
#include "test_env.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

namespace {

// One common format makes images comparable with ==. Premultiplying also turns fully transparent
// pixels to zero, whatever colour they carried, so invisible differences do not count.
QImage premultiplied(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The image lists' pictures: the theme's own, or drawn for a name the theme lacks.
class TestImageList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testEnvironment();
        useProgramIconTheme();
    }

    void aPictureIsTheThemesOwn()
    {
        const QIcon theme = QIcon::fromTheme(QStringLiteral("edit-delete"));
        if (theme.isNull())
            QSKIP("the icon theme is not installed");
        // The sign and the red are what a drawn picture would use; pixels equal to the theme's
        // show that they were left aside.
        const ImageList list({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}});
        QCOMPARE(premultiplied(list.icon(0).pixmap(22)), premultiplied(theme.pixmap(22)));
        QCOMPARE(premultiplied(list.icon(0).pixmap(QSize(22, 22), QIcon::Disabled)),
                 premultiplied(theme.pixmap(QSize(22, 22), QIcon::Disabled)));
        QCOMPARE(list.icon(0).name(), QStringLiteral("edit-delete"));
    }

    // The disabled picture is the one the style makes from the normal one with the present
    // colours: another disabled colour makes another.
    void aDisabledPictureIsTheStylesForItsColours()
    {
        const QIcon theme = QIcon::fromTheme(QStringLiteral("edit-find"));
        if (theme.isNull())
            QSKIP("the icon theme is not installed");
        const ImageList list({{QStringLiteral("edit-find"), QStringLiteral("Н"), Qt::blue}});
        const QImage usual = premultiplied(list.icon(0).pixmap(QSize(22, 22), QIcon::Disabled));
        QCOMPARE(usual, premultiplied(theme.pixmap(QSize(22, 22), QIcon::Disabled)));
        QVERIFY(usual != premultiplied(list.icon(0).pixmap(22)));

        const QPalette before = QGuiApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Disabled, QPalette::Window, QColor(0x30, 0x30, 0x30));
        QGuiApplication::setPalette(dark);
        QStyleOption option;
        // The style takes its disabled colours from the option, so the expected picture needs the
        // dark palette here too.
        option.palette = dark;
        const QImage expected =
            premultiplied(QApplication::style()->generatedIconPixmap(QIcon::Disabled, theme.pixmap(22), &option));
        const QImage made = premultiplied(list.icon(0).pixmap(QSize(22, 22), QIcon::Disabled));
        // Restored before the comparisons, since a failing one returns at once and would leave the
        // dark palette to later tests.
        QGuiApplication::setPalette(before);
        QCOMPARE(made, expected);
        QVERIFY(made != usual);
        QCOMPARE(premultiplied(list.icon(0).pixmap(QSize(22, 22), QIcon::Disabled)), usual);
    }

    // A name no theme has is drawn.
    void aNameTheThemeLacksIsDrawn()
    {
        const ImageList list({{QStringLiteral("no-such-picture-anywhere"), QStringLiteral("Z"), Qt::blue}});
        const QIcon icon = list.icon(0);
        QVERIFY(!icon.isNull());
        // An icon from the theme reports its name, so an empty one tells that this picture was
        // drawn.
        QVERIFY(icon.name().isEmpty());
        const QImage drawn = premultiplied(icon.pixmap(22));
        QCOMPARE(drawn.size(), QSize(22, 22));
        // The middle of the 22 by 22 picture must have some colour.
        QVERIFY(qAlpha(drawn.pixel(11, 11)) != 0);
    }

    void anIndexOutOfRangeHasNoPicture()
    {
        const ImageList list({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}});
        QCOMPARE(list.count(), 1);
        QVERIFY(list.icon(1).isNull());
        QVERIFY(list.icon(-1).isNull());
    }
};

QTEST_MAIN(TestImageList)
#include "tst_image_list.moc"
