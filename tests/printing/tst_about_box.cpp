// The about box as "Об авторе..." shows it: the version read from this program file, the links.
#include "controls/link_label.h"
#include "core/shell_open.h"
#include "printing/about_box.h"
#include "scripted_prompt.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_env.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>

class TestAboutBox : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramWindows> w;
    QList<QUrl> opened;
    bool openerSucceeds = true;

    // "Об авторе..." with the box handed to script while it is on screen.
    void showAbout(ScriptedPrompt &prompt, const std::function<void(TFormAbout *)> &script)
    {
        // The answer must be queued before the action is triggered, because the dialog is answered
        // while trigger() runs. The handler shows the box itself, so that the script's mouse and
        // key events reach a window that is really on screen.
        prompt.answerDialog([script](QDialog *d) {
            auto *about = qobject_cast<TFormAbout *>(d);
            if (!about)
                return int(QDialog::Rejected);
            about->show();
            if (!QTest::qWaitForWindowExposed(about))
                qWarning("the about box was not shown");
            script(about);
            about->hide();
            return int(QDialog::Rejected);
        });
        w->main->AboutAuthor->trigger();
        // The size is tested first so that a box that never appeared gives a failed comparison and
        // not an index out of range. QCOMPARE leaves just this helper when it fails; the calling
        // test carries on.
        QCOMPARE(prompt.shown.size() >= 1 ? prompt.shown[0].kind : QString(), QStringLiteral("dialog"));
    }

private slots:
    void initTestCase() { testEnvironment(); }
    void init()
    {
        opened.clear();
        openerSucceeds = true;
        // The opener reads openerSucceeds when it is called, so a test may change the flag after
        // init() has run.
        setUrlOpener([this](const QUrl &url) {
            opened << url;
            return openerSucceeds;
        });
        w = createProgramWindows();
        w->main->show();
    }
    void cleanup()
    {
        w.reset();
        // The installed opener captures this test object, so it is replaced by an empty one after
        // the windows that could call it are gone.
        setUrlOpener({});
    }

    void showsNameVersionAndLinks()
    {
        ScriptedPrompt prompt;
        QStringList texts;
        QPoint shadowOffset;
        int namePixels = 0;
        // Values are copied out of the box while it is shown and compared afterwards in the test's
        // own body, where a failed comparison ends the test and not just the lambda.
        showAbout(prompt, [&](TFormAbout *about) {
            texts << about->windowTitle() << about->lbVersionCaption->text() << about->VersionInfo->text()
                  << about->lbName->text() << about->lbNameShadow->text() << about->lbSiteCaption->text()
                  << about->lbSiteLink->text() << about->lbSiteLink->toolTip() << about->lbMailCaption->text()
                  << about->lbMailLink->text() << about->lbMailLink->toolTip() << about->btClose->text();
            shadowOffset = about->lbNameShadow->pos() - about->lbName->pos();
            namePixels = about->lbName->font().pixelSize();
            QCOMPARE(about->imgPicture->size(), QSize(200, 154));
            // The name lies over the bottom of the picture.
            QVERIFY(about->imgPicture->rect().contains(about->lbName->geometry()));
            // 154 / 2 is 77, so the bottom edge of the name has to lie at 78 or lower down, in the
            // lower half of the picture.
            QVERIFY(about->lbName->geometry().bottom() > 154 / 2);
        });
        QCOMPARE(texts, (QStringList{"О программе", "версия :", "1.2.2.132", "Тарвин", "Тарвин",
                                     "www site :", TFormAbout::webSite(), "Сайт производителя",
                                     "e-mail :", TFormAbout::supportEmail(), "Написать письмо", "Закрыть"}));
        // The shadow sits two pixels to the right of the name and one pixel above it: a name at
        // (10, 100) would have its shadow at (12, 99).
        QCOMPARE(shadowOffset, QPoint(2, -1));
        QCOMPARE(namePixels, 17);
        // Showing the box must not open a link by itself.
        QVERIFY(opened.isEmpty());
    }

    void linksOpenTheirAddress_data()
    {
        // Two links times two ways of activating them give four rows. The link column holds the
        // label's object name, which findChild() uses to look it up.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QUrl>("url");
        const QUrl mail(QStringLiteral("mailto:tarvin@kelmar.example"));
        const QUrl site(QStringLiteral("https://kelmar.example/tarvin/"));
        QTest::newRow("e-mail, clicked") << "lbMailLink" << false << mail;
        QTest::newRow("e-mail, Enter") << "lbMailLink" << true << mail;
        QTest::newRow("web site, clicked") << "lbSiteLink" << false << site;
        QTest::newRow("web site, Enter") << "lbSiteLink" << true << site;
    }
    void linksOpenTheirAddress()
    {
        QFETCH(QString, link);
        QFETCH(bool, byKeyboard);
        QFETCH(QUrl, url);
        ScriptedPrompt prompt;
        showAbout(prompt, [&](TFormAbout *about) {
            auto *label = about->findChild<LinkLabel *>(link);
            QVERIFY(label);
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            if (byKeyboard) {
                label->setFocus();
                QTest::keyClick(label, Qt::Key_Return);
            } else {
                QTest::mouseClick(label, Qt::LeftButton);
            }
        });
        // Comparing the whole list also catches a link that opens twice for one click or key
        // press.
        QCOMPARE(opened, QList<QUrl>{url});
        QCOMPARE(prompt.shown.size(), 1); // the dialog only: no message
    }

    void linkThatCannotOpenIsSaid()
    {
        ScriptedPrompt prompt;
        openerSucceeds = false;
        showAbout(prompt, [](TFormAbout *about) { QTest::mouseClick(about->lbSiteLink, Qt::LeftButton); });
        // The first entry is the about box, the second the message about the failed link, which
        // must name the address so that the user can still use it.
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[1].text, (QStringLiteral("Не удалось открыть https://kelmar.example/tarvin/: в "
                                                       "системе не задана программа, которая его открывает.")));
    }

    void escapeAndCloseEndTheBox_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("Закрыть") << false;
    }
    void escapeAndCloseEndTheBox()
    {
        QFETCH(bool, escape);
        // This test takes the window directly and not through the menu, so it has to call
        // FormShow() itself before showing it.
        TFormAbout *about = w->about;
        about->FormShow();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        if (escape)
            QTest::keyClick(about, Qt::Key_Escape);
        else
            QTest::mouseClick(about->btClose, Qt::LeftButton);
        // No events are processed between the key or click and this check, so the box must be
        // hidden by the time the input call returns.
        QVERIFY(!about->isVisible());
        QCOMPARE(about->result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN supplies main(). The .moc include has to follow because a Q_OBJECT class is defined
// in this source file.
QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
