/*
 * Shows Qt's own open, save and print dialogs without reading the contents of listed files. Both
 * choose functions go through runDialog, which sets an icon provider that judges files by name.
 * choosePrinter builds the print dialog while HOME points elsewhere, lets HOME be restored, then
 * has keepPrintDialogFilesClosed rework the dialog's file field before it is shown.
 */
#include "file_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QTreeView>
#include <memory>

QIcon NameOnlyFileIcons::icon(const QFileInfo &info) const
{
    if (info.isDir())
        return icon(info.isRoot() ? Drive : Folder);
    // MatchExtension keeps the lookup to the name; the default mode may open the file. A theme
    // without the type's icon falls back to the generic one, then to the plain file icon.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    QIcon themed = QIcon::fromTheme(type.iconName());
    if (themed.isNull())
        themed = QIcon::fromTheme(type.genericIconName());
    return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyFileIcons::type(const QFileInfo &info) const
{
    if (info.isDir())
        return QStringLiteral("Папка");
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
}

namespace {

NameOnlyFileIcons &nameOnlyIcons()
{
    // Dialogs and models keep only a pointer to the provider and do not own it, so it has to
    // outlive them.
    static NameOnlyFileIcons icons;
    return icons;
}

// The provider is set before the folder: the dialog lists nothing until it has a folder to list.
QString runDialog(QWidget *owner, const QString &caption, const QString &directory, const QString &filter,
                  QFileDialog::AcceptMode mode, const QString &defaultSuffix)
{
    QFileDialog dialog(owner, caption, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&nameOnlyIcons());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A path that is no existing folder is split: "/home/user/a.pdf" opens /home/user with a.pdf
    // filled in. An existing folder is opened itself, and an empty path means the home folder.
    const QFileInfo start(directory);
    if (!directory.isEmpty() && !start.isDir()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    } else {
        dialog.setDirectory(directory.isEmpty() ? QDir::homePath() : directory);
    }
    // Sizes, types and dates in full: Qt's widths cut the dates of a Russian locale short.
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

QString chooseFileToSave(QWidget *owner, const QString &caption, const QString &directory, const QString &filter,
                         const QString &defaultSuffix)
{
    return runDialog(owner, caption, directory, filter, QFileDialog::AcceptSave, defaultSuffix);
}

QString chooseFileToOpen(QWidget *owner, const QString &caption, const QString &directory, const QString &filter)
{
    return runDialog(owner, caption, directory, filter, QFileDialog::AcceptOpen, {});
}

HomeFolderHidden::HomeFolderHidden() : m_home(qgetenv("HOME")), m_wasSet(qEnvironmentVariableIsSet("HOME"))
{
    // Read before HOME is replaced, because QDir::homePath() follows HOME.
    if (m_home.isEmpty())
        m_home = QFile::encodeName(QDir::homePath());
    // HOME is set already, so setting it replaces one entry and leaves the environment's array in place.
    qputenv("HOME", QFile::encodeName(hiddenPath()));
}

HomeFolderHidden::~HomeFolderHidden()
{
    // m_home may hold a path the constructor worked out, so m_wasSet decides whether HOME is put
    // back or removed.
    if (m_wasSet)
        qputenv("HOME", m_home);
    else
        qunsetenv("HOME");
}

QString HomeFolderHidden::hiddenPath()
{
    return QStringLiteral("/nonexistent/tarvin-home");
}

void keepPrintDialogFilesClosed(QWidget *printDialog, const QString &homeFolder)
{
    QLineEdit *field = printDialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!field)
        return;
    const QString hidden = HomeFolderHidden::hiddenPath();
    // The dialog proposed a file under the hidden folder: with /home/user as home,
    // "/nonexistent/tarvin-home/print.pdf" loses its first 24 characters and becomes
    // "/home/user/print.pdf".
    if (field->text().startsWith(hidden))
        field->setText(homeFolder + field->text().mid(hidden.size()));
    // The field owns the new model and completer, so they go with it.
    if (field->completer()) {
        auto *model = new QFileSystemModel(field);
        model->setIconProvider(&nameOnlyIcons());
        field->setCompleter(new QCompleter(model, field));
    }
    auto *browse = printDialog->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    if (!browse)
        return;
    // Qt's own slot shows Qt's file dialog with its default icons.
    browse->disconnect(SIGNAL(clicked()));
    // Both spellings of the signal are cleared, and before the connect below, since this call
    // drops every receiver of clicked, ours included.
    browse->disconnect(SIGNAL(clicked(bool)));
    QObject::connect(browse, &QAbstractButton::clicked, printDialog, [printDialog, field] {
        const QString chosen =
            chooseFileToSave(printDialog, QStringLiteral("Печать в файл"), field->text(), QString(), QString());
        // A cancelled dialog leaves the file name and the chosen printer as they were.
        if (chosen.isEmpty())
            return;
        field->setText(chosen);
        // The last printer of the list is the one that prints to a file.
        if (auto *printers = printDialog->findChild<QComboBox *>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
    });
}

bool choosePrinter(QPrinter *printer, QWidget *owner, const QString &title)
{
    std::unique_ptr<QPrintDialog> dialog;
    QString home;
    {
        // The dialog lists the home folder as it is built; the database may lie there.
        const HomeFolderHidden hidden;
        // Copied out because hidden ends with this block, which puts HOME back before the dialog
        // runs; the dialog itself is declared outside to outlive it.
        home = hidden.homeFolder();
        dialog = std::make_unique<QPrintDialog>(printer, owner);
    }
    keepPrintDialogFilesClosed(dialog.get(), home);
    dialog->setWindowTitle(title);
    return dialog->exec() == QDialog::Accepted;
}
