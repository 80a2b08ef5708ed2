/*
 * Draws one document on two canvases, the panel's own surface and a printer's, from the same
 * logical coordinates: one logical unit is one pixel of the panel, and ScaleX and ScaleY turn it
 * into printer pixels. Fitting to a page sets the panel's size, the scales and the shared
 * PageHeight, so it has to come before a job. A repaint calls OnFillEvent with the panel as
 * sender; a print job calls it with null, or runs a draw function it is given, between begin and
 * end. Saving to PDF takes the same print path with the target, scales and PageHeight swapped for
 * the time of the job.
 */
#include "preview_panel.h"

#include "controls/data_module.h"
#include "core/tarvin_error.h"
#include "printer_page.h"
#include "printing_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <cmath>

// In printer pixels and shared by the whole program: a fit to a page that answered overwrites it,
// and SaveToPdf replaces it while its job runs.
int PageHeight = DefaultPageHeight;

// Without an open printer the portrait size is provisional: m_fitted is not set here, so a later
// fit can still change size and scales.
TPreViewPanel::TPreViewPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPanel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    const QFont pageFont = printingFont(QStringLiteral("Times New Roman Cyr"));
    setFont(pageFont);
    m_previewFont = pageFont;
    // The printer canvas never gets a font of its own; it starts with the page font.
    m_printerFont = pageFont;
    // A printer already open is asked now; otherwise the first showing or print job asks it.
    TDataModule1 *dm = TDataModule1::instance();
    if (dm && dm->printerOpened())
        FitToPrinter();
    else
        setFixedSize(PortraitWidth, PortraitHeight);
}

TPreViewPanel::~TPreViewPanel()
{
    // EndPrintJob can throw, which a destructor must not, so a job still running is aborted
    // instead of finished.
    abandonPrintJob();
}

void TPreViewPanel::FitToPrinter()
{
    TDataModule1 *dm = TDataModule1::instance();
    FitToPage(dm ? askPrinterPage(dm->printer()) : std::nullopt);
}

// The size has to be set before the scales, which divide by it: a page six times as wide as the
// panel gives ScaleX = 6.
void TPreViewPanel::FitToPage(const std::optional<PrinterPage> &page)
{
    m_fitted = true;
    m_printerAnswered = page.has_value();
    m_pageResolution = page ? page->resolution : 0;
    m_pdfPointSize = 0; // its page follows the orientation
    if (!page) {
        // No printer to ask: the orientation the shared printer is set to, portrait unless a list
        // asked for landscape (which opened it).
        TDataModule1 *dm = TDataModule1::instance();
        if (dm && dm->printerOpened() && dm->printer()->pageLayout().orientation() == QPageLayout::Landscape)
            setFixedSize(PortraitHeight, PortraitWidth);
        else
            setFixedSize(PortraitWidth, PortraitHeight);
        // One printer pixel per logical unit; PageHeight keeps the value it had.
        ScaleX = 1.0;
        ScaleY = 1.0;
    } else {
        if (page->landscape)
            setFixedSize(PortraitHeight, PortraitWidth);
        else
            setFixedSize(PortraitWidth, PortraitHeight);
        ScaleX = double(page->width) / width();
        ScaleY = double(page->height) / height();
        PageHeight = page->height;
    }
    update();
    emit fitted();
}

namespace {

// Texts are measured at a printer's resolution, where the type keeps its proportions.
constexpr double MeasureDpi = 1200.0;

// Only the resolution of this one-pixel image matters, nothing is painted on it. Qt wants dots per
// metre: 1200 / 0.0254 rounds to 47244.
const QPaintDevice *measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(MeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasureDpi / 0.0254));
        return image;
    }();
    return &device;
}

} // namespace

// Logical units per typographic point, from the first source that can tell: the job's printer, the
// page that answered, or the page a PDF would have. At 600 dpi and ScaleX 6 a point is 600 / 72 /
// 6 = 1.39 units.
double TPreViewPanel::printedPointSize() const
{
    if (m_jobPrinter && ScaleX > 0)
        return m_jobPrinter->resolution() / 72.0 / ScaleX;
    if (m_printerAnswered)
        return (m_pageResolution > 0 ? m_pageResolution : DefaultResolution) / 72.0 / ScaleX;
    // Kept until the next fit, as making a writer for each measured text would be costly. A page
    // without width stores 1.0, which avoids a division by zero and is not asked for again.
    if (m_pdfPointSize <= 0) {
        TDataModule1 *dm = TDataModule1::instance();
        const auto orientation = width() > height() ? QPageLayout::Landscape : QPageLayout::Portrait;
        // No file is written: the writer is only asked for its page.
        const std::unique_ptr<QPrinter> pdf =
            makePdfPrinter(QStringLiteral("page.pdf"), dm ? dm->printer() : nullptr, orientation);
        const PrinterPage page = pageOf(pdf.get());
        m_pdfPointSize = page.width > 0 ? page.resolution / 72.0 / (double(page.width) / width()) : 1.0;
    }
    return m_pdfPointSize;
}

// How much larger type must be drawn on the panel to match paper: with 1.39 units per printed
// point and a 96 dpi screen (1.33 pixels per point) it is 1.04, so 10 pt is previewed at about
// 10.4 pt.
double TPreViewPanel::printTypeScale() const
{
    return printedPointSize() / (logicalDpiY() / 72.0);
}

void TPreViewPanel::drawText(QPainter *painter, const QFont &font, int x, int y, const QString &text) const
{
    painter->setFont(font);
    // The position is the top left of the text, as on the canvas; Qt draws from the baseline.
    painter->drawText(QPoint(x, y + painter->fontMetrics().ascent()), text);
}

// A font given here stays the canvas's font for the texts that follow.
int TPreViewPanel::TextOutAt(int X, int Y, bool ToPrinter, const QFont *Font, const QString &Text)
{
    if (ToPrinter) {
        PrintTextOut(X, Y, Font, Text);
    } else {
        if (Font)
            m_previewFont = *Font;
        if (m_recorder)
            m_recorder->append({X, Y, Text, false, 0, m_previewFont, QPoint(X, Y)});
        // Rows of later pages lie below the panel's edge: placed and measured, not painted.
        if (m_previewPainter && Y < height())
            drawText(m_previewPainter, m_previewFont, X, Y, Text);
    }
    // Printer texts are measured on the panel too, so the result is in logical units for both
    // canvases.
    return previewTextWidth(Text, ToPrinter ? m_printerFont : m_previewFont);
}

void TPreViewPanel::PrintTextOut(int X, int Y, const QFont *Font, const QString &Text)
{
    if (Font)
        m_printerFont = *Font;
    // Only the position is scaled, cut to whole pixels: X = 25 at ScaleX 6.3 gives 157. The font
    // keeps its point size, which the printer's own resolution turns into pixels.
    const QPoint device(int(std::trunc(X * ScaleX)), int(std::trunc(Y * ScaleY)));
    if (m_recorder)
        m_recorder->append({X, Y, Text, true, m_page, m_printerFont, device});
    if (m_printPainter)
        drawText(m_printPainter.get(), m_printerFont, device.x(), device.y(), Text);
}

QFont TPreViewPanel::CanvasFont(bool ToPrinter) const
{
    return ToPrinter ? m_printerFont : m_previewFont;
}

void TPreViewPanel::SetCanvasFont(const QFont &Font, bool ToPrinter)
{
    if (ToPrinter)
        m_printerFont = Font;
    else
        m_previewFont = Font;
}

// The unit depends on the canvas: printer pixels when a printer is found, otherwise panel pixels
// in the preview font.
int TPreViewPanel::TextWidthOn(const QString &Text, bool ToPrinter) const
{
    if (ToPrinter) {
        QPrinter *printer = m_jobPrinter ? m_jobPrinter : printTarget();
        if (printer)
            return QFontMetrics(m_printerFont, printer).horizontalAdvance(Text);
    }
    return previewTextWidth(Text, m_previewFont);
}

int TPreViewPanel::previewTextWidth(const QString &Text, const QFont &font) const
{
    return QFontMetrics(font, this).horizontalAdvance(Text);
}

// From dots at 1200 dpi to points to logical units: an advance of 2400 dots is 144 points, or 200
// units at 1.39 units per point.
double TPreViewPanel::printedTextWidth(const QString &Text, const QFont &font) const
{
    const double points = QFontMetricsF(font, measureDevice()).horizontalAdvance(Text) * 72.0 / MeasureDpi;
    return points * printedPointSize();
}

QString TPreViewPanel::printedElidedText(const QString &Text, const QFont &font, double width) const
{
    const QFontMetricsF metrics(font, measureDevice());
    // The reverse of printedTextWidth: 200 units become 2400 dots again, so a text measured there
    // is cut by the same measure.
    const double room = width / printedPointSize() * MeasureDpi / 72.0;
    if (metrics.horizontalAdvance(Text) <= room)
        return Text;
    return metrics.elidedText(Text, Qt::ElideRight, room);
}

QPrinter *TPreViewPanel::printTarget() const
{
    if (m_targetPrinter)
        return m_targetPrinter;
    TDataModule1 *dm = TDataModule1::instance();
    return dm ? dm->printer() : nullptr;
}

// The panel does not own the printer, which must outlive its use as target; null goes back to the
// shared one.
void TPreViewPanel::setPrintTarget(QPrinter *printer)
{
    m_targetPrinter = printer;
}

void TPreViewPanel::BeginPrintJob(const QString &documentName)
{
    // A job still open is finished, not dropped, and an error in finishing it stops the new one.
    if (printing())
        EndPrintJob();
    ensureFitted();
    QPrinter *printer = printTarget();
    if (!printer)
        throw TarvinError(QStringLiteral("Принтер не доступен: печать невозможна."));
    printer->setDocName(documentName.isEmpty() ? QStringLiteral("Тарвин") : documentName);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer))
        throw TarvinError(QStringLiteral("Принтер не принял задание на печать. Проверьте, что принтер "
                                         "включён и выбран в окне «Выбор принтера»."));
    // The job's state is set only once the printer has accepted, so a refusal leaves no half-begun
    // job.
    m_printPainter = std::move(painter);
    m_jobPrinter = printer;
    m_page = 1;
}

// False without a painter, so also while LayoutForPrinter has only lent the printer. The page
// number rises only when the printer did start a page.
bool TPreViewPanel::NewPage()
{
    if (!m_printPainter || !m_jobPrinter)
        return false;
    if (!m_jobPrinter->newPage())
        return false;
    ++m_page;
    return true;
}

void TPreViewPanel::EndPrintJob()
{
    if (!m_printPainter)
        return;
    // The result is kept and the state cleared before throwing, so the panel can begin another job
    // after a failure.
    const bool ended = m_printPainter->end();
    m_printPainter.reset();
    m_jobPrinter = nullptr;
    m_page = 0;
    if (!ended)
        throw TarvinError(QStringLiteral("Печать не завершена: принтер прервал задание."));
}

void TPreViewPanel::abandonPrintJob()
{
    if (!m_printPainter)
        return;
    // Abort comes before end, because ending the painter first would complete the job and hand it
    // to the printer.
    m_jobPrinter->abort();
    m_printPainter->end();
    m_printPainter.reset();
    m_jobPrinter = nullptr;
    m_page = 0;
}

void TPreViewPanel::PrintDocument(const QString &documentName)
{
    PrintDocument(documentName, [this] {
        if (OnFillEvent)
            OnFillEvent(nullptr);
    });
}

// Begin stands outside the try since its failure leaves nothing to abandon, and end clears the
// state itself. An error in draw aborts the job and goes on to the caller.
void TPreViewPanel::PrintDocument(const QString &documentName, const std::function<void()> &draw)
{
    BeginPrintJob(documentName);
    try {
        draw();
    } catch (...) {
        abandonPrintJob();
        throw;
    }
    EndPrintJob();
}

TPreViewPanel::LayoutForPrinter::LayoutForPrinter(TPreViewPanel &panel) : m_panel(panel), m_before(panel.m_jobPrinter)
{
    // The job's printer without its painter: measures as in the job, draws nothing.
    if (!panel.printing())
        panel.m_jobPrinter = panel.printTarget();
}

TPreViewPanel::LayoutForPrinter::~LayoutForPrinter()
{
    // A job begun in the meantime keeps its printer.
    if (!m_panel.printing())
        m_panel.m_jobPrinter = m_before;
}

void TPreViewPanel::SaveToPdf(const QString &fileName, const QString &documentName)
{
    // The scales restored after the job are the printer's.
    ensureFitted();
    TDataModule1 *dm = TDataModule1::instance();
    const auto orientation = width() > height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Declared before the guard below and so destroyed after it: the guard may still have to abort
    // a job on this printer.
    std::unique_ptr<QPrinter> pdf = makePdfPrinter(fileName, dm ? dm->printer() : nullptr, orientation);
    pdf->setDocName(documentName.isEmpty() ? QStringLiteral("Тарвин") : documentName);

    // The file's page and scales hold for this job only, also when it ends by an error.
    const auto restore = qScopeGuard([this, sx = ScaleX, sy = ScaleY, ph = PageHeight, target = m_targetPrinter] {
        if (printing())
            abandonPrintJob();
        ScaleX = sx;
        ScaleY = sy;
        PageHeight = ph;
        m_targetPrinter = target;
    });
    const PrinterPage page = pageOf(pdf.get());
    ScaleX = double(page.width) / width();
    ScaleY = double(page.height) / height();
    PageHeight = page.height;
    setPrintTarget(pdf.get());
    // The handler gets the panel as sender; a job it begins on this panel goes to the file through
    // the target set above.
    if (OnPrintEvent)
        OnPrintEvent(this);
    else
        PrintDocument(documentName);
}

void TPreViewPanel::showEvent(QShowEvent *event)
{
    // Fitted before it appears, so the page does not change size on screen.
    ensureFitted();
    QWidget::showEvent(event);
}

void TPreViewPanel::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // A white page with black type, whatever the palette of the window around it.
    painter.fillRect(rect(), Qt::white);
    if (!OnFillEvent)
        return;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_previewFont);
    // Valid during the callback only: at other times TextOutAt places and measures without
    // painting. The catch below lets the reset run after an error too, before the local painter is
    // gone.
    m_previewPainter = &painter;
    try {
        OnFillEvent(this);
    } catch (...) {
        // A paint cannot report; the window's commands report the same failure when printing.
    }
    m_previewPainter = nullptr;
}
