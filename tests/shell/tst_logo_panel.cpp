#include "shell/logo_panel.h"
#include "test_env.h"

#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The kept pictures of the suite's own cache folder, whatever folder the present themes give.
QString keptPath()
{
    const QDir icons(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/tarvin/icons"));
    for (const QString &folder : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(icons.filePath(folder + QStringLiteral("/logo-panel.keyed.argb32"))))
            return icons.filePath(folder + QStringLiteral("/logo-panel.keyed.argb32"));
    return {};
}

// A panel on a window of its own, shown as the main window shows it.
struct ShownPanel
{
    QWidget window;
    LogoPanel *panel;
    ShownPanel() : panel(new LogoPanel(&window))
    {
        window.resize(600, 400);
        panel->adjustSize();
        window.show();
    }
    QImage picture() const { return panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    bool hasLabels() const { return panel->findChild<QLabel *>(QStringLiteral("LogoText")) != nullptr; }
};

} // namespace

// The logo panel draws its labels once and later starts show the picture kept of them, pixel for
// pixel; whatever the picture depends on, changed, draws the labels again.
class TestLogoPanel : public QObject
{
    Q_OBJECT
    QImage m_drawn;
    QSize m_drawnSize;

private slots:
    void initTestCase()
    {
        // A cache folder of the suite's own, empty.
        testEnvironment();
        QVERIFY(keptPath().isEmpty());
    }

    void firstPanelDrawsItsLabelsAndKeepsThem()
    {
        ShownPanel first;
        QVERIFY(QTest::qWaitForWindowExposed(&first.window));
        QVERIFY(!first.panel->showsKeptPicture());
        QVERIFY(first.hasLabels());
        QVERIFY(first.panel->findChild<QLabel *>(QStringLiteral("LogoText"))->isVisible());
        QVERIFY(!keptPath().isEmpty());
        m_drawn = first.picture();
        m_drawnSize = first.panel->size();
    }

    void laterPanelShowsTheKeptPictureAsDrawn()
    {
        ShownPanel later;
        QVERIFY(QTest::qWaitForWindowExposed(&later.window));
        QVERIFY(later.panel->showsKeptPicture());
        QVERIFY(later.panel->findChildren<QWidget *>().isEmpty());
        QCOMPARE(later.panel->size(), m_drawnSize);
        QCOMPARE(later.picture(), m_drawn);
    }

    // Kept for another key, or damaged: drawn again, and kept anew.
    void aKeptPictureOfAnotherKeyIsDrawnAgain_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("another key") << 8 << QByteArray(20, '\0');
        QTest::newRow("no mark") << 0 << QByteArray("XXXXXXXX");
        QTest::newRow("other size") << 32 << QByteArray("\x03\0\0\0", 4);
    }
    void aKeptPictureOfAnotherKeyIsDrawnAgain()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        const QString path = keptPath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(offset));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        {
            ShownPanel again;
            QVERIFY(QTest::qWaitForWindowExposed(&again.window));
            QVERIFY(!again.panel->showsKeptPicture());
            QVERIFY(again.hasLabels());
            QCOMPARE(again.picture(), m_drawn);
        }
        ShownPanel later;
        QVERIFY(later.panel->showsKeptPicture());
        QCOMPARE(later.picture(), m_drawn);
    }

    // A change of what its pixels come from, on a panel showing the kept picture: its labels
    // draw it then, as on a panel made with the change that never had a picture.
    void aChangeDrawsTheLabels_data()
    {
        using Change = std::function<void(QWidget *window, QWidget *panel)>;
        QTest::addColumn<Change>("change");
        QTest::newRow("palette") << Change([](QWidget *window, QWidget *) {
            if (!window)
                return;
            QPalette p = window->palette();
            p.setColor(QPalette::WindowText, Qt::darkRed);
            window->setPalette(p);
        });
        QTest::newRow("font") << Change([](QWidget *window, QWidget *) {
            if (!window)
                return;
            QFont f = window->font();
            f.setPointSizeF(f.pointSizeF() + 3);
            window->setFont(f);
        });
        QTest::newRow("style") << Change([](QWidget *, QWidget *panel) {
            if (panel)
                panel->setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        });
        QTest::newRow("right to left") << Change([](QWidget *window, QWidget *) {
            if (window)
                window->setLayoutDirection(Qt::RightToLeft);
        });
    }
    void aChangeDrawsTheLabels()
    {
        using Change = std::function<void(QWidget *window, QWidget *panel)>;
        QFETCH(Change, change);
        std::make_unique<ShownPanel>(); // keeps the picture again if another row replaced it
        ShownPanel kept;
        QVERIFY(QTest::qWaitForWindowExposed(&kept.window));
        QVERIFY(kept.panel->showsKeptPicture());
        const QByteArray keyBefore = kept.panel->pictureKey();
        change(&kept.window, kept.panel);
        QVERIFY(!kept.panel->showsKeptPicture());
        QVERIFY(kept.hasLabels());
        QVERIFY(kept.panel->findChild<QLabel *>(QStringLiteral("LogoText"))->isVisible());
        QVERIFY(kept.panel->pictureKey() != keyBefore);
        kept.panel->adjustSize();

        QVERIFY(QFile::remove(keptPath()));
        QWidget window;
        window.resize(600, 400);
        change(&window, nullptr);
        auto *never = new LogoPanel(&window);
        change(nullptr, never);
        never->adjustSize();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!never->showsKeptPicture());
        QCOMPARE(kept.panel->size(), never->size());
        QCOMPARE(kept.picture(), never->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // Colours that differ between the active and the inactive window cannot be one picture.
    void aPaletteOfTwoGroupsIsNeverKept()
    {
        QWidget window;
        QPalette p = window.palette();
        p.setColor(QPalette::Inactive, QPalette::Window, Qt::lightGray);
        p.setColor(QPalette::Active, QPalette::Window, Qt::white);
        window.setPalette(p);
        LogoPanel panel(&window);
        QVERIFY(panel.pictureKey().isEmpty());
        QVERIFY(!panel.showsKeptPicture());
    }
};

QTEST_MAIN(TestLogoPanel)
#include "tst_logo_panel.moc"
