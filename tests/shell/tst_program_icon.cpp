#include "shell/program_icon.h"

#include <QImage>
#include <QtTest>

// The window icon: every size a window system asks for comes back square and drawn, from the
// drawn PNGs or scaled down from the next larger one; none is enlarged.
class TestProgramIcon : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("given");
        QTest::newRow("drawn 16") << QSize(16, 16) << QSize(16, 16);
        QTest::newRow("drawn 128") << QSize(128, 128) << QSize(128, 128);
        QTest::newRow("between") << QSize(20, 20) << QSize(20, 20);
        QTest::newRow("above the largest") << QSize(256, 256) << QSize(128, 128);
        QTest::newRow("not square") << QSize(48, 30) << QSize(30, 30);
        QTest::newRow("empty") << QSize(0, 0) << QSize(0, 0);
    }
    void sizes()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, given);
        const QIcon icon = programIcon();
        QVERIFY(!icon.isNull());
        const QPixmap pixmap = icon.pixmap(asked);
        QCOMPARE(pixmap.size(), given);
        if (given.isEmpty())
            return;
        // Drawn: the gear's middle is coloured, a corner transparent.
        const QImage image = pixmap.toImage();
        QVERIFY(image.pixelColor(0, 0).alpha() < 128);
        QVERIFY(qAlpha(image.pixel(image.width() / 2, image.height() / 3)) > 0 ||
                qAlpha(image.pixel(image.width() / 3, image.height() / 2)) > 0);
    }
    void availableSizesAreTheDrawnOnes()
    {
        const QList<QSize> sizes = programIcon().availableSizes();
        QCOMPARE(sizes.size(), 6);
        for (const QSize &s : sizes)
            QCOMPARE(programIcon().pixmap(s).size(), s);
    }
};

QTEST_MAIN(TestProgramIcon)
#include "tst_program_icon.moc"
