#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class DbConnection;
class SettingsStore;

// The process-wide values of the running program. The login fills them;
// every window reads them. Who writes which member is fixed by the session rules.
struct SessionStateData
{
    SettingsStore *Settings = nullptr; // created and released with the main window
    QString ConnectionString;
    // The session's one connection: every command made with ConnectionString runs on it
    // (sessionConnection(ConnectionString) returns it), so one transaction covers a whole sale.
    std::shared_ptr<DbConnection> CurrentConnection;
    QString PasswordHash;
    bool IsAdministrator = false;
    QString OwnerCaption;
    QDate LastSaleDate;
    QPointer<QObject> MainForm;
};

inline SessionStateData SessionState;

// The main window, valid from its creation to the end of the run; the bus addresses it.
inline QPointer<QObject> MainWindowHandle;

// Set when a category's goods list is opened from the tree.
inline QString CurrentCategoryName;
inline QString CurrentCategoryPath;
