#pragma once

#include <QPrinter>
#include <QString>

class QWidget;

// The calls into Qt Print Support that the program makes, as the print module (tarvin-print)
// gives them: the table its one exported function returns. A module of another version of the
// program (one the package put in place while this program ran) has another table: its size, in
// the first field, tells.
struct PrintSupportCalls
{
    quint32 size; // sizeof(PrintSupportCalls) where the module was built
    QPrinter *(*newPrinter)(QPrinter::PrinterMode mode);
    void (*abort)(QPrinter &printer);
    bool (*isValid)(const QPrinter &printer);
    QString (*printerName)(const QPrinter &printer);
    QPrinter::OutputFormat (*outputFormat)(const QPrinter &printer);
    QString (*outputFileName)(const QPrinter &printer);
    void (*setOutputFormat)(QPrinter &printer, QPrinter::OutputFormat format);
    void (*setOutputFileName)(QPrinter &printer, const QString &fileName);
    void (*setDocName)(QPrinter &printer, const QString &name);
    int (*resolution)(const QPrinter &printer);
    // The system's printer dialog on printer, with this title; true when the user accepted it.
    bool (*printDialog)(QPrinter *printer, QWidget *owner, const QString &title);
};

// The name of the module's function that returns its table.
#define TARVIN_PRINT_SUPPORT_CALLS "tarvin_print_support_calls"
