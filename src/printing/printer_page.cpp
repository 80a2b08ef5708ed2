/*
 * Reads a printer's page from its present settings and sets up printers that write PDF files.
 * askPrinterPage lets printerAnswers test the printer before pageOf queries it, and a page without
 * width or height counts as no answer.
 */
#include "printer_page.h"

#include <QPrinter>

bool printerAnswers(QPrinter *printer)
{
    if (!printer)
        return false;
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return !printer->outputFileName().isEmpty();
    return printer->isValid() && !printer->printerName().isEmpty();
}

// printer must not be null: it is read here without a test, which askPrinterPage makes beforehand.
PrinterPage pageOf(QPrinter *printer)
{
    PrinterPage page;
    page.landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    page.width = printer->width();
    page.height = printer->height();
    page.resolution = printer->resolution();
    return page;
}

std::optional<PrinterPage> askPrinterPage(QPrinter *printer)
{
    if (!printerAnswers(printer))
        return std::nullopt;
    const PrinterPage page = pageOf(printer);
    if (page.width <= 0 || page.height <= 0)
        return std::nullopt;
    return page;
}

std::unique_ptr<QPrinter> makePdfPrinter(const QString &fileName, QPrinter *model, QPageLayout::Orientation orientation)
{
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setOutputFileName(fileName);
    QPageLayout layout = model ? model->pageLayout() : pdf->pageLayout();
    if (!layout.isValid())
        layout = QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    // Set after the model's layout is copied, so its paper stays while its orientation gives way
    // to the one asked for.
    layout.setOrientation(orientation);
    pdf->setPageLayout(layout);
    return pdf;
}
