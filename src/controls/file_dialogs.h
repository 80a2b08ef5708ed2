#pragma once

#include <QAbstractFileIconProvider>
#include <QByteArray>
#include <QString>

class QPrinter;
class QWidget;

// File dialogs that never open the files they list.
//
// Qt's file dialogs (and the completer of the print dialog's file field) tell a file's icon and type
// by reading its first bytes whenever its name alone does not say: a SQLite database, its -wal and
// its -shm among them. Closing any descriptor of a file drops every POSIX lock the process holds
// on it, SQLite's too; another program then takes itself for the database's last user and deletes
// the WAL that this program still writes into. Here icons and types come from the name alone.

// Icons and type names from the file's name only, never from its contents.
class NameOnlyFileIcons : public QAbstractFileIconProvider
{
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// The program's own file dialogs (never the desktop's, which reads contents as it pleases); an
// empty text when the user cancels.
QString chooseFileToSave(QWidget *owner, const QString &caption, const QString &directory, const QString &filter,
                         const QString &defaultSuffix);
QString chooseFileToOpen(QWidget *owner, const QString &caption, const QString &directory, const QString &filter);

// Qt's print dialog lists the home folder for its file field's completer as it is built. While one
// of these lives, the home folder is a folder that does not exist; homeFolder() is the real one.
class HomeFolderHidden
{
public:
    HomeFolderHidden();
    ~HomeFolderHidden();
    HomeFolderHidden(const HomeFolderHidden &) = delete;
    HomeFolderHidden &operator=(const HomeFolderHidden &) = delete;

    static QString hiddenPath();
    QString homeFolder() const { return QString::fromLocal8Bit(m_home); }

private:
    QByteArray m_home;
    bool m_wasSet = false;
};

// For a print dialog built under HomeFolderHidden: its file field gets a completer that lists
// by name only and its file name the real home folder again, and its browse button opens
// chooseFileToSave instead of Qt's dialog.
void keepPrintDialogFilesClosed(QWidget *printDialog, const QString &homeFolder);

// Qt's print dialog on printer with this title, built as above; true when the user accepted it.
bool choosePrinter(QPrinter *printer, QWidget *owner, const QString &title);
