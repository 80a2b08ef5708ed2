#include "data_module.h"

#include "core/session_state.h"
#include "core/user_prompt.h"
#include "icon_theme.h"

#include <QPointer>
#include <QPrinter>
#include <memory>

namespace {
QPointer<TDataModule1> g_instance;

QColor blue()
{
    return QColor(0x34, 0x65, 0xa4);
}
QColor green()
{
    return QColor(0x4e, 0x9a, 0x06);
}
QColor red()
{
    return QColor(0xcc, 0x00, 0x00);
}
QColor orange()
{
    return QColor(0xce, 0x5c, 0x00);
}
QColor grey()
{
    return QColor(0x55, 0x57, 0x53);
}
} // namespace

TDataModule1::TDataModule1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dataModule"));
    g_instance = this;

    // The theme first: the lists take their pictures from it now.
    useProgramIconTheme();

    // Names of the theme that say what each command does; the glyph is drawn only where no theme
    // installed has the name.
    ILMain = ImageList({
        {QStringLiteral("system-switch-user"), QStringLiteral("С"), blue()},    // 0 new session
        {QStringLiteral("document-open"), QStringLiteral("О"), blue()},         // 1
        {QStringLiteral("view-fullscreen"), QStringLiteral("□"), grey()},       // 2 full screen
        {QStringLiteral("application-exit"), QStringLiteral("×"), red()},       // 3 quit
        {QStringLiteral("help-about"), QStringLiteral("?"), blue()},            // 4
        {QStringLiteral("window-close"), QStringLiteral("З"), red()},           // 5 close all
        {QStringLiteral("view-split-top-bottom"), QStringLiteral("≡"), grey()}, // 6 one above the other
        {QStringLiteral("view-split-left-right"), QStringLiteral("‖"), grey()}, // 7 side by side
        {QStringLiteral("text-x-generic"), QStringLiteral("Т"), grey()},        // 8
        {QStringLiteral("view-pim-contacts"), QStringLiteral("П"), orange()},   // 9 suppliers
        {QStringLiteral("document-import"), QStringLiteral("↓"), green()},      // 10 income
        {QStringLiteral("edit-find"), QStringLiteral("Н"), blue()},             // 11 all goods
        {QStringLiteral("x-office-spreadsheet"), QStringLiteral("Т"), green()}, // 12
        {QStringLiteral("x-office-document"), QStringLiteral("Д"), grey()},     // 13
        {QStringLiteral("view-financial-list"), QStringLiteral("↑"), orange()}, // 14 sales list
        {QStringLiteral("x-office-calendar"), QStringLiteral("К"), grey()},     // 15
        {QStringLiteral("globe"), QStringLiteral("Ф"), blue()},                 // 16 countries
        {QStringLiteral("view-restore"), QStringLiteral("▣"), grey()},          // 17 restore size
        {QStringLiteral("edit-clear-history"), QStringLiteral("О"), red()},     // 18 clear sales
        {QStringLiteral("view-task"), QStringLiteral("З"), green()},            // 19 order sheet
        {QStringLiteral("amarok_cart_view"), QStringLiteral("К"), orange()},    // 20 basket: a shopping bag
        {QStringLiteral("document-multiple"), QStringLiteral("Л"), blue()},     // 21 order sheet names
        {QStringLiteral("document-new"), QStringLiteral("Ч"), green()},         // 22 new receipt
        {QStringLiteral("view-financial-transfer-reconciled"), QStringLiteral("Ч"), blue()}, // 23 receipts
    });

    IL_List = ImageList({
        {QStringLiteral("view-refresh"), QStringLiteral("↻"), green()},                      // 0 get the list
        {QStringLiteral("list-add"), QStringLiteral("+"), green()},                          // 1 add
        {QStringLiteral("document-edit"), QStringLiteral("И"), blue()},                      // 2 change
        {QStringLiteral("edit-delete"), QStringLiteral("−"), red()},                         // 3 delete: a waste bin
        {QStringLiteral("edit-find"), QStringLiteral("Н"), blue()},                          // 4 find
        {QStringLiteral("view-financial-account-cash"), QStringLiteral("₽"), orange()},    // 5 sell
        {QStringLiteral("preferences-desktop-font"), QStringLiteral("A"), grey()},           // 6 font
        {QStringLiteral("document-print"), QStringLiteral("П"), grey()},                     // 7 print
        {QStringLiteral("printer"), QStringLiteral("П"), blue()},                            // 8 choose printer
        {QStringLiteral("document-print-preview"), QStringLiteral("Э"), blue()},             // 9 preview on screen
        {QStringLiteral("configure"), QStringLiteral("У"), grey()},                          // 10 printer set-up
        {QStringLiteral("document-import"), QStringLiteral("↓"), green()},                   // 11 income
        {QStringLiteral("edit-clear"), QStringLiteral("О"), red()},                          // 12 clear
        {QStringLiteral("tag"), QStringLiteral("Ц"), orange()},                              // 13 on the price-tag list
        {QStringLiteral("amarok_cart_view"), QStringLiteral("К"), orange()},                 // 14 basket
        {QStringLiteral("view-financial-transfer-reconciled"), QStringLiteral("Ч"), blue()}, // 15 receipt
        {QStringLiteral("view-task"), QStringLiteral("З"), green()},                         // 16 order sheet
        {QStringLiteral("document-save-as"), QStringLiteral("Ф"), blue()},                   // 17 save as a file
        {QStringLiteral("document-swap"), QStringLiteral("⇄"), grey()},                      // 18 switch
        {QStringLiteral("go-next"), QStringLiteral("→"), green()},                           // 19
        {QStringLiteral("go-previous"), QStringLiteral("←"), green()},                       // 20
        {QStringLiteral("checkmark"), QStringLiteral("✓"), green()},                         // 21 paid
        {QStringLiteral("process-stop"), QStringLiteral("✗"), red()},                        // 22
        {QStringLiteral("document-save"), QStringLiteral("С"), blue()},                      // 23 save
        {QStringLiteral("x-office-document"), QStringLiteral("Д"), grey()},                  // 24
    });

    IL_ListEx = IL_List;

    IL_Tree = ImageList({
        {QStringLiteral("folder"), QStringLiteral("▸"), orange()},      // 0 closed node
        {QStringLiteral("folder-open"), QStringLiteral("▾"), orange()}, // 1 opened node
        {QStringLiteral("edit-delete"), QStringLiteral("−"), red()},    // 2 delete
        {QStringLiteral("configure"), QStringLiteral("Н"), grey()},     // 3 tree settings
        {QStringLiteral("go-next"), QStringLiteral("●"), green()},      // 4 marked node
        // The tree commands get pictures of their own, apart from the folder images of the nodes.
        {QStringLiteral("folder-new"), QStringLiteral("+"), green()}, // 5 new node
        {QStringLiteral("edit-rename"), QStringLiteral("И"), blue()}, // 6 change node: its name
        {QStringLiteral("edit-delete"), QStringLiteral("−"), red()},  // 7 delete node
        {QStringLiteral("configure"), QStringLiteral("Н"), grey()},   // 8 tree settings
    });
}

TDataModule1::~TDataModule1() = default;

TDataModule1 *TDataModule1::instance()
{
    return g_instance.data();
}

QPrinter *TDataModule1::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool TDataModule1::PrinterSetupExecute()
{
    return UserPrompt::setupPrinter(printer());
}

std::shared_ptr<DbConnection> TDataModule1::ADOConn() const
{
    return SessionState.CurrentConnection;
}
