#include "preview_panel.h"

#include "controls/data_module.h"
#include "core/tarvin_error.h"
#include "printer_page.h"
#include "printing_fonts.h"

#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <cmath>

int PageHeight = DefaultPageHeight;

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
    FitToPrinter();
}

TPreViewPanel::~TPreViewPanel()
{
    abandonPrintJob();
}

void TPreViewPanel::FitToPrinter()
{
    TDataModule1 *dm = TDataModule1::instance();
    FitToPage(dm ? askPrinterPage(dm->printer()) : std::nullopt);
}

void TPreViewPanel::FitToPage(const std::optional<PrinterPage> &page)
{
    m_printerAnswered = page.has_value();
    if (!page) {
        setFixedSize(PortraitWidth, PortraitHeight);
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

void TPreViewPanel::drawText(QPainter *painter, const QFont &font, int x, int y, const QString &text) const
{
    painter->setFont(font);
    // The position is the top left of the text, as on the canvas; Qt draws from the baseline.
    painter->drawText(QPoint(x, y + painter->fontMetrics().ascent()), text);
}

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
    return previewTextWidth(Text, ToPrinter ? m_printerFont : m_previewFont);
}

void TPreViewPanel::PrintTextOut(int X, int Y, const QFont *Font, const QString &Text)
{
    if (Font)
        m_printerFont = *Font;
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

QPrinter *TPreViewPanel::printTarget() const
{
    if (m_targetPrinter)
        return m_targetPrinter;
    TDataModule1 *dm = TDataModule1::instance();
    return dm ? dm->printer() : nullptr;
}

void TPreViewPanel::setPrintTarget(QPrinter *printer)
{
    m_targetPrinter = printer;
}

void TPreViewPanel::BeginPrintJob(const QString &documentName)
{
    if (printing())
        EndPrintJob();
    QPrinter *printer = printTarget();
    if (!printer)
        throw TarvinError(QStringLiteral("Принтер не доступен: печать невозможна."));
    printer->setDocName(documentName.isEmpty() ? QStringLiteral("Тарвин") : documentName);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer))
        throw TarvinError(QStringLiteral("Принтер не принял задание на печать. Проверьте, что принтер "
                                         "включён и выбран в окне «Выбор принтера»."));
    m_printPainter = std::move(painter);
    m_jobPrinter = printer;
    m_page = 1;
}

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
    m_jobPrinter->abort();
    m_printPainter->end();
    m_printPainter.reset();
    m_jobPrinter = nullptr;
    m_page = 0;
}

void TPreViewPanel::PrintDocument(const QString &documentName)
{
    BeginPrintJob(documentName);
    try {
        if (OnFillEvent)
            OnFillEvent(nullptr);
    } catch (...) {
        abandonPrintJob();
        throw;
    }
    EndPrintJob();
}

void TPreViewPanel::SaveToPdf(const QString &fileName, const QString &documentName)
{
    TDataModule1 *dm = TDataModule1::instance();
    const auto orientation = width() > height() ? QPageLayout::Landscape : QPageLayout::Portrait;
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
    if (OnPrintEvent)
        OnPrintEvent(this);
    else
        PrintDocument(documentName);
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
    m_previewPainter = &painter;
    try {
        OnFillEvent(this);
    } catch (...) {
        // A paint cannot report; the window's commands report the same failure when printing.
    }
    m_previewPainter = nullptr;
}
