#pragma once

#include <QPageLayout>
#include <QString>
#include <memory>
#include <optional>

class QPrinter;

// What the printer says about its page, in its own units (device pixels of the printable area).
struct PrinterPage
{
    bool landscape = false;
    int width = 0;
    int height = 0;
    int resolution = 0; // device pixels per inch; 0 when not known
};

// A printer answers when it is a real printer of the system, or when the user chose to print
// into a file in the printer dialog. A machine without printers gives none.
bool printerAnswers(QPrinter *printer);
std::optional<PrinterPage> askPrinterPage(QPrinter *printer);

// A printer that writes a PDF file with the paper and margins of model (A4 when none),
// turned to the orientation asked for.
std::unique_ptr<QPrinter> makePdfPrinter(const QString &fileName, QPrinter *model,
                                         QPageLayout::Orientation orientation);

// The page a printer would give for its present settings (the PDF writer answers always).
PrinterPage pageOf(QPrinter *printer);
