#pragma once

#include "data/connection/db_command.h"

#include <QDate>
#include <QObject>
#include <memory>

class CategoryTreeEditing;
class SessionBackup;
class StockCheckAtLogin;
class TFLogin;
class TFMainPro;
class TODBCEnvironment;

// "Новый сеанс": the login dialog, then the session it describes: settings, the shared
// connection, the category tree, the mode and its commands, the owner caption and the last sale date.
class SessionLogin : public QObject
{
    Q_OBJECT
public:
    SessionLogin(TFMainPro *main, TFLogin *dialog, CategoryTreeEditing *tree);
    ~SessionLogin() override;

    // The driver manager's environment, made at the first call: start-up does no database work.
    TODBCEnvironment *ODBCEnv();
    // The copy of the day that a login of a SQLite database starts.
    SessionBackup *backup() const { return m_backup; }
    StockCheckAtLogin *stockCheck() const { return m_stockCheck; }

    void ALoginExecute();
    void RecalcLastSaleDate();
    // The third status panel: "Дата последней продажи : " and the day.
    void showLastSaleDate(const QDate &day);
    // The main window's handlers of NotifyRecalcLastSaleDate and NotifyLastSaleDate.
    void handleNotification(int code, int argument);

    static QDate noSaleDate() { return QDate(1960, 3, 12); }

signals:
    // A login was confirmed and the child windows are closing: the windows that live for the whole
    // run forget the session they showed.
    void sessionClosing();

private:
    // Searches ignore letter case; a database that folds only Latin letters would miss Russian words.
    void warnIfRussianLettersNotFolded();
    void readOwner();
    // The check of the stock counters, and the offer of their repair to an administrator.
    void checkStockCounters();

    TFMainPro *m_main;
    TFLogin *m_dialog;
    CategoryTreeEditing *m_tree;
    std::unique_ptr<TODBCEnvironment> m_odbc;
    SessionBackup *m_backup;
    StockCheckAtLogin *m_stockCheck;
    DbCommand m_command; // the main window's own command
    DbRecordSet m_rows;
};
