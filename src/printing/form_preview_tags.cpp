/*
 * Lays price tags out in a grid on an A4 portrait page, previews them on a white panel, and prints
 * them or saves them as PDF. LoadTags turns the rows of a source into a list of entries, and one
 * hidden label window then serves as the template that is filled and drawn once per entry. The
 * paint goes through drawPage to DrawTags, paper and PDF through printTags; both scale the
 * template, derive the grid from its scaled size and restore it afterwards, since they share it.
 * The paint also remembers the percentage it drew, and printing takes that one, so paper matches
 * the preview.
 */
#include "form_preview_tags.h"

#include "controls/data_module.h"
#include "controls/window_placement.h"
#include "core/app_locale.h"
#include "core/command_guard.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "list_export.h"
#include "preview_panel.h"
#include "printer_page.h"
#include "tag_template.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A QPointer turns null by itself when the window is destroyed, so instance() then returns null,
// not a dangling pointer.
QPointer<TFormPreView> g_instance;

constexpr int kPageWidth = TPreViewPanel::PortraitWidth;   // 604 units across 210 mm
constexpr int kPageHeight = TPreViewPanel::PortraitHeight; // 855 units down 297 mm

// Trunc of a positive quotient, safe against 75 coming out as 74.99999.
int truncated(double value)
{
    return int(std::floor(value + 1e-9));
}

} // namespace

PercentSpinBox::PercentSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(Settings::PreviewPercentMin, Settings::PreviewPercentMax);
    setValue(Settings::PreviewPercentDefault);
    lineEdit()->setMaxLength(3);
}

// Lets text of up to three characters stand even where QSpinBox would refuse it, such as a number
// out of range. Such text is not yet the box's value, which is why the scale is read from text()
// through percentFromText and bounded there.
QValidator::State PercentSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state == QValidator::Acceptable)
        return state;
    return input.size() <= 3 ? QValidator::Intermediate : QValidator::Invalid;
}

TagPagePanel::TagPagePanel(TFormPreView *form, QWidget *parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("TagPagePanel"));
    setFixedSize(kPageWidth, kPageHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Every repaint draws the whole page again through the form, so a changed scale needs no more than
// an update(). Exceptions stop here because Qt does not support them passing through an event
// handler.
void TagPagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    try {
        m_form->drawPage(&painter);
    } catch (...) {
        // A paint cannot report; printing reports the same failure.
    }
}

TFormPreView::TFormPreView(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormPreView"));
    g_instance = this;
    setWindowTitle(QStringLiteral("Печать ценников - предварительный просмотр"));
    resize(683, 527);
}

// Builds the template, tool bar and page panel. The printer is dealt with last, because fitToPage
// switches the print and set-up actions, which must exist by then.
void TFormPreView::buildInsides()
{
    SLabel = new TSLabel(this);
    // With the Window flag the label stays owned by this form but is not laid out or shown inside
    // it; it only lends its frame for drawing.
    SLabel->setWindowFlag(Qt::Window);
    SLabel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setAutoFillBackground(true);
    QPalette pal = toolBar->palette();
    pal.setColor(QPalette::Window, QColor(0xa6, 0xca, 0xf0)); // sky blue
    pal.setColor(QPalette::Button, QColor(0xa6, 0xca, 0xf0));
    toolBar->setPalette(pal);
    toolBar->setIconSize(QSize(22, 22));

    TDataModule1 *dm = TDataModule1::instance();
    auto icon = [dm](int index) { return dm ? dm->IL_List.icon(index) : QIcon(); };
    auto addAction = [&](const QString &name, int image, const QString &text) {
        QAction *a = toolBar->addAction(icon(image), text);
        a->setObjectName(name);
        a->setToolTip(text);
        return a;
    };
    preScreen = addAction(QStringLiteral("preScreen"), 9, QStringLiteral("Вывод на экран"));
    setPrinter = addAction(QStringLiteral("setPrinter"), 10, QStringLiteral("Установки принтера"));
    doPrint = addAction(QStringLiteral("doPrint"), 7, QStringLiteral("Печатать"));
    savePdf = addAction(QStringLiteral("savePdf"), 17, QStringLiteral("Сохранить в PDF"));
    toolBar->addSeparator();
    lbScale = new QLabel(QStringLiteral("Масштаб (%)"), toolBar);
    lbScale->setObjectName(QStringLiteral("lbScale"));
    lbScale->setContentsMargins(6, 0, 4, 0);
    toolBar->addWidget(lbScale);
    spPercent = new PercentSpinBox(toolBar);
    spPercent->setObjectName(QStringLiteral("spPercent"));
    spPercent->setToolTip(QStringLiteral("Увеличение/ уменьшение размера ценника"));
    toolBar->addWidget(spPercent);
    layout->addWidget(toolBar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("TagScroll"));
    scroll->setWidgetResizable(false);
    auto *host = new QWidget;
    // Leaves a margin of 20 units left, right and below and 40 above the page: 644 by 915 in all.
    // The host keeps this size in a smaller window, and the scroll area scrolls over it.
    host->setFixedSize(20 + kPageWidth + 20, 40 + kPageHeight + 20);
    tagPanel = new TagPagePanel(this, host);
    tagPanel->move(20, 40);
    scroll->setWidget(host);
    layout->addWidget(scroll, 1);

    connect(preScreen, &QAction::triggered, this, [this] { runGuarded([this] { preScreenExecute(); }); });
    connect(setPrinter, &QAction::triggered, this, [this] { runGuarded([this] { setPrinterExecute(); }); });
    connect(doPrint, &QAction::triggered, this, [this] { runGuarded([this] { doPrintExecute(); }); });
    connect(savePdf, &QAction::triggered, this, [this] { runGuarded([this] { savePdfExecute(); }); });

    // A printer already open is asked now; otherwise the first showing or printing asks it.
    if (dm && dm->printerOpened()) {
        FitToPrinter();
    } else {
        doPrint->setEnabled(false);
        setPrinter->setEnabled(false);
    }
}

TFormPreView::~TFormPreView() = default;

// The parts must exist before the base call, since showEvent already uses the percent box.
void TFormPreView::setVisible(bool visible)
{
    if (visible)
        m_insides.ensure();
    QWidget::setVisible(visible);
}

TFormPreView *TFormPreView::instance()
{
    return g_instance.data();
}

void TFormPreView::FitToPrinter()
{
    TDataModule1 *dm = TDataModule1::instance();
    fitToPage(dm ? askPrinterPage(dm->printer()) : std::nullopt);
}

// Takes the factors from panel units to printer dots: a page 4832 dots wide gives ScaleX = 4832 /
// 604 = 8. Without a page the factors fall back to 1, and printing and printer set-up are
// disabled.
void TFormPreView::fitToPage(const std::optional<PrinterPage> &page)
{
    m_fitted = true;
    m_printerAnswered = page.has_value();
    if (page) {
        ScaleX = double(page->width) / kPageWidth;
        ScaleY = double(page->height) / kPageHeight;
        PageHeight = page->height;
    } else {
        ScaleX = 1.0;
        ScaleY = 1.0;
    }
    doPrint->setEnabled(m_printerAnswered);
    setPrinter->setEnabled(m_printerAnswered);
}

void TFormPreView::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as a restore after minimising; the
    // window then stays where the user put it.
    if (!event->spontaneous())
        centreOverOwner(this);
    ensureFitted();
    QWidget::showEvent(event);
    const int stored = ReadSettingInteger(SessionState.Settings, Settings::Key, Settings::PreviewPercent, true);
    // Keeps the raw stored number, not the bounded one, so that drawPage sees a difference and
    // writes the corrected percentage back. A stored 0 counts as no choice yet and gives the
    // default.
    m_storedPercent = stored;
    spPercent->setValue(stored == 0 ? Settings::PreviewPercentDefault : percentFromText(QString::number(stored)));
}

void TFormPreView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormPreView::LoadTags(TagRowSource &source)
{
    // Opened before the old tags are cleared: if the query fails, the exception leaves the
    // previous list intact.
    source.open();
    ClearTags();
    const QLocale locale = appLocale();
    while (!source.eof()) {
        try {
            TagEntry entry;
            entry.properties.producer = source.asString(QStringLiteral("Producer"));
            entry.properties.country = source.asString(QStringLiteral("Country"));
            entry.properties.price = locale.toCurrencyString(source.asCurrency(QStringLiteral("price")));
            entry.properties.N1 = source.asString(QStringLiteral("N1"));
            entry.properties.category = source.asString(QStringLiteral("Category"));
            entry.properties.N3 = source.asString(QStringLiteral("N3"));
            entry.text = source.asString(QStringLiteral("Named"));
            // Reached only when every column was read, so a failing row never leaves a half-filled
            // tag.
            m_tags.append(entry);
        } catch (const std::exception &) {
            // A row that cannot be read gives no tag; the others are shown.
        }
        // Outside the try, so the loop also moves past a row that failed; inside it, such a row
        // would be read again without end.
        source.next();
    }
}

// Bounds a number to the allowed range; empty text, letters or a number too large for int give the
// minimum.
int TFormPreView::percentFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return Settings::PreviewPercentMin;
    return qBound(Settings::PreviewPercentMin, value, Settings::PreviewPercentMax);
}

void TFormPreView::applyScale(int percent)
{
    const double f = percent / 100.0;
    // Scaling starts from the original layout each time. Without this, 80 % applied twice would
    // leave the tag at 64 %.
    SLabel->RestoreLayout();
    ScaleControls(SLabel->TagFrame, f, f);
}

// Needs the template already scaled. Tag size plus 30 units is cut to whole millimetres, then
// divided into the page: a frame 186 wide takes 216 / 2.88 = 75 mm, and 210 / 75 gives 2 columns.
// A frame too large for the page gives 0 columns or rows, hence m_perPage 0, which the callers
// have to handle.
void TFormPreView::computeLayout()
{
    const int w = SLabel->TagFrame->width();
    const int h = SLabel->TagFrame->height();
    // 2.88 logical units to the millimetre: 604 units across 210 mm.
    m_columns = truncated(210.0 / truncated((w + 30) / 2.88));
    m_rows = truncated(297.0 / truncated((h + 30) / 2.88));
    m_perPage = m_columns * m_rows;
}

// Fills row by row with gaps of 10 units, starting at (20, 40). With 2 columns and a frame of 186
// by 100, index 3 is column 1, row 1: (216, 150). Zero columns count as 2 here, which avoids a
// division by zero.
QPoint TFormPreView::TagPosition(int I) const
{
    const int c = m_columns == 0 ? 2 : m_columns;
    const int w = SLabel->TagFrame->width();
    const int h = SLabel->TagFrame->height();
    return {(I % c) * (w + 10) + 20, (I / c) * (h + 10) + 40};
}

void TFormPreView::fillTemplate(int index)
{
    const TagEntry &tag = m_tags.at(index);
    SLabel->lNamed->setText(tag.text);
    SLabel->lProducer->setText(tag.properties.producer);
    SLabel->lCountry->setText(tag.properties.country);
    SLabel->lPrice->setText(tag.properties.price);
    SLabel->lN1->setText(tag.properties.N1);
    SLabel->lProducerN->setText(tag.properties.N3);
}

void TFormPreView::drawPage(QPainter *painter)
{
    const int percent = percentFromText(spPercent->text());
    // The scale shown is the one offered next time, also after a restart.
    if (percent != m_storedPercent) {
        WriteSettingInteger(SessionState.Settings, Settings::Key, Settings::PreviewPercent, true, percent);
        m_storedPercent = percent;
    }
    m_drawnPercent = percent;
    // Set up before scaling, so the template gets its layout back even when drawing throws.
    const auto restore = qScopeGuard([this] { SLabel->RestoreLayout(); });
    applyScale(percent);
    DrawTags(painter);
}

void TFormPreView::DrawTags(QPainter *painter)
{
    if (m_tags.isEmpty())
        return;
    SLabel->lFirm->setText(SessionState.OwnerCaption);
    computeLayout();
    painter->fillRect(QRect(0, 0, tagPanel->width(), tagPanel->height()), Qt::white);
    const QSize frame = SLabel->TagFrame->size();
    for (int i = 0; i < m_tags.size(); ++i) {
        fillTemplate(i);
        // The running index is used, so later pages continue downwards below the dashed line;
        // printTags starts each page at the top again.
        const QPoint at = TagPosition(i);
        SLabel->renderFrame(painter, at);
        if (m_recorder)
            m_recorder->append({i, at, frame, 0, SLabel->texts()});
        if (m_perPage > 0 && (i + 1) % m_perPage == 0) {
            // Under the page's last row, above where the next page's first row starts.
            const int y = at.y() + frame.height() + 5;
            painter->save();
            painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter->drawLine(10, y, tagPanel->width() - 10, y);
            painter->restore();
            if (m_pageLines)
                m_pageLines->append(y);
        }
    }
}

void TFormPreView::preScreenExecute()
{
    spPercent->setValue(percentFromText(spPercent->text()));
    tagPanel->update();
}

void TFormPreView::setPrinterExecute()
{
    if (TDataModule1 *dm = TDataModule1::instance())
        dm->PrinterSetupExecute();
    // A new paper or orientation changes the printed positions.
    FitToPrinter();
}

// Draws on a real printer or a PDF one; the caller supplies the scales for that device's page. An
// empty list returns before a job is started. Throws when the device refuses the job, a new page
// or the end of the job.
void TFormPreView::printTags(QPrinter *printer, double scaleX, double scaleY)
{
    if (m_tags.isEmpty())
        return;
    // Uses the scale last painted, not text typed since; only if nothing has been painted yet is
    // the box read.
    const int percent = m_drawnPercent > 0 ? m_drawnPercent : percentFromText(spPercent->text());
    const auto restore = qScopeGuard([this] { SLabel->RestoreLayout(); });
    applyScale(percent);
    computeLayout();
    // At least 1, so a tag too large for the grid gets a page of its own and the modulo below
    // never divides by zero.
    const int perPage = qMax(1, m_perPage);

    printer->setDocName(QStringLiteral("Ценники"));
    QPainter painter;
    if (!painter.begin(printer))
        throw TarvinError(QStringLiteral("Принтер не принял задание на печать. Проверьте, что принтер "
                                         "включён и выбран в окне «Установки принтера»."));
    SLabel->lFirm->setText(SessionState.OwnerCaption);
    const QSize frame = SLabel->TagFrame->size();
    for (int i = 0; i < m_tags.size(); ++i) {
        // Place on the current page: with 8 per page, tag 8 has rank 0 and starts page 2, and tag
        // 9 has rank 1. The first tag needs no newPage(), as begin() already opened a page.
        const int rank = i % perPage;
        if (i > 0 && rank == 0 && !printer->newPage()) {
            printer->abort();
            painter.end();
            throw TarvinError(QStringLiteral("Принтер не смог начать новую страницу; печать ценников прервана."));
        }
        fillTemplate(i);
        const QPoint at = TagPosition(rank);
        painter.save();
        // Scales position and tag together from the page origin. The save and restore around it
        // keep the factors from multiplying from tag to tag.
        painter.scale(scaleX, scaleY);
        SLabel->renderFrame(&painter, at);
        painter.restore();
        if (m_recorder)
            m_recorder->append({i, at, frame, i / perPage + 1, SLabel->texts()});
    }
    if (!painter.end())
        throw TarvinError(QStringLiteral("Печать ценников не завершена: принтер прервал задание."));
}

void TFormPreView::doPrintExecute()
{
    TDataModule1 *dm = TDataModule1::instance();
    // Must come before the test, as fitting is what sets m_printerAnswered and the scales.
    ensureFitted();
    if (!dm || !m_printerAnswered)
        return;
    printTags(dm->printer(), ScaleX, ScaleY);
}

void TFormPreView::savePdfExecute()
{
    const QString fileName = UserPrompt::saveFileName(QStringLiteral("Сохранить в PDF"), initialSaveFolder(),
                                                      QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (fileName.isEmpty())
        return;
    TDataModule1 *dm = TDataModule1::instance();
    std::unique_ptr<QPrinter> pdf = makePdfPrinter(fileName, dm ? dm->printer() : nullptr, QPageLayout::Portrait);
    const PrinterPage page = pageOf(pdf.get());
    // The scales come from the PDF's own page, not from ScaleX and ScaleY, so saving also works
    // when no printer answered.
    printTags(pdf.get(), double(page.width) / kPageWidth, double(page.height) / kPageHeight);
    // Reached only if printTags did not throw, so a failed save leaves the remembered folder
    // unchanged.
    rememberSaveFolder(fileName);
}
