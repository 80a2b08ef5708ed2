#pragma once

#include "controls/report_list.h"

#include <QPointer>
#include <QString>
#include <QStringList>

// The one export collector of the run: the title lines, the field separator and the list whose
// rows are written. The rows are not copied: WriteFile takes them from the attached list as it
// stands then, in the order shown.
class TListViewSaveToFile
{
public:
    QPointer<TReportList> ListView; // not owned
    QStringList Lines;
    QString Separator = QStringLiteral("\t");

    void ClearLines() { Lines.clear(); }
    int AddLine(const QString &text);
    void AttachList(TReportList *list) { ListView = list; }

    // A text file as spreadsheets read it: UTF-8 with a byte-order mark, the title lines, a line
    // of column captions, then one line per row; fields joined by the separator and quoted as
    // CSV does when they hold the separator, a double quote or a line break. Hidden columns
    // (10 pixels wide or less) are left out, as in print. Raises TarvinError when it cannot write.
    void WriteFile(const QString &fileName) const;

    // The text WriteFile writes (without the byte-order mark).
    QString content() const;
    static QString field(const QString &text, const QString &separator);
};

// The collector of the run.
TListViewSaveToFile &listSaveToFile();

// The folder the save dialogs open in: the one of the last save (kept in "InitialDirSave", so also
// after a restart), else the user's documents folder (the home folder when there is none).
QString initialSaveFolder();
QString documentsFolder();
// After a confirmed save: the dialog's folder and "InitialDirSave" become the file's folder.
// Raises TarvinError when the setting cannot be written.
void rememberSaveFolder(const QString &fileName);

// The export command of a list window: the save dialog, then the collector with the window's
// title lines and list. Returns false when the user cancelled (nothing changes then).
bool exportListToFile(TReportList *list, const QStringList &titleLines);
