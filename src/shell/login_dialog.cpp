#include "login_dialog.h"

#include "core/command_guard.h"
#include "core/user_prompt.h"
#include "data/odbc_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w = 100)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 22);
    return l;
}

QLineEdit *edit(const char *name, QWidget *parent, int x, int y, int w, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, 22);
    return e;
}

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

    const int W = 470;
    gbAccess = new QGroupBox(QStringLiteral("Доступ к БД"), this);
    gbAccess->setGeometry(8, 4, W - 16, 104);
    label(QStringLiteral("Имя (login)"), gbAccess, 10, 20);
    edLogin = edit("edLogin", gbAccess, 105, 20, 115, QStringLiteral("Admin"));
    label(QStringLiteral("Пароль"), gbAccess, 10, 46);
    edPassword = edit("edPassword", gbAccess, 105, 46, 115);
    edPassword->setEchoMode(QLineEdit::Password);
    label(QStringLiteral("Новый пароль"), gbAccess, 10, 72);
    edPassword_new = edit("edPassword_new", gbAccess, 105, 72, 115);
    edPassword_new->setEchoMode(QLineEdit::Password);
    label(QStringLiteral("Provider"), gbAccess, 235, 20, 60);
    cbProvider = new QComboBox(gbAccess);
    cbProvider->setObjectName(QStringLiteral("cbProvider"));
    cbProvider->setGeometry(295, 20, 150, 22);
    cbProvider->addItems({QStringLiteral("[пусто]"), QStringLiteral("MSDASQL.1"), QStringLiteral("MSDASQL"),
                          QStringLiteral("MSDAOLE.1"), QStringLiteral("MSDAOLE")});
    label(QStringLiteral("DSN"), gbAccess, 235, 46, 60);
    cbDSN = new QComboBox(gbAccess);
    cbDSN->setObjectName(QStringLiteral("cbDSN"));
    cbDSN->setGeometry(295, 46, 150, 22);

    cbNew = new QCheckBox(QStringLiteral("Создать новый Источник данных (DSN)"), this);
    cbNew->setObjectName(QStringLiteral("cbNew"));
    cbNew->setGeometry(12, 118, 270, 22);

    gbNew = new QGroupBox(this);
    gbNew->setObjectName(QStringLiteral("gbNew"));
    gbNew->setGeometry(8, 146, W - 16, 132);
    label(QStringLiteral("Новый DSN"), gbNew, 10, 10);
    edDSN = edit("edDSN", gbNew, 105, 10, 140);
    cbDropDSN = new QCheckBox(QStringLiteral("удалить DSN если он уже существует"), gbNew);
    cbDropDSN->setObjectName(QStringLiteral("cbDropDSN"));
    cbDropDSN->setGeometry(255, 10, 195, 22);
    label(QStringLiteral("Файл БД"), gbNew, 10, 38);
    edPath = edit("edPath", gbNew, 105, 38, 315);
    sbGetDB = new QToolButton(gbNew);
    sbGetDB->setObjectName(QStringLiteral("sbGetDB"));
    sbGetDB->setText(QStringLiteral("…"));
    sbGetDB->setToolTip(QStringLiteral("выбор файла БД"));
    sbGetDB->setGeometry(424, 38, 24, 22);
    label(QStringLiteral("MaxBufferSize"), gbNew, 10, 68);
    edMaxBufferSize = edit("edMaxBufferSize", gbNew, 105, 68, 110, QStringLiteral("2048"));
    label(QStringLiteral("PageTimeout"), gbNew, 235, 68);
    edPageTimeout = edit("edPageTimeout", gbNew, 335, 68, 110, QStringLiteral("5"));
    label(QStringLiteral("MaxScanRows"), gbNew, 10, 98);
    edMaxScanRows = edit("edMaxScanRows", gbNew, 105, 98, 110, QStringLiteral("8"));
    label(QStringLiteral("Threads"), gbNew, 235, 98);
    edThreads = edit("edThreads", gbNew, 335, 98, 110, QStringLiteral("10"));

    cbConnectionString = new QCheckBox(QStringLiteral("Использовать строку подключения"), this);
    cbConnectionString->setObjectName(QStringLiteral("cbConnectionString"));
    cbConnectionString->setGeometry(12, 286, 300, 22);
    edConnectionString = edit("edConnectionString", this, 8, 312, W - 16);
    edConnectionString->setPlaceholderText(QStringLiteral("Driver=SQLite3;Database=/путь/к/shop.db"));

    btOk = new QPushButton(QStringLiteral("Принять"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отказ"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    const int buttonTop = 346;
    btOk->setGeometry(W - 180, buttonTop, 82, 26);
    btCancel->setGeometry(W - 90, buttonTop, 82, 26);
    setFixedSize(W, buttonTop + 40);

    connect(cbNew, &QCheckBox::toggled, this, [this] { cbNewClick(); });
    connect(cbDSN, &QComboBox::activated, this, [this] { cbDSNChange(); });
    connect(sbGetDB, &QToolButton::clicked, this, [this] { sbGetDBClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] {
        bool accepted = false;
        runGuarded([&] { accepted = btOkClick(); });
        if (accepted)
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TFLogin::FormCreate()
{
    ExpandedHeight = height();
    ExpandedButtonTop = btOk->y();
    edConnectionString->clear();
}

void TFLogin::FormShow()
{
    cbNewClick();
    cbDSN->clear();
    if (Environment) {
        QStringList names;
        Environment->ListDataSources(names);
        cbDSN->addItems(names);
    }
    cbDSN->setCurrentIndex(cbDSN->findText(PresetDSN, Qt::MatchExactly | Qt::MatchCaseSensitive));
    cbProvider->setCurrentIndex(0);
    const int provider = cbProvider->findText(PresetProvider, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (provider >= 0)
        cbProvider->setCurrentIndex(provider);
}

void TFLogin::cbNewClick()
{
    const bool expanded = cbNew->isChecked();
    gbNew->setVisible(expanded);
    gbNew->setEnabled(expanded);
    for (QLineEdit *e : {edDSN, edPath, edMaxBufferSize, edPageTimeout, edMaxScanRows, edThreads})
        e->setEnabled(expanded);
    const int height = expanded ? ExpandedHeight : CollapsedHeight;
    const int top = expanded ? ExpandedButtonTop : CollapsedButtonTop;
    btOk->move(btOk->x(), top);
    btCancel->move(btCancel->x(), top);
    setFixedSize(width(), height);
}

void TFLogin::cbDSNChange() { btOk->setEnabled(cbDSN->currentIndex() >= 0); }

void TFLogin::sbGetDBClick()
{
    const QString file = UserPrompt::openFileName(QStringLiteral("Файл БД"), edPath->text(),
                                                  QStringLiteral("Базы данных (*.db *.sqlite *.sqlite3);;Все файлы (*)"));
    if (!file.isEmpty())
        edPath->setText(QFileInfo(file).absoluteFilePath());
}

QString TFLogin::connectionStringFor(const QString &dsn) const
{
    if (cbProvider->currentIndex() > 0)
        return QStringLiteral("Provider=") + cbProvider->currentText() + QStringLiteral(";Persist Security Info=False;DSN=") + dsn;
    return QStringLiteral("DSN=") + dsn;
}

bool TFLogin::btOkClick()
{
    if (!cbNew->isChecked()) {
        if (cbDSN->currentIndex() < 0)
            return false;
        ResultConnectionString = connectionStringFor(cbDSN->currentText());
        return true;
    }
    if (cbConnectionString->isChecked()) {
        if (edConnectionString->text().trimmed().isEmpty()) {
            UserPrompt::message(QStringLiteral("Предупреждение"), QStringLiteral("Строка подсоединения не задана"),
                                UserPrompt::Icon::Warning);
            edConnectionString->setFocus();
            return false;
        }
        ResultConnectionString = edConnectionString->text();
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
        UserPrompt::message(QStringLiteral("Предупреждение"), QStringLiteral("Файл БД (") + path + QStringLiteral(") не существует"),
                            UserPrompt::Icon::Warning);
        edPath->setFocus();
        return false;
    }
    TExtProperties p;
    p.DSN = dsn;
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
    if (cbDropDSN->isChecked())
        RemoveDataSource(dsn);
    if (!CreateDataSource(p)) {
        UserPrompt::message(QStringLiteral("Ошибка"), QStringLiteral("Источник данных (") + dsn + QStringLiteral(") не создан"),
                            UserPrompt::Icon::Error);
        return false;
    }
    ResultConnectionString = connectionStringFor(dsn);
    return true;
}
