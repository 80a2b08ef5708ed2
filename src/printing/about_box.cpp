/*
 * Builds a dialog with a painted picture, the program's name over it, a version line and two
 * links, and runs it modally in the middle of the screen. The constructor sets just a name and a
 * title; the widgets come from buildInsides when the dialog is shown or a part is first used.
 * showModal depends on its order: FormShow fills in the version, then the dialog takes its size
 * from the finished text, then it is centred by that size. The two links end in ShellOpen, one
 * with a web address and one with a mailto address.
 */
#include "about_box.h"

#include "controls/link_label.h"
#include "controls/picture_label.h"
#include "core/command_guard.h"
#include "core/gear_outline.h"
#include "core/shell_open.h"
#include "core/user_prompt.h"
#include "core/version_info.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int PictureWidth = 200;
constexpr int PictureHeight = 154;

// Two gears on a dusk-blue ground: the parts the store sells.
QPixmap aboutPicture()
{
    // A new pixmap holds undefined pixels, so the gradient must cover the whole rectangle before
    // the gears are drawn.
    QPixmap pm(PictureWidth, PictureHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, PictureHeight);
    ground.setColorAt(0, QColor(0x20, 0x4a, 0x87));
    ground.setColorAt(1, QColor(0x0b, 0x1a, 0x33));
    p.fillRect(pm.rect(), ground);
    // The outline pen is the fill colour with its brightness divided by 1.5, so one colour
    // argument sets both.
    auto gear = [&p](QPointF centre, double outer, double inner, double hole, int teeth, const QColor &colour) {
        p.setPen(QPen(colour.darker(150), 2));
        p.setBrush(colour);
        p.drawPath(gearOutline(centre, outer, inner, hole, teeth));
    };
    gear(QPointF(78, 62), 48, 38, 14, 12, QColor(0x72, 0x9f, 0xcf));
    gear(QPointF(142, 88), 30, 23, 9, 9, QColor(0xfc, 0xaf, 0x3e));
    return pm;
}

// The label is placed by hand and not by a layout, so it takes its size here from the 17-pixel
// bold text; createPicture needs that width and height to centre it.
QLabel *nameLabel(QWidget *parent, const QColor &colour)
{
    auto *l = new QLabel(QStringLiteral("Тарвин"), parent);
    QFont f = l->font();
    f.setPixelSize(17);
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->adjustSize();
    return l;
}

LinkLabel *link(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *l = new LinkLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    QFont f = l->font();
    f.setPixelSize(9);
    l->setFont(f);
    return l;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TFormAbout::TFormAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
}

// The insides must exist before the base class shows the dialog, because their layout decides its
// size. Hiding a dialog that was not yet built builds nothing here.
void TFormAbout::setVisible(bool visible)
{
    if (visible)
        m_insides.ensure();
    QDialog::setVisible(visible);
}

void TFormAbout::buildInsides()
{
    lbMaker = label(this, "lbMaker", QStringLiteral("Kelmar: программы для магазинов запчастей"));
    lbVersionCaption = label(this, "lbVersionCaption", QStringLiteral("версия :"));
    // Stays empty until FormShow sets the text, so the version is read at each showModal and not
    // once at build time.
    VersionInfo = label(this, "VersionInfo", QString());
    VersionInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbSiteCaption = label(this, "lbSiteCaption", QStringLiteral("www site :"));
    lbSiteLink = link(this, "lbSiteLink", webSite(), QStringLiteral("Сайт производителя"));
    lbMailCaption = label(this, "lbMailCaption", QStringLiteral("e-mail :"));
    lbMailLink = link(this, "lbMailLink", supportEmail(), QStringLiteral("Написать письмо"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    // Enter presses this button while no other button has the focus.
    btClose->setDefault(true);

    auto *facts = new QGridLayout;
    facts->addWidget(lbVersionCaption, 0, 0, Qt::AlignRight);
    facts->addWidget(VersionInfo, 0, 1);
    facts->addWidget(lbSiteCaption, 1, 0, Qt::AlignRight);
    facts->addWidget(lbSiteLink, 1, 1);
    facts->addWidget(lbMailCaption, 2, 0, Qt::AlignRight);
    facts->addWidget(lbMailLink, 2, 1);
    facts->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbMaker, 0, Qt::AlignHCenter);
    layout->addWidget(createPicture(), 0, Qt::AlignHCenter);
    layout->addLayout(facts);
    layout->addLayout(buttons);
    // A fixed border: the size the contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(lbMailLink, &LinkLabel::clicked, this, [this] { runGuarded([this] { lbMailLinkClick(); }); });
    connect(lbSiteLink, &LinkLabel::clicked, this, [this] { runGuarded([this] { lbSiteLinkClick(); }); });
    // The button ends the dialog with the same result as Esc, QDialog::Rejected.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Makes the picture with both name labels as its children, so their positions count from the
// picture's corner and they move with it. buildInsides puts the returned widget into the layout.
QWidget *TFormAbout::createPicture()
{
    imgPicture = new PictureLabel(QSize(PictureWidth, PictureHeight), aboutPicture, this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setFixedSize(PictureWidth, PictureHeight);
    // The name over the bottom of the picture, in the info-tip colour over a black copy of itself
    // two pixels to the right and one up.
    lbNameShadow = nameLabel(imgPicture, Qt::black);
    lbNameShadow->setObjectName(QStringLiteral("lbNameShadow"));
    lbName = nameLabel(imgPicture, palette().color(QPalette::ToolTipBase));
    lbName->setObjectName(QStringLiteral("lbName"));
    // Centred across, with 6 pixels left below. A label 60 wide and 20 high goes to (70, 128), and
    // its shadow to (72, 127).
    const QPoint at((PictureWidth - lbName->width()) / 2, PictureHeight - lbName->height() - 6);
    lbName->move(at);
    lbNameShadow->move(at + QPoint(2, -1));
    // The labels overlap, so the coloured one must stay above the black one.
    lbName->raise();
    return imgPicture;
}

int TFormAbout::showModal()
{
    FormShow();
    // Must follow FormShow, since a longer version text widens the dialog, and must precede the
    // move, which uses the final size.
    adjustSize();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    return UserPrompt::runDialog(this);
}

void TFormAbout::FormShow()
{
    VersionInfo->setText(programFileVersion());
    btClose->setFocus();
}

void TFormAbout::lbMailLinkClick()
{
    // The prefix turns the bare address shown on the link into a URL that opens a new message.
    ShellOpen(QStringLiteral("mailto:") + supportEmail());
}

void TFormAbout::lbSiteLinkClick()
{
    ShellOpen(webSite());
}
