/*
 * Shows the logo either as a stored picture or as live labels, with m_kept deciding which: a null
 * pixmap means labels. The constructor looks the picture up by pictureKey and builds the labels
 * when there is none. In that case the first showing grabs the panel and stores it for a later
 * run. A change of look or of size drops the picture for good, and the panel goes on with labels.
 */
#include "logo_panel.h"

#include "controls/icon_cache.h"
#include "logo_picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const char PictureName[] = "logo-panel";

QString logoText() { return QStringLiteral("Тарвин — учёт запчастей и продажи"); }

// The font configuration and the folders of installed fonts, as far as a change of them shows in
// a folder's or file's date.
QByteArray fontStamp()
{
    const QString home = QDir::homePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QStringList paths = {
        QStringLiteral("/etc/fonts"), QStringLiteral("/etc/fonts/fonts.conf"), QStringLiteral("/etc/fonts/local.conf"),
        QStringLiteral("/etc/fonts/conf.d"), QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
        QStringLiteral("/var/cache/fontconfig"), config + QStringLiteral("/fontconfig"),
        config + QStringLiteral("/fontconfig/fonts.conf"), config + QStringLiteral("/fontconfig/conf.d"),
        cache + QStringLiteral("/fontconfig"), data + QStringLiteral("/fonts"), home + QStringLiteral("/.fonts"),
        home + QStringLiteral("/.fonts.conf"), qEnvironmentVariable("FONTCONFIG_FILE"),
        qEnvironmentVariable("FONTCONFIG_PATH")};
    QByteArray stamp;
    // Each path goes in beside its stamp, so pointing FONTCONFIG_FILE or FONTCONFIG_PATH elsewhere
    // changes the key too.
    for (const QString &path : paths)
        stamp += path.toUtf8() + '=' + IconCache::fileStamp(path) + '|';
    return stamp;
}

} // namespace

LogoPanel::LogoPanel(QWidget *parent) : QFrame(parent), m_labels([this] { buildLabels(); })
{
    setObjectName(QStringLiteral("PanelLogo"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    // Taken after the frame is set up. The frame's style and width are not in the key themselves;
    // as constants of the program, they are covered by the stamp of its file.
    const QByteArray key = pictureKey();
    QImage kept = key.isEmpty() ? QImage() : IconCache::loadKeyed(QLatin1String(PictureName), key);
    if (kept.isNull()) {
        m_labels.ensure();
        // An empty key means the look cannot be kept, so nothing is stored later either.
        m_keepWhenShown = !key.isEmpty();
        return;
    }
    m_kept = QPixmap::fromImage(std::move(kept));
    // The picture is stored in device pixels. With a ratio of 2, one 400 pixels wide takes 200
    // logical pixels.
    m_kept.setDevicePixelRatio(devicePixelRatioF());
}

void LogoPanel::buildLabels()
{
    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(logoPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(logoText(), this);
    text->setObjectName(QStringLiteral("LogoText"));
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    // A 10-point font becomes 13 points.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    text->setFont(f);
    layout->addWidget(picture);
    layout->addWidget(text);
    // Made on a panel already shown, they would wait hidden.
    if (isVisible()) {
        picture->show();
        text->show();
    }
}

QByteArray LogoPanel::pictureKey() const
{
    const QPalette p = palette();
    // Drawn in one colour group, the picture cannot follow the window's activation where the
    // groups differ: such a palette is always drawn.
    if (!p.isEqual(QPalette::Active, QPalette::Inactive) || !isEnabled())
        return {};
    QByteArray key = QByteArrayLiteral("logo panel 1|") + logoText().toUtf8() + '|' + font().toString().toUtf8() + '|';
    key += IconCache::styleStamp(style(), p, QPalette::Active);
    key += '|' + QByteArray::number(devicePixelRatioF()) + ':' + QByteArray::number(logicalDpiX()) + ':' +
           QByteArray::number(logicalDpiY()) + ':' + QByteArray::number(int(layoutDirection()));
    // The gear and the drawing come with the program.
    key += '|' + IconCache::fileStamp(QCoreApplication::applicationFilePath());
    key += '|' + fontStamp();
    return key;
}

// With a kept picture there is no layout to ask, so the size comes from the picture, and the
// window is arranged as it would be with labels.
QSize LogoPanel::sizeHint() const
{
    return m_kept.isNull() ? QFrame::sizeHint() : m_kept.deviceIndependentSize().toSize();
}

QSize LogoPanel::minimumSizeHint() const
{
    return m_kept.isNull() ? QFrame::minimumSizeHint() : m_kept.deviceIndependentSize().toSize();
}

// m_kept is cleared first, because the size hints and paintEvent go by it: updateGeometry() then
// makes the parent ask for the labels' size. Calling it again does nothing.
void LogoPanel::dropKeptPicture()
{
    if (m_kept.isNull())
        return;
    m_kept = QPixmap();
    m_labels.ensure();
    updateGeometry();
    update();
}

bool LogoPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::EnabledChange:
    case QEvent::ScreenChangeInternal:
        dropKeptPicture();
        // Cancels a pending store as well, even where no picture was in use.
        m_keepWhenShown = false;
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void LogoPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (!m_keepWhenShown)
        return;
    // Cleared before the grab, so the panel is stored at most once, however often it is shown.
    m_keepWhenShown = false;
    // Laid out and polished now, as the first paint will draw it.
    const QByteArray key = pictureKey();
    // The grab paints through paintEvent, which draws the live panel because m_kept is null here.
    if (!key.isEmpty())
        IconCache::storeKeyed(QLatin1String(PictureName), key, grab().toImage());
}

void LogoPanel::paintEvent(QPaintEvent *event)
{
    if (m_kept.isNull())
        return QFrame::paintEvent(event);
    // Compared in whole logical pixels, as the size hints report them: 300 × 200 device pixels at
    // a ratio of 1.5 count as 200 × 133.
    if (size() != m_kept.deviceIndependentSize().toSize()) {
        // Given another size than its own: the labels lay themselves out in it.
        dropKeptPicture();
        return QFrame::paintEvent(event);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_kept);
}
