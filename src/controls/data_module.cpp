#include "data_module.h"

#include "core/session_state.h"
#include "core/user_prompt.h"

#include <QPointer>
#include <QPrinter>

namespace {
QPointer<TDataModule1> g_instance;

QColor blue() { return QColor(0x34, 0x65, 0xa4); }
QColor green() { return QColor(0x4e, 0x9a, 0x06); }
QColor red() { return QColor(0xcc, 0x00, 0x00); }
QColor orange() { return QColor(0xce, 0x5c, 0x00); }
QColor grey() { return QColor(0x55, 0x57, 0x53); }
} // namespace

TDataModule1::TDataModule1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dataModule"));
    g_instance = this;

    ILMain = ImageList({
        {QStringLiteral("system-users"), QStringLiteral("С"), blue()},               // 0 new session
        {QStringLiteral("document-open"), QStringLiteral("О"), blue()},              // 1
        {QStringLiteral("view-fullscreen"), QStringLiteral("□"), grey()},            // 2 full screen
        {QStringLiteral("system-log-out"), QStringLiteral("×"), red()},              // 3 quit
        {QStringLiteral("help-browser"), QStringLiteral("?"), blue()},               // 4
        {QStringLiteral("window-close"), QStringLiteral("З"), red()},                // 5 close all
        {QStringLiteral("format-justify-fill"), QStringLiteral("≡"), grey()},        // 6 horizontal
        {QStringLiteral("format-justify-center"), QStringLiteral("‖"), grey()},      // 7 vertical
        {QStringLiteral("text-x-generic"), QStringLiteral("Т"), grey()},             // 8
        {QStringLiteral("system-file-manager"), QStringLiteral("П"), orange()},      // 9 suppliers
        {QStringLiteral("go-down"), QStringLiteral("↓"), green()},                   // 10 income
        {QStringLiteral("edit-find"), QStringLiteral("Н"), blue()},                  // 11 all goods
        {QStringLiteral("x-office-spreadsheet"), QStringLiteral("Т"), green()},      // 12
        {QStringLiteral("x-office-document"), QStringLiteral("Д"), grey()},          // 13
        {QStringLiteral("go-up"), QStringLiteral("↑"), orange()},                    // 14 sales list
        {QStringLiteral("x-office-calendar"), QStringLiteral("К"), grey()},          // 15
        {QStringLiteral("applications-internet"), QStringLiteral("Ф"), blue()},      // 16 countries
        {QStringLiteral("view-restore"), QStringLiteral("▣"), grey()},               // 17 restore size
        {QStringLiteral("edit-clear"), QStringLiteral("О"), red()},                  // 18 clear sales
        {QStringLiteral("accessories-text-editor"), QStringLiteral("З"), green()},   // 19 order sheet
        {QStringLiteral("user-trash-full"), QStringLiteral("К"), orange()},          // 20 basket
        {QStringLiteral("document-properties"), QStringLiteral("Л"), blue()},        // 21 order sheet names
        {QStringLiteral("document-new"), QStringLiteral("Ч"), green()},              // 22 new receipt
        {QStringLiteral("x-office-address-book"), QStringLiteral("Ч"), blue()},      // 23 receipts
    });

    IL_List = ImageList({
        {QStringLiteral("view-refresh"), QStringLiteral("↻"), green()},              // 0 get the list
        {QStringLiteral("list-add"), QStringLiteral("+"), green()},                  // 1 add
        {QStringLiteral("document-properties"), QStringLiteral("И"), blue()},        // 2 change
        {QStringLiteral("edit-delete"), QStringLiteral("−"), red()},                 // 3 delete
        {QStringLiteral("edit-find"), QStringLiteral("Н"), blue()},                  // 4 find
        {QStringLiteral("go-jump"), QStringLiteral("₽"), orange()},                  // 5 sell
        {QStringLiteral("preferences-desktop-font"), QStringLiteral("A"), grey()},   // 6 font
        {QStringLiteral("document-print"), QStringLiteral("П"), grey()},             // 7 print
        {QStringLiteral("printer"), QStringLiteral("П"), blue()},                    // 8 choose printer
        {QStringLiteral("document-print-preview"), QStringLiteral("Э"), blue()},     // 9 preview on screen
        {QStringLiteral("document-page-setup"), QStringLiteral("У"), grey()},        // 10 printer set-up
        {QStringLiteral("go-down"), QStringLiteral("↓"), green()},                   // 11 income
        {QStringLiteral("edit-clear"), QStringLiteral("О"), red()},                  // 12 clear
        {QStringLiteral("emblem-important"), QStringLiteral("Ц"), orange()},         // 13 on the price-tag list
        {QStringLiteral("user-trash-full"), QStringLiteral("К"), orange()},          // 14 basket
        {QStringLiteral("x-office-address-book"), QStringLiteral("Ч"), blue()},      // 15 receipt
        {QStringLiteral("accessories-text-editor"), QStringLiteral("З"), green()},   // 16 order sheet
        {QStringLiteral("document-save-as"), QStringLiteral("Ф"), blue()},           // 17 save as a file
        {QStringLiteral("view-refresh"), QStringLiteral("⇄"), grey()},               // 18 switch
        {QStringLiteral("go-next"), QStringLiteral("→"), green()},                   // 19
        {QStringLiteral("go-previous"), QStringLiteral("←"), green()},               // 20
        {QStringLiteral("emblem-default"), QStringLiteral("✓"), green()},            // 21 paid
        {QStringLiteral("process-stop"), QStringLiteral("✗"), red()},                // 22
        {QStringLiteral("document-save"), QStringLiteral("С"), blue()},              // 23 save
        {QStringLiteral("x-office-document"), QStringLiteral("Д"), grey()},          // 24
    });

    IL_ListEx = IL_List;

    IL_Tree = ImageList({
        {QStringLiteral("folder"), QStringLiteral("▸"), orange()},                   // 0 closed node, new node
        {QStringLiteral("folder-open"), QStringLiteral("▾"), orange()},              // 1 opened node, change
        {QStringLiteral("edit-delete"), QStringLiteral("−"), red()},                 // 2 delete
        {QStringLiteral("preferences-system"), QStringLiteral("Н"), grey()},         // 3 tree settings
        {QStringLiteral("go-next"), QStringLiteral("●"), green()},                   // 4 marked node
        // The tree commands get pictures of their own, apart from the folder images of the nodes.
        {QStringLiteral("folder-new"), QStringLiteral("+"), green()},                // 5 new node
        {QStringLiteral("document-properties"), QStringLiteral("И"), blue()},        // 6 change node
        {QStringLiteral("edit-delete"), QStringLiteral("−"), red()},                 // 7 delete node
        {QStringLiteral("preferences-system"), QStringLiteral("Н"), grey()},         // 8 tree settings
    });
}

TDataModule1::~TDataModule1() = default;

TDataModule1 *TDataModule1::instance() { return g_instance.data(); }

QPrinter *TDataModule1::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool TDataModule1::PrinterSetupExecute() { return UserPrompt::setupPrinter(printer()); }

std::shared_ptr<DbConnection> TDataModule1::ADOConn() const { return SessionState.CurrentConnection; }
