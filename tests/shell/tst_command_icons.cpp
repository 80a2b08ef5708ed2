/*
 * Checks the command pictures by the theme names their icons carry, and by looking for files of
 * those names in the installed icon themes. The program's windows are created once for all cases,
 * which only read from them. Two cases go through the data module's image lists, by position; the
 * last reads the actions of the two tool bars in the main window.
 */
#include "catalogue/category_tree_editing.h"
#include "controls/data_module.h"
#include "controls/icon_theme.h"
#include "core/session_state.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_env.h"

#include <QAction>
#include <QDirIterator>
#include <QIcon>
#include <QToolBar>
#include <QtTest>

namespace {

// Whether an installed theme of that folder name has a picture of that name.
bool themeHas(const QString &theme, const QString &name)
{
    // Searches every theme folder at any depth, since a theme sorts its pictures into subfolders
    // by size and kind. One SVG or PNG file is enough; a search path without that theme yields
    // nothing and the next is tried.
    for (const QString &path : QIcon::themeSearchPaths()) {
        QDirIterator it(path + u'/' + theme, {name + QStringLiteral(".svg"), name + QStringLiteral(".png")},
                        QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return true;
    }
    return false;
}

} // namespace

// The pictures of the commands: from a maintained icon theme, each saying what its command does.
class TestCommandIcons : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;

    // Any name other than "main" and "tree" gives IL_List, so a misspelt name in a data row is not
    // reported.
    const ImageList &list(const QString &name) const
    {
        TDataModule1 *dm = TDataModule1::instance();
        return name == QLatin1String("main") ? dm->ILMain : name == QLatin1String("tree") ? dm->IL_Tree : dm->IL_List;
    }

private slots:
    void initTestCase()
    {
        testEnvironment();
        SessionState = SessionStateData();
        w = createProgramWindows();
    }
    void cleanupTestCase() { w.reset(); }

    void everyPictureFromTheTheme_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("main window") << "main";
        QTest::newRow("list windows and dialogs") << "list";
        QTest::newRow("category tree") << "tree";
    }
    // Not a drawn glyph, and from the program's theme; Tango only for a name that theme lacks.
    void everyPictureFromTheTheme()
    {
        QFETCH(QString, list);
        QCOMPARE(QIcon::themeName(), QString::fromLatin1(ProgramIconTheme));
        // The fetched string named list hides the method of that name, hence this->.
        const ImageList &images = this->list(list);
        for (int i = 0; i < images.count(); ++i) {
            // An icon has a name only when it was taken from a theme; an empty one means the
            // picture came from elsewhere, such as being drawn in code.
            const QString name = images.icon(i).name();
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("picture %1 is drawn").arg(i)));
            QVERIFY2(themeHas(QString::fromLatin1(ProgramIconTheme), name) ||
                         themeHas(QString::fromLatin1(FallbackIconTheme), name),
                     qPrintable(name));
        }
    }

    void picturesSayWhatTheCommandsDo_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("picture");
        QTest::newRow("Удалить: the theme's delete, a waste bin") << "list" << 3 << "edit-delete";
        QTest::newRow("basket: a shopping bag, not the recycle bin") << "main" << 20 << "amarok_cart_view";
        QTest::newRow("basket in the lists alike") << "list" << 14 << "amarok_cart_view";
        QTest::newRow("price-tag mark: a tag, not a warning sign") << "list" << 13 << "tag";
        QTest::newRow("tree's Изменить: renaming the category") << "tree" << 6 << "edit-rename";
    }
    void picturesSayWhatTheCommandsDo()
    {
        QFETCH(QString, list);
        QFETCH(int, image);
        QFETCH(QString, picture);
        // The number is a position in the image list, so inserting a picture before it shifts the
        // rows above.
        QCOMPARE(this->list(list).icon(image).name(), picture);
        // Here the fallback theme does not count: the picture must be in the program's own theme.
        QVERIFY(themeHas(QString::fromLatin1(ProgramIconTheme), picture));
    }

    // The main tool bar and the tree's tool bar sit side by side: no two commands look alike.
    void noTwoCommandsOfTheFrameShareAPicture()
    {
        // Maps a picture's name to the command that uses it. It is filled across both bars, so a
        // picture repeated within one bar or between the two is caught, and the message names both
        // commands.
        QHash<QString, QString> commandOf;
        for (const char *bar : {"mainToolBar", "ToolBarTree"}) {
            const auto *toolBar = w->main->findChild<QToolBar *>(QString::fromLatin1(bar));
            QVERIFY(toolBar);
            for (QAction *a : toolBar->actions()) {
                // Separators are actions too, but have no picture and would fail the next check.
                if (a->isSeparator())
                    continue;
                const QString picture = a->icon().name();
                QVERIFY2(!picture.isEmpty(), qPrintable(a->objectName()));
                QVERIFY2(!commandOf.contains(picture),
                         qPrintable(a->objectName() + QStringLiteral(" looks like ") + commandOf.value(picture)));
                commandOf.insert(picture, a->objectName());
            }
        }
    }
};

QTEST_MAIN(TestCommandIcons)
#include "tst_command_icons.moc"
