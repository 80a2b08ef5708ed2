#pragma once

#include "image_list.h"

#include <QObject>
#include <memory>

class DbConnection;
class QPrinter;

// The objects every window shares: the image lists, the printer the set-up dialog
// works on, and the state of the shared font and save dialogs. Created once at start-up.
class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule1(QObject *parent = nullptr);
    ~TDataModule1() override;

    static TDataModule1 *instance();

    ImageList ILMain;    // main menu, main tool bar, main window commands
    ImageList IL_List;   // list windows and dialogs
    ImageList IL_ListEx; // second tool bar of the receipts window
    ImageList IL_Tree;   // tree commands, node and state images of the category tree

    // The printer that the printer set-up dialog configures; the previews print on it. Opened at
    // the first call: the print-support plugin and the print system are not asked at start-up.
    QPrinter *printer();
    bool printerOpened() const { return m_printer != nullptr; }
    // The printer set-up dialog on the shared printer; false when cancelled.
    bool PrinterSetupExecute();

    // SD: the folder the save dialog of every list export starts in.
    QString SDInitialDir;

    // ADOConn: the session's shared connection (the login opens it; none before).
    std::shared_ptr<DbConnection> ADOConn() const;

private:
    std::unique_ptr<QPrinter> m_printer;
};
