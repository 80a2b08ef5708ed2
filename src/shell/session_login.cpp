#include "session_login.h"

#include "catalogue/category_tree_editing.h"
#include "controls/data_module.h"
#include "controls/tree_view_ado.h"
#include "core/app_locale.h"
#include "core/clock.h"
#include "core/notification_codes.h"
#include "core/password_hash.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/user_prompt.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/connection/sql_text.h"
#include "data/odbc/odbc_environment.h"
#include "data/sqlite/case_folding.h"
#include "login_dialog.h"
#include "main_window.h"
#include "session_backup.h"
#include "stock_check_at_login.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

SessionLogin::SessionLogin(TFMainPro *main, TFLogin *dialog, CategoryTreeEditing *tree)
    : QObject(main), m_main(main), m_dialog(dialog), m_tree(tree), m_backup(new SessionBackup(main)),
      m_stockCheck(new StockCheckAtLogin(this))
{
    setObjectName(QStringLiteral("SessionLogin"));
}

SessionLogin::~SessionLogin() = default;

TODBCEnvironment *SessionLogin::ODBCEnv()
{
    if (!m_odbc)
        m_odbc = std::make_unique<TODBCEnvironment>();
    return m_odbc.get();
}

void SessionLogin::ALoginExecute()
{
    SettingsStore *settings = SessionState.Settings;
    // The dialog's environment and what the settings remember.
    m_dialog->Environment = ODBCEnv();
    m_dialog->edPath->setText(ReadSettingString(settings, Settings::Key, Settings::DataBase, true));
    m_dialog->PresetDSN = ReadSettingString(settings, Settings::Key, Settings::DSN, true);
    m_dialog->PresetProvider = ReadSettingString(settings, Settings::Key, Settings::Provider, true);
    QString storedHash = ReadSettingString(settings, Settings::Key, Settings::TarvinPassword, true);
    // Empty when nothing was saved yet: the save dialogs then start in the documents folder.
    const QString initialDir = ReadSettingString(settings, Settings::Key, Settings::InitialDirSave, true);
    if (TDataModule1 *dm = TDataModule1::instance())
        dm->SDInitialDir = initialDir;

    // A cancelled dialog leaves the session exactly as it was.
    m_dialog->FormShow();
    if (UserPrompt::runDialog(m_dialog) != QDialog::Accepted)
        return;

    // The old session's windows close; the choice is remembered.
    m_main->CloseChildWindows();
    m_stockCheck->stop();
    emit sessionClosing();
    const QString dsn =
        m_dialog->cbNew->isChecked() ? m_dialog->edDSN->text().trimmed() : m_dialog->cbDSN->currentText();
    WriteSettingString(settings, Settings::Key, Settings::DSN, true, dsn);
    WriteSettingString(settings, Settings::Key, Settings::DataBase, true, m_dialog->edPath->text());
    WriteSettingString(settings, Settings::Key, Settings::Provider, true, m_dialog->cbProvider->currentText());

    // The session's one connection. It is opened before the session takes its string: a
    // database that cannot be opened leaves the tree and the windows on the one they showed.
    const QString connectionString = m_dialog->ResultConnectionString;
    std::shared_ptr<DbConnection> connection = sessionConnection(connectionString);
    SessionState.ConnectionString = connectionString;
    SessionState.CurrentConnection = std::move(connection);
    m_command.setConnectionString(connectionString);
    warnIfRussianLettersNotFolded();

    // The tree shows the new database.
    m_tree->setConnectionString(connectionString);
    m_tree->TreeView->LoadRootLevel();

    // The first password is accepted when typed twice alike.
    const QString password = m_dialog->edPassword->text();
    const QString newPassword = m_dialog->edPassword_new->text();
    if (storedHash.isEmpty() && !password.isEmpty() && password == newPassword)
        storedHash = hashPassword(password);
    const bool administrator = !password.isEmpty() && !storedHash.isEmpty() && verifyPassword(storedHash, password);

    // The administrator may set a new password; anyone else works as a clerk.
    if (administrator) {
        if (!newPassword.isEmpty()) {
            SessionState.PasswordHash = hashPassword(newPassword);
            WriteSettingString(settings, Settings::Key, Settings::TarvinPassword, true, SessionState.PasswordHash);
        } else {
            SessionState.PasswordHash = storedHash;
        }
        SessionState.IsAdministrator = true;
    } else {
        SessionState.PasswordHash.clear();
        SessionState.IsAdministrator = false;
    }
    m_tree->setAdministratorMode(administrator);
    m_main->enableCommandsFor(administrator ? TFMainPro::Mode::Administrator : TFMainPro::Mode::Clerk);

    // The typed passwords are not kept.
    SessionState.MainForm = m_main;
    m_dialog->edPassword->clear();
    m_dialog->edPassword_new->clear();

    // The store's owner and the last day of sale.
    readOwner();
    RecalcLastSaleDate();

    // A last sale dated after today is reported, and the day is shown.
    const QLocale locale = appLocale();
    if (Clock::now() < QDateTime(SessionState.LastSaleDate, QTime(0, 0)))
        UserPrompt::information(QStringLiteral("Дата последней продажи больше текущей даты:") + QStringLiteral("\n") +
                                QStringLiteral("Дата продажи : ") +
                                locale.toString(SessionState.LastSaleDate, QLocale::ShortFormat) +
                                QStringLiteral("\n") + QStringLiteral("Текущая дата : ") +
                                locale.toString(Clock::today(), QLocale::ShortFormat));
    showLastSaleDate(SessionState.LastSaleDate);

    // The copy of the day, on its own thread: the session does not wait for it. It starts before
    // the check of the counters: its snapshot is taken before the administrator can answer a repair.
    m_backup->sessionStarted(connectionString);
    checkStockCounters();
}

void SessionLogin::checkStockCounters()
{
    // Only an administrator may change the counters; a clerk is not bothered. The main window is
    // usable meanwhile: the question comes when the check is done.
    if (SessionState.IsAdministrator)
        m_stockCheck->start(SessionState.ConnectionString);
}

void SessionLogin::warnIfRussianLettersNotFolded()
{
    const std::shared_ptr<DbConnection> connection = SessionState.CurrentConnection;
    QString type;
    try {
        if (foldsRussianLetters(connection))
            return;
        type = characterType(connection);
    } catch (const DbError &) {
        return; // a database that cannot be asked: nothing is known, the login goes on
    }
    const QString named = type.isEmpty() ? QString() : QStringLiteral(" (тип символов «") + type + QStringLiteral("»)");
    UserPrompt::message(QStringLiteral("Предупреждение"),
                        QStringLiteral("База данных") + named +
                            QStringLiteral(" не приводит русские буквы к одному регистру: поиск по слову «ФИЛЬТР» не "
                                           "найдёт «Фильтр».\nПопросите администратора создать базу заново программой "
                                           "tarvin-db --postgres (она создаёт базу с типом символов UTF-8) и перенести "
                                           "в неё данные."),
                        UserPrompt::Icon::Warning);
}

void SessionLogin::readOwner()
{
    m_command.setCommandText(QStringLiteral("SELECT * FROM Владелец WHERE ID = 1;"));
    m_command.open(m_rows);
    if (!m_rows.eof()) {
        QString caption = m_rows.field(QStringLiteral("Named")).asString();
        const QString phone = m_rows.field(QStringLiteral("Phone")).asString();
        if (!phone.trimmed().isEmpty())
            caption += QStringLiteral(" (") + phone + u')';
        SessionState.OwnerCaption = caption;
        m_main->setWindowTitle(caption);
    }
    m_rows.close();
}

void SessionLogin::RecalcLastSaleDate()
{
    SessionState.LastSaleDate = noSaleDate();
    m_command.setCommandText(QStringLiteral("SELECT max(date) FROM [Уход];"));
    m_command.open(m_rows);
    if (!m_rows.eof() && !m_rows.field(0).isNull())
        SessionState.LastSaleDate = m_rows.field(0).asDate();
    m_rows.close();
}

void SessionLogin::showLastSaleDate(const QDate &day)
{
    if (QLabel *panel = m_main->statusPanel(2))
        panel->setText(QStringLiteral("Дата последней продажи : ") + appLocale().toString(day, QLocale::ShortFormat));
}

void SessionLogin::handleNotification(int code, int argument)
{
    if (code == Notify::RecalcLastSaleDate)
        RecalcLastSaleDate();
    else if (code == Notify::LastSaleDate)
        showLastSaleDate(DateFromDayNumber(argument));
}
