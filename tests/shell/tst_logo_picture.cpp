#include "shell/logo_picture.h"

#include <QResource>
#include <QtTest>

// The logo the program keeps from its build is the picture its drawing code makes now: a change to
// the drawing that the kept pixels missed shows here.
class TestLogoPicture : public QObject
{
    Q_OBJECT
private slots:
    void keptPixelsAreTheDrawnOnes()
    {
        // Kept as they are, not drawn again at the start.
        const QResource pixels(QStringLiteral(":/tarvin/logo.argb32"));
        QVERIFY(pixels.isValid());
        QCOMPARE(pixels.compressionAlgorithm(), QResource::NoCompression);
        const QImage kept = logoPicture().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn = drawLogoPicture();
        QCOMPARE(kept.size(), QSize(LogoSide, LogoSide));
        QCOMPARE(kept, drawn);
    }
    void gearOnATransparentGround()
    {
        const QImage drawn = drawLogoPicture();
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        // The hole in the middle is transparent, a tooth's root coloured.
        QCOMPARE(qAlpha(drawn.pixel(LogoSide / 2, LogoSide / 2)), 0);
        QCOMPARE(drawn.pixelColor(LogoSide / 2 + 45, LogoSide / 2), QColor(0x72, 0x9f, 0xcf));
    }
};

QTEST_MAIN(TestLogoPicture)
#include "tst_logo_picture.moc"
