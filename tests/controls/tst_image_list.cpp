#include "controls/icon_theme.h"
#include "controls/image_list.h"
#include "test_env.h"

#include <QDir>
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
        QVERIFY(cachedFiles().contains(QStringLiteral("edit-delete-22x22.png")));

        // A later run reads it back: the same picture, normal and disabled alike.
        const ImageList later({{QStringLiteral("edit-delete"), QStringLiteral("−"), Qt::red}});
        QCOMPARE(premultiplied(later.icon(0).pixmap(22)), premultiplied(theme.pixmap(22)));
        QCOMPARE(premultiplied(later.icon(0).pixmap(QSize(22, 22), QIcon::Disabled)),
                 premultiplied(theme.pixmap(QSize(22, 22), QIcon::Disabled)));
        QCOMPARE(later.icon(0).name(), QStringLiteral("edit-delete"));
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
        QVERIFY(!cachedFiles().contains(QStringLiteral("no-such-picture-anywhere-22x22.png")));
    }
};

QTEST_MAIN(TestImageList)
#include "tst_image_list.moc"
