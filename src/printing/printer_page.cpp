/*
 * Decides whether a printer can be asked about its page, reads that page, and prepares PDF
 * writers. askPrinterPage is the guarded way in: printerAnswers comes first, then pageOf, and a
 * page without area counts as no answer. pageOf itself checks nothing, so it must not be given a
 * null printer.
 */
#include "printer_page.h"

#include "controls/print_support.h"

#include <QPrinter>

bool printerAnswers(QPrinter *printer)
{
    if (!printer)
        return false;
    // A PDF writer counts only once it has an output file name; its printer name is not looked at.
    if (PrintSupport::outputFormat(*printer) == QPrinter::PdfFormat)
        return !PrintSupport::outputFileName(*printer).isEmpty();
    return PrintSupport::isValid(*printer) && !PrintSupport::printerName(*printer).isEmpty();
}

PrinterPage pageOf(QPrinter *printer)
{
    PrinterPage page;
    page.landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    page.width = printer->width();
    page.height = printer->height();
    page.resolution = PrintSupport::resolution(*printer);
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
    std::unique_ptr<QPrinter> pdf = PrintSupport::newPrinter(QPrinter::HighResolution);
    PrintSupport::setOutputFormat(*pdf, QPrinter::PdfFormat);
    PrintSupport::setOutputFileName(*pdf, fileName);
    QPageLayout layout = model ? model->pageLayout() : pdf->pageLayout();
    if (!layout.isValid())
        layout = QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    // Set after the layout is copied, so the orientation asked for wins over the model's.
    layout.setOrientation(orientation);
    pdf->setPageLayout(layout);
    return pdf;
}
