#include "shell/logo_panel.h"
#include "test_env.h"

#include <QLabel>
#include <QtTest>

// The logo panel: the gear drawn by its code and the program's line, whole, in a raised frame.
class TestLogoPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void gearOnATransparentGround()
    {
        const QImage drawn = drawLogoPicture();
        QCOMPARE(drawn.size(), QSize(LogoSide, LogoSide));
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        // The hole in the middle is transparent, a tooth's root coloured.
        QCOMPARE(qAlpha(drawn.pixel(LogoSide / 2, LogoSide / 2)), 0);
        QCOMPARE(drawn.pixelColor(LogoSide / 2 + 45, LogoSide / 2), QColor(0x72, 0x9f, 0xcf));
    }

    // Shown as the main window shows it: both labels visible and nothing of them cut off.
    void showsTheGearAndTheLineWhole()
    {
        QWidget window;
        window.resize(600, 400);
        auto *panel = new LogoPanel(&window);
        panel->adjustSize();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        const auto *picture = panel->findChild<QLabel *>(QStringLiteral("LogoPicture"));
        const auto *text = panel->findChild<QLabel *>(QStringLiteral("LogoText"));
        QVERIFY(picture && text);
        QVERIFY(picture->isVisible() && text->isVisible());
        QCOMPARE(picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawLogoPicture());
        QVERIFY(picture->width() >= LogoSide && picture->height() >= LogoSide);
        QVERIFY(text->font().bold());
        QVERIFY(text->width() >= text->sizeHint().width());
        QVERIFY(text->height() >= text->sizeHint().height());
        QVERIFY(panel->contentsRect().contains(picture->geometry()));
        QVERIFY(panel->contentsRect().contains(text->geometry()));
    }
};

QTEST_MAIN(TestLogoPanel)
#include "tst_logo_panel.moc"
