#include "controls/icon_theme.h"
#include "controls/image_list.h"
#include "test_env.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleOption>
#include <QStandardPaths>
#include <QtTest>

namespace {

QImage premultiplied(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The files of the pictures' cache, whatever folder the present themes give.
QStringList cachedFiles()
{
    QStringList files;
    const QDir icons(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/tarvin/icons"));
    for (const QString &folder : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files += QDir(icons.filePath(folder)).entryList(QDir::Files);
    return files;
}

// The path of a kept picture; empty when there is none.
QString cachedPath(const QString &file)
{
    const QDir icons(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/tarvin/icons"));
    for (const QString &folder : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(icons.filePath(folder + u'/' + file)))
            return icons.filePath(folder + u'/' + file);
    return {};
}

} // namespace

// The image lists' pictures: the theme's own, also when read back from the cache of an earlier run.
class TestImageList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A cache folder of the suite's own, empty.
        testEnvironment();
        useProgramIconTheme();
    }

    void aPictureKeptIsTheThemesOwn()
    {
        const QIcon theme = QIcon::fromTheme(QStringLiteral("edit-delete"));
        if (theme.isNull())
            QSKIP("the icon theme is not installed");
        const ImageList first({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}});
        QCOMPARE(premultiplied(first.icon(0).pixmap(22)), premultiplied(theme.pixmap(22)));
        QVERIFY(cachedFiles().contains(QStringLiteral("edit-delete-22x22.argb32")));

        // A later run reads it back: the same picture, normal and disabled alike.
        const ImageList later({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}});
        QCOMPARE(premultiplied(later.icon(0).pixmap(22)), premultiplied(theme.pixmap(22)));
        QCOMPARE(premultiplied(later.icon(0).pixmap(QSize(22, 22), QIcon::Disabled)),
                 premultiplied(theme.pixmap(QSize(22, 22), QIcon::Disabled)));
        QCOMPARE(later.icon(0).name(), QStringLiteral("edit-delete"));
    }

    // The disabled picture is the one the style makes from the normal one with the present
    // colours, and nothing of it is kept: another disabled colour makes another.
    void aDisabledPictureIsTheStylesForItsColours()
    {
        const QIcon theme = QIcon::fromTheme(QStringLiteral("edit-find"));
        if (theme.isNull())
            QSKIP("the icon theme is not installed");
        const ImageList first({{QStringLiteral("edit-find"), QStringLiteral("Н"), Qt::blue}});
        const QImage usual = premultiplied(first.icon(0).pixmap(QSize(22, 22), QIcon::Disabled));
        QCOMPARE(usual, premultiplied(theme.pixmap(QSize(22, 22), QIcon::Disabled)));
        QVERIFY(usual != premultiplied(first.icon(0).pixmap(22)));
        QVERIFY(cachedFiles().filter(QStringLiteral("disabled")).isEmpty());

        const QPalette before = QGuiApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Disabled, QPalette::Window, QColor(0x30, 0x30, 0x30));
        QGuiApplication::setPalette(dark);
        // Made as the style makes it (Qt's own icon keeps the disabled picture it made first).
        QStyleOption option;
        option.palette = dark;
        const QImage expected =
            premultiplied(QApplication::style()->generatedIconPixmap(QIcon::Disabled, theme.pixmap(22), &option));
        const QImage made = premultiplied(first.icon(0).pixmap(QSize(22, 22), QIcon::Disabled));
        QGuiApplication::setPalette(before);
        QCOMPARE(made, expected);
        QVERIFY(made != usual);
        QCOMPARE(premultiplied(first.icon(0).pixmap(QSize(22, 22), QIcon::Disabled)), usual);
        QVERIFY(cachedFiles().filter(QStringLiteral("disabled")).isEmpty());
    }

    // A kept file that was cut short or overwritten is no picture: the theme's is drawn and kept again.
    void aDamagedKeptPictureIsDrawnAgain_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("TRVPIX01\x16\0\0\0\x16\0\0\0abc", 19);
        QTest::newRow("other size") << QByteArray("TRVPIX01\x02\0\0\0\x02\0\0\0", 16) + QByteArray(16, '\xff');
        QTest::newRow("no mark") << QByteArray(22 * 22 * 4 + 16, '\x7f');
    }
    void aDamagedKeptPictureIsDrawnAgain()
    {
        QFETCH(QByteArray, content);
        const QIcon theme = QIcon::fromTheme(QStringLiteral("edit-delete"));
        if (theme.isNull())
            QSKIP("the icon theme is not installed");
        ImageList({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}}).icon(0).pixmap(22);
        const QString path = cachedPath(QStringLiteral("edit-delete-22x22.argb32"));
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const ImageList later({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}});
        QCOMPARE(premultiplied(later.icon(0).pixmap(22)), premultiplied(theme.pixmap(22)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        QVERIFY(kept.startsWith("TRVPIX01"));
        QCOMPARE(kept.size(), 16 + 22 * 22 * 4);
    }

    // A name no theme has is drawn each time; nothing of it is kept.
    void aDrawnPictureIsNotKept()
    {
        const ImageList list({{QStringLiteral("no-such-picture-anywhere"), QStringLiteral("Z"), Qt::blue}});
        const QIcon icon = list.icon(0);
        QVERIFY(!icon.isNull());
        QVERIFY(icon.name().isEmpty());
        const QImage drawn = premultiplied(icon.pixmap(22));
        QCOMPARE(drawn.size(), QSize(22, 22));
        QVERIFY(qAlpha(drawn.pixel(11, 11)) != 0);
        QVERIFY(!cachedFiles().contains(QStringLiteral("no-such-picture-anywhere-22x22.argb32")));
    }
};

QTEST_MAIN(TestImageList)
#include "tst_image_list.moc"
