// The print module: the program's only code linked to Qt Print Support, loaded when the program
// first needs a printer (print_support.h). Each call is the QPrinter or QPrintDialog call it names.
#include "file_dialogs.h"
#include "print_support_calls.h"

#include <QDialog>
#include <QPrintDialog>
#include <memory>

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
        std::unique_ptr<QPrintDialog> dialog;
        QString home;
        {
            // The dialog lists the home folder as it is built; the database may lie there.
            const HomeFolderHidden hidden;
            home = hidden.homeFolder();
            dialog = std::make_unique<QPrintDialog>(printer, owner);
        }
        keepPrintDialogFilesClosed(dialog.get(), home);
        dialog->setWindowTitle(title);
        return dialog->exec() == QDialog::Accepted;
    },
};

} // namespace

extern "C" Q_DECL_EXPORT const PrintSupportCalls *tarvin_print_support_calls()
{
    return &calls;
}
