/*
 * Forwards printing calls through a table of functions obtained from a separately loaded module.
 * Every wrapper except loaded() and the two path functions goes through calls(), which loads the
 * module, checks its table and keeps the pointer for later calls. A failure throws before the
 * pointer is kept, so the next call tries again from the start.
 */
#include "print_support.h"

#include "core/tarvin_error.h"
#include "print_support_calls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Stays null until a table has passed the check in calls(), so a non-null value means the table
// can be used.
const PrintSupportCalls *g_calls = nullptr;

const PrintSupportCalls &calls()
{
    if (g_calls)
        return *g_calls;
    static QLibrary module;
    module.setFileName(PrintSupport::moduleFile());
    using Table = const PrintSupportCalls *();
    if (!module.load())
        throw TarvinError(QStringLiteral("Не удалось загрузить модуль печати %1: %2. Печать и сохранение в PDF "
                                         "недоступны; переустановите пакет tarvin.")
                              .arg(module.fileName(), module.errorString()));
    // A missing symbol gives a null pointer here, which ends in the same error as a null table or
    // one of the wrong size.
    auto *table = reinterpret_cast<Table *>(module.resolve(TARVIN_PRINT_SUPPORT_CALLS));
    const PrintSupportCalls *given = table ? table() : nullptr;
    // The size the module reports must equal this program's own struct, so a table with more or
    // fewer entries is refused before any of them is called.
    if (!given || given->size != sizeof(PrintSupportCalls))
        throw TarvinError(QStringLiteral("Модуль печати %1 не подходит к этой версии программы: "
                                         "переустановите пакет tarvin.")
                              .arg(module.fileName()));
    g_calls = given;
    return *g_calls;
}

} // namespace

QString PrintSupport::moduleFile()
{
    return moduleFileFor(QCoreApplication::applicationDirPath());
}

QString PrintSupport::moduleFileFor(const QString &programDir)
{
    const QDir dir(programDir);
    const QString beside = dir.filePath(QStringLiteral(TARVIN_PRINT_MODULE_FILE));
    // Only the file beside the program is tested for existence. The package path is returned
    // unchecked, and a module missing there surfaces as the load error in calls().
    if (QFileInfo::exists(beside))
        return beside;
    // The package's folder is relative to the program's, never to the working folder: a module
    // found from there would be whatever code lies in the folder the program was started in.
    return QDir::cleanPath(dir.filePath(QStringLiteral(TARVIN_MODULE_DIR "/" TARVIN_PRINT_MODULE_FILE)));
}

bool PrintSupport::loaded()
{
    // Reads the pointer without going through calls(), so asking does not load the module.
    return g_calls != nullptr;
}

std::unique_ptr<QPrinter> PrintSupport::newPrinter(QPrinter::PrinterMode mode)
{
    // The table returns a raw pointer, which the caller owns from here on through the unique_ptr.
    return std::unique_ptr<QPrinter>(calls().newPrinter(mode));
}
void PrintSupport::abort(QPrinter &printer)
{
    calls().abort(printer);
}
bool PrintSupport::isValid(const QPrinter &printer)
{
    return calls().isValid(printer);
}
QString PrintSupport::printerName(const QPrinter &printer)
{
    return calls().printerName(printer);
}
QPrinter::OutputFormat PrintSupport::outputFormat(const QPrinter &printer)
{
    return calls().outputFormat(printer);
}
QString PrintSupport::outputFileName(const QPrinter &printer)
{
    return calls().outputFileName(printer);
}
void PrintSupport::setOutputFormat(QPrinter &printer, QPrinter::OutputFormat format)
{
    calls().setOutputFormat(printer, format);
}
void PrintSupport::setOutputFileName(QPrinter &printer, const QString &fileName)
{
    calls().setOutputFileName(printer, fileName);
}
void PrintSupport::setDocName(QPrinter &printer, const QString &name)
{
    calls().setDocName(printer, name);
}
int PrintSupport::resolution(const QPrinter &printer)
{
    return calls().resolution(printer);
}
bool PrintSupport::printDialog(QPrinter *printer, QWidget *owner, const QString &title)
{
    return calls().printDialog(printer, owner, title);
}
