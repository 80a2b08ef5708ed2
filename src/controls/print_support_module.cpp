// The print module: the program's only code linked to Qt Print Support, loaded when the program
// first needs a printer (print_support.h). Each call is the QPrinter or QPrintDialog call it names.
#include "print_support_calls.h"

#include <QDialog>
#include <QPrintDialog>

namespace {

const PrintSupportCalls calls = {
    sizeof(PrintSupportCalls),
    [](QPrinter::PrinterMode mode) { return new QPrinter(mode); },
    [](QPrinter &printer) { printer.abort(); },
    [](const QPrinter &printer) { return printer.isValid(); },
    [](const QPrinter &printer) { return printer.printerName(); },
    [](const QPrinter &printer) { return printer.outputFormat(); },
    [](const QPrinter &printer) { return printer.outputFileName(); },
    [](QPrinter &printer, QPrinter::OutputFormat format) { printer.setOutputFormat(format); },
    [](QPrinter &printer, const QString &fileName) { printer.setOutputFileName(fileName); },
    [](QPrinter &printer, const QString &name) { printer.setDocName(name); },
    [](const QPrinter &printer) { return printer.resolution(); },
    [](QPrinter *printer, QWidget *owner, const QString &title) {
        QPrintDialog dialog(printer, owner);
        dialog.setWindowTitle(title);
        return dialog.exec() == QDialog::Accepted;
    },
};

} // namespace

extern "C" Q_DECL_EXPORT const PrintSupportCalls *tarvin_print_support_calls()
{
    return &calls;
}
