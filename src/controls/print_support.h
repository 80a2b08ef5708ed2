#pragma once

#include <QPrinter>
#include <QString>
#include <memory>

class QWidget;

// Qt Print Support through the program's print module, loaded at the first call: linked into the
// program, the library was loaded and relocated at every start, and only printing needs it. Every
// QPrinter and QPrintDialog function that Qt Print Support defines goes through here (what
// QPagedPaintDevice and QPaintDevice define, a QPrinter answers itself). Each throws TarvinError,
// in Russian, when the module cannot be loaded.
namespace PrintSupport {
std::unique_ptr<QPrinter> newPrinter(QPrinter::PrinterMode mode);
void abort(QPrinter &printer);
bool isValid(const QPrinter &printer);
QString printerName(const QPrinter &printer);
QPrinter::OutputFormat outputFormat(const QPrinter &printer);
QString outputFileName(const QPrinter &printer);
void setOutputFormat(QPrinter &printer, QPrinter::OutputFormat format);
void setOutputFileName(QPrinter &printer, const QString &fileName);
void setDocName(QPrinter &printer, const QString &name);
int resolution(const QPrinter &printer);
// The system's printer dialog on printer, with this title; true when the user accepted it.
bool printDialog(QPrinter *printer, QWidget *owner, const QString &title);

// Whether the module is loaded (the start-up tests check it is not).
bool loaded();
// The file the module is loaded from first: beside the program (a build tree), else where the
// package puts it.
QString moduleFile();
// The same for a program in programDir: always an absolute path when programDir is one.
QString moduleFileFor(const QString &programDir);
} // namespace PrintSupport
