#include "controls/child_window.h"
#include "loaded_libraries.h"
#include "shell/program_style.h"
#include "shell/startup.h"
#include "test_env.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

// The frame of a child window takes its pictures without Qt's image plugins: a frame asks the style
// for the pictures of its system menu, and a picture read from a file by probing its format
// loaded every plugin (gif, ico, jpeg, svg), memory that the program then kept for the rest of its run.
class TestChildWindowPictures : public QObject
{
    Q_OBJECT

#ifdef Q_OS_LINUX
    static QByteArray imagePlugin()
    {
        for (const QByteArray &path : loadedLibraries())
            if (path.contains("/imageformats/"))
                return path;
        return {};
    }
#endif

private slots:
    void initTestCase()
    {
        testEnvironment();
        // As the program starts: its style, and its icon for every window without one of its own.
        prepareApplication();
        QVERIFY(dynamic_cast<ProgramStyle *>(QApplication::style()));
    }

#ifdef Q_OS_LINUX
    // On an area of its own: a main window's tool bars load the plugins through Fusion's arrows.
    void childWindowFrameLoadsNoImagePlugin()
    {
        QMdiArea area;
        QCOMPARE(imagePlugin(), QByteArray());
        auto *window = new ChildWindow;
        QMdiSubWindow *frame = area.addSubWindow(window);
        QVERIFY(frame);
        area.show();
        window->show();
        // The system menu's pictures (restore, minimize, maximize, close), drawn as the menu draws them.
        int pictures = 0;
        for (QAction *action : frame->systemMenu()->actions())
            if (!action->icon().isNull()) {
                QVERIFY(!action->icon().pixmap(16, 16).isNull());
                ++pictures;
            }
        QVERIFY(pictures >= 4);
        QCOMPARE(imagePlugin(), QByteArray());
    }
#endif
};

QTEST_MAIN(TestChildWindowPictures)
#include "tst_child_window_pictures.moc"
