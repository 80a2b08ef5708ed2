/*
 * Asks the user for a data source and turns the answer into ResultConnectionString. The controls
 * are built apart from the constructor and laid out on the first show; FormShow then resets the
 * fields, lists the data sources and preselects the preset ones. The "new source" checkbox
 * switches between a collapsed form, which picks an existing DSN, and an expanded one, which takes
 * a typed connection string or creates a DSN from a database file. A password found in the typed
 * string is moved to its own field and joined to the string again only on acceptance.
 */
#include "login_dialog.h"

#include "core/command_guard.h"
#include "core/user_prompt.h"
#include "data/connection/connection_string.h"
#include "data/odbc/odbc_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *edit(const char *name, QWidget *parent, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Wide enough for that many characters of the dialog's font (a file path is long).
void widthForCharacters(QWidget *w, int characters)
{
    w->setMinimumWidth(w->fontMetrics().averageCharWidth() * characters + 12);
}

// Empty text, text with letters or a number too large for int gives the fallback; spaces around
// the number don't matter. With fallback 2048, " 4096 " gives 4096 and "4k" gives 2048.
int wholeNumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

TFLogin::TFLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Регистрация пользователя"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TFLogin::buildInsides()
{
    // Laid out by Qt's layouts, so no caption is cut at another font; the dialog takes the size
    // its visible part needs, and the collapsed form hides the part for a new data source.
    auto *layout = new QVBoxLayout(this);
    // The dialog then follows the size its layout asks for, so hiding or showing the expanded part
    // resizes the window without any resize call.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    gbAccess = new QGroupBox(QStringLiteral("Доступ к БД"), this);
    auto *access = new QGridLayout(gbAccess);
    edLogin = edit("edLogin", gbAccess, QStringLiteral("Admin"));
    edPassword = edit("edPassword", gbAccess);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword_new = edit("edPassword_new", gbAccess);
    edPassword_new->setEchoMode(QLineEdit::Password);
    cbProvider = new QComboBox(gbAccess);
    cbProvider->setObjectName(QStringLiteral("cbProvider"));
    // The first entry stands for no provider. connectionStringFor tests for an index above 0 and
    // FormShow falls back to index 0, so it has to stay first.
    cbProvider->addItems({QStringLiteral("[пусто]"), QStringLiteral("MSDASQL.1"), QStringLiteral("MSDASQL"),
                          QStringLiteral("MSDAOLE.1"), QStringLiteral("MSDAOLE")});
    cbDSN = new QComboBox(gbAccess);
    cbDSN->setObjectName(QStringLiteral("cbDSN"));
    // A data source name has up to 32 characters; the list shows them whole.
    cbDSN->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbDSN->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    cbDSN->setMinimumContentsLength(16);
    access->addWidget(new QLabel(QStringLiteral("Имя (login)"), gbAccess), 0, 0);
    access->addWidget(edLogin, 0, 1);
    access->addWidget(new QLabel(QStringLiteral("Пароль"), gbAccess), 1, 0);
    access->addWidget(edPassword, 1, 1);
    access->addWidget(new QLabel(QStringLiteral("Новый пароль"), gbAccess), 2, 0);
    access->addWidget(edPassword_new, 2, 1);
    access->addWidget(new QLabel(QStringLiteral("Provider"), gbAccess), 0, 2);
    access->addWidget(cbProvider, 0, 3);
    access->addWidget(new QLabel(QStringLiteral("DSN"), gbAccess), 1, 2);
    access->addWidget(cbDSN, 1, 3);
    access->setColumnStretch(1, 1);
    access->setColumnStretch(3, 1);
    layout->addWidget(gbAccess);

    cbNew = new QCheckBox(QStringLiteral("Создать новый Источник данных (DSN)"), this);
    cbNew->setObjectName(QStringLiteral("cbNew"));
    m_collapsedRow = new QHBoxLayout();
    m_collapsedRow->addWidget(cbNew);
    m_collapsedRow->addStretch(1);
    layout->addLayout(m_collapsedRow);

    gbNew = new QGroupBox(this);
    gbNew->setObjectName(QStringLiteral("gbNew"));
    auto *fresh = new QGridLayout(gbNew);
    edDSN = edit("edDSN", gbNew);
    edDSN->setMaxLength(32);
    cbDropDSN = new QCheckBox(QStringLiteral("удалить DSN если он уже существует"), gbNew);
    cbDropDSN->setObjectName(QStringLiteral("cbDropDSN"));
    edPath = edit("edPath", gbNew);
    widthForCharacters(edPath, 40);
    sbGetDB = new QToolButton(gbNew);
    sbGetDB->setObjectName(QStringLiteral("sbGetDB"));
    sbGetDB->setText(QStringLiteral("…"));
    sbGetDB->setToolTip(QStringLiteral("выбор файла БД"));
    // This default and the three below are repeated in btOkClick as the fallbacks for unreadable
    // text; change both together.
    edMaxBufferSize = edit("edMaxBufferSize", gbNew, QStringLiteral("2048"));
    edPageTimeout = edit("edPageTimeout", gbNew, QStringLiteral("5"));
    edMaxScanRows = edit("edMaxScanRows", gbNew, QStringLiteral("8"));
    edThreads = edit("edThreads", gbNew, QStringLiteral("10"));
    fresh->addWidget(new QLabel(QStringLiteral("Новый DSN"), gbNew), 0, 0);
    fresh->addWidget(edDSN, 0, 1);
    fresh->addWidget(cbDropDSN, 0, 2, 1, 3);
    fresh->addWidget(new QLabel(QStringLiteral("Файл БД"), gbNew), 1, 0);
    auto *pathRow = new QHBoxLayout();
    pathRow->addWidget(edPath, 1);
    pathRow->addWidget(sbGetDB);
    fresh->addLayout(pathRow, 1, 1, 1, 4);
    fresh->addWidget(new QLabel(QStringLiteral("MaxBufferSize"), gbNew), 2, 0);
    fresh->addWidget(edMaxBufferSize, 2, 1);
    fresh->addWidget(new QLabel(QStringLiteral("PageTimeout"), gbNew), 2, 3);
    fresh->addWidget(edPageTimeout, 2, 4);
    fresh->addWidget(new QLabel(QStringLiteral("MaxScanRows"), gbNew), 3, 0);
    fresh->addWidget(edMaxScanRows, 3, 1);
    fresh->addWidget(new QLabel(QStringLiteral("Threads"), gbNew), 3, 3);
    fresh->addWidget(edThreads, 3, 4);
    fresh->setColumnMinimumWidth(2, 12);
    fresh->setColumnStretch(1, 1);
    fresh->setColumnStretch(4, 1);
    layout->addWidget(gbNew);

    cbConnectionString = new QCheckBox(QStringLiteral("Использовать строку подключения"), this);
    cbConnectionString->setObjectName(QStringLiteral("cbConnectionString"));
    edConnectionString = edit("edConnectionString", this);
    edConnectionString->setPlaceholderText(QStringLiteral("Driver=SQLite3;Database=/путь/к/shop.db"));
    edConnectionString->setToolTip(QStringLiteral("Пароль базы данных (PWD=) перейдёт в поле «Пароль базы данных»"));
    layout->addWidget(cbConnectionString);
    layout->addWidget(edConnectionString);
    m_dbPasswordRow = new QWidget(this);
    auto *passwordRow = new QHBoxLayout(m_dbPasswordRow);
    passwordRow->setContentsMargins(0, 0, 0, 0);
    edDbPassword = edit("edDbPassword", m_dbPasswordRow);
    edDbPassword->setEchoMode(QLineEdit::Password);
    edDbPassword->setToolTip(QStringLiteral("Добавляется к строке подключения как PWD="));
    auto *passwordLabel = new QLabel(QStringLiteral("Пароль базы данных"), m_dbPasswordRow);
    passwordLabel->setBuddy(edDbPassword);
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(edDbPassword, 1);
    layout->addWidget(m_dbPasswordRow);

    // The buttons get a parent here but no row yet: placeButtons puts them into the collapsed or
    // the expanded one.
    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btOk = new QPushButton(QStringLiteral("Принять"), m_buttons);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отказ"), m_buttons);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    m_expandedRow = new QHBoxLayout();
    m_expandedRow->addStretch(1);
    layout->addLayout(m_expandedRow);

    connect(cbNew, &QCheckBox::toggled, this, [this] { cbNewClick(); });
    connect(cbDSN, &QComboBox::currentIndexChanged, this, [this] { cbDSNChange(); });
    connect(sbGetDB, &QToolButton::clicked, this, [this] { sbGetDBClick(); });
    connect(edConnectionString, &QLineEdit::textChanged, this, [this] { maskTheString(); });
    connect(edConnectionString, &QLineEdit::editingFinished, this, [this] { takePasswordOutOfTheString(); });
    // accepted turns true only when btOkClick returns true. After a refusal or an error that
    // runGuarded has shown, it is still false and the dialog stays open for another try.
    connect(btOk, &QPushButton::clicked, this, [this] {
        bool accepted = false;
        runGuarded([&] { accepted = btOkClick(); });
        if (accepted)
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because it goes through cbNewClick, which touches controls of both groups and the
    // accept button.
    FormCreate();
}

void TFLogin::FormCreate()
{
    edConnectionString->clear();
    edDbPassword->clear();
    cbNewClick();
}

// Measures the expanded form once, then returns to the form the checkbox asks for. The insides
// have to exist first, since placeButtons and the measuring work on their rows and buttons.
void TFLogin::layOutOnce()
{
    m_insides.ensure();
    if (m_laidOut)
        return;
    m_laidOut = true;
    // The expanded form as designed: everything in view, the buttons at the bottom.
    placeButtons(true);
    // Applies the pending layout at once; otherwise the height and button position read below
    // could still be those from before the change. The second call does the same for the form that
    // is about to be shown.
    layout()->activate();
    ExpandedHeight = height();
    ExpandedButtonTop = btOk->mapTo(this, QPoint(0, 0)).y();
    placeButtons(cbNew->isChecked());
    layout()->activate();
}

void TFLogin::setVisible(bool visible)
{
    // Laid out when first shown, before it takes its size: start-up only creates it.
    if (visible)
        layOutOnce();
    QDialog::setVisible(visible);
}

// Moves the one button pair between the two rows. It may be in either row or, the first time, in
// neither, so it is taken out of both; removing a widget that a layout doesn't hold does nothing.
// Hidden widgets take no room in the layout, which is what shrinks the collapsed form.
void TFLogin::placeButtons(bool expanded)
{
    m_collapsedRow->removeWidget(m_buttons);
    m_expandedRow->removeWidget(m_buttons);
    (expanded ? m_expandedRow : m_collapsedRow)->addWidget(m_buttons);
    for (QWidget *w : std::initializer_list<QWidget *>{gbNew, cbConnectionString, edConnectionString, m_dbPasswordRow})
        w->setVisible(expanded);
}

void TFLogin::FormShow()
{
    // The last session's passwords stay with it, not on this seat for the next user: the string
    // is shown again without its password.
    takePasswordOutOfTheString();
    for (QLineEdit *e : {edDbPassword.get(), edPassword.get(), edPassword_new.get()})
        e->clear();
    ResultConnectionString.clear();
    cbNewClick();
    cbDSN->clear();
    // Without an environment the list stays empty, and only the new-source form can be accepted.
    if (Environment) {
        QStringList names;
        Environment->ListDataSources(names);
        cbDSN->addItems(names);
    }
    // Filling an empty combo box selects its first entry. This replaces that choice with the
    // preset or, when the preset isn't in the list, with index -1, so no source is chosen by
    // accident and the accept button stays off in the collapsed form.
    cbDSN->setCurrentIndex(cbDSN->findText(PresetDSN, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Called directly because the combo box signals only a changed index; the button must be right
    // even when the index stayed the same.
    cbDSNChange();
    // Index 0 is the fallback: an unknown preset provider leaves the form without one.
    cbProvider->setCurrentIndex(0);
    const int provider = cbProvider->findText(PresetProvider, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (provider >= 0)
        cbProvider->setCurrentIndex(provider);
}

// Runs on each change of the text, so the string is hidden as soon as a password is recognised in
// it and becomes readable again once the password has been moved out.
void TFLogin::maskTheString()
{
    edConnectionString->setEchoMode(holdsPassword(edConnectionString->text()) ? QLineEdit::Password
                                                                              : QLineEdit::Normal);
}

void TFLogin::takePasswordOutOfTheString()
{
    const QString text = edConnectionString->text();
    QString rest = text;
    const QString password = takePassword(rest);
    // An unchanged string held nothing to move. Returning here leaves the field, its cursor and a
    // password typed separately as they are.
    if (rest == text)
        return;
    // An empty password taken from the string doesn't wipe one already entered in the separate
    // field.
    if (!password.isEmpty())
        edDbPassword->setText(password);
    edConnectionString->setText(rest);
}

// Brings the form in line with the checkbox. Before the first layout it only enables or disables
// the fields, since layOutOnce places the buttons itself. The accept button is judged again at the
// end because its rule depends on the checkbox too.
void TFLogin::cbNewClick()
{
    const bool expanded = cbNew->isChecked();
    gbNew->setEnabled(expanded);
    for (QLineEdit *e : {edDSN, edPath, edMaxBufferSize, edPageTimeout, edMaxScanRows, edThreads})
        e->setEnabled(expanded);
    if (m_laidOut) {
        placeButtons(expanded);
        layout()->activate();
    }
    cbDSNChange();
}

void TFLogin::cbDSNChange()
{
    // A new data source or a typed string needs no entry of the list.
    btOk->setEnabled(cbNew->isChecked() || cbDSN->currentIndex() >= 0);
}

void TFLogin::sbGetDBClick()
{
    const QString file =
        UserPrompt::openFileName(QStringLiteral("Файл БД"), edPath->text(),
                                 QStringLiteral("Базы данных (*.db *.sqlite *.sqlite3);;Все файлы (*)"));
    // An empty name means no file was chosen; the path already entered then stays.
    if (!file.isEmpty())
        edPath->setText(QFileInfo(file).absoluteFilePath());
}

// For the source "shop", provider "MSDASQL" gives "Provider=MSDASQL;Persist Security
// Info=False;DSN=shop"; with the first entry chosen the result is just "DSN=shop".
QString TFLogin::connectionStringFor(const QString &dsn) const
{
    if (cbProvider->currentIndex() > 0)
        return QStringLiteral("Provider=") + cbProvider->currentText() +
               QStringLiteral(";Persist Security Info=False;DSN=") + dsn;
    return QStringLiteral("DSN=") + dsn;
}

// Returns true only after ResultConnectionString has been set. Each refusal in the expanded form
// shows a message, and those about a missing entry also move the focus to the field concerned. A
// typed connection string takes precedence over the fields for a new DSN, which are then not
// checked.
bool TFLogin::btOkClick()
{
    if (!cbNew->isChecked()) {
        if (cbDSN->currentIndex() < 0)
            return false;
        ResultConnectionString = connectionStringFor(cbDSN->currentText());
        return true;
    }
    if (cbConnectionString->isChecked()) {
        // Done before the emptiness test, so a string that held nothing but a password counts as
        // not given, and before edDbPassword is read for the result.
        takePasswordOutOfTheString();
        if (edConnectionString->text().trimmed().isEmpty()) {
            UserPrompt::message(QStringLiteral("Предупреждение"), QStringLiteral("Строка подсоединения не задана"),
                                UserPrompt::Icon::Warning);
            edConnectionString->setFocus();
            return false;
        }
        ResultConnectionString = withPassword(edConnectionString->text(), edDbPassword->text());
        return true;
    }
    const QString dsn = edDSN->text().trimmed();
    if (dsn.isEmpty()) {
        UserPrompt::message(QStringLiteral("Предупреждение"), QStringLiteral("Имя источника данных не задано"),
                            UserPrompt::Icon::Warning);
        edDSN->setFocus();
        return false;
    }
    const QString path = edPath->text();
    if (!QFileInfo(path).isFile()) {
        UserPrompt::message(QStringLiteral("Предупреждение"),
                            QStringLiteral("Файл БД (") + path + QStringLiteral(") не существует"),
                            UserPrompt::Icon::Warning);
        edPath->setFocus();
        return false;
    }
    TExtProperties p;
    p.DSN = dsn;
    // absolutePath gives "/data" for "/data/shop.db", so a slash is added; for a file in the root
    // it gives "/", which already ends with one.
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(u'/'))
        folder += u'/';
    p.DefaultDir = QDir::toNativeSeparators(folder);
    p.DBQ = path;
    p.MaxBufferSize = wholeNumberOr(edMaxBufferSize->text(), 2048);
    p.PageTimeout = wholeNumberOr(edPageTimeout->text(), 5);
    p.MaxScanRows = wholeNumberOr(edMaxScanRows->text(), 8);
    p.Threads = wholeNumberOr(edThreads->text(), 10);
    p.UID = edLogin->text();
    // Comes after the checks of name and file, so a refused entry leaves the existing source
    // untouched, and before the creation, so the name is free for the new one.
    if (cbDropDSN->isChecked())
        RemoveDataSource(dsn);
    if (!CreateDataSource(p)) {
        UserPrompt::message(QStringLiteral("Ошибка"),
                            QStringLiteral("Источник данных (") + dsn + QStringLiteral(") не создан"),
                            UserPrompt::Icon::Error);
        return false;
    }
    ResultConnectionString = connectionStringFor(dsn);
    return true;
}
