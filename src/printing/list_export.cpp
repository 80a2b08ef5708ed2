/*
 * Turns a report list into a CSV file chosen by the user. exportListToFile asks for the name,
 * remembers its folder, then fills the shared collector with title lines, separator and list
 * before WriteFile encodes what content() builds. The collector keeps its state between exports,
 * so it must be refilled before each write. The folder goes to the data module and the settings,
 * where initialSaveFolder looks in that order.
 */
#include "list_export.h"

#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "list_page_scheme.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
}

int TListViewSaveToFile::AddLine(const QString &text)
{
    Lines.append(text);
    return int(Lines.size()) - 1;
}

// Doubles inner quotes, then wraps the text: 5" pipe becomes "5"" pipe". Other text passes through
// unchanged.
QString TListViewSaveToFile::field(const QString &text, const QString &separator)
{
    // Every string contains the empty string, so without the isEmpty test an empty separator would
    // quote every field.
    const bool quote = (!separator.isEmpty() && text.contains(separator)) || text.contains(u'"') ||
                       text.contains(u'\n') || text.contains(u'\r');
    if (!quote)
        return text;
    QString out = text;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString TListViewSaveToFile::content() const
{
    QString out;
    // A title line is escaped as one field, so a comma in it does not split it over several cells.
    for (const QString &line : Lines)
        out += field(line, Separator) + kLineEnd;
    const TReportList *list = ListView.data();
    // The QPointer turns null when the list is destroyed; the text then ends after the title
    // lines.
    if (!list)
        return out;
    // Column indexes are picked once, so captions and cells stay aligned. A width of 10 is left
    // out, 11 is kept.
    QList<int> shown;
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->columnWidth(c) > HiddenColumnWidth)
            shown.append(c);
    QStringList fields;
    for (int c : shown)
        fields.append(field(list->column(c).caption, Separator));
    out += fields.join(Separator) + kLineEnd;
    for (int r = 0; r < list->rowCount(); ++r) {
        fields.clear();
        for (int c : shown)
            fields.append(field(list->cellText(r, c), Separator));
        out += fields.join(Separator) + kLineEnd;
    }
    return out;
}

void TListViewSaveToFile::WriteFile(const QString &fileName) const
{
    // QSaveFile replaces the target only in commit(), so a failed save leaves an existing file as
    // it was. Earlier write errors also make commit() fail, which is why the writes are not
    // checked singly.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw TarvinError(QStringLiteral("Не удалось сохранить список в файл «%1»: %2.")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    file.write("\xEF\xBB\xBF");
    file.write(content().toUtf8());
    if (!file.commit())
        throw TarvinError(QStringLiteral("Не удалось сохранить список в файл «%1»: %2.")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

TListViewSaveToFile &listSaveToFile()
{
    static TListViewSaveToFile collector;
    return collector;
}

QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // A root folder already ends with a slash and must not get a second one.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString initialSaveFolder()
{
    TDataModule1 *dm = TDataModule1::instance();
    QString folder = dm ? dm->SDInitialDir : QString();
    if (folder.isEmpty() && SessionState.Settings) {
        try {
            folder = ReadSettingString(SessionState.Settings, Settings::Key, Settings::InitialDirSave, true);
        } catch (const TarvinError &) {
            // An unreadable store offers the documents folder, as an empty setting does.
        }
    }
    // A folder removed since it was remembered would leave the dialog nowhere.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = documentsFolder();
    return folder;
}

void rememberSaveFolder(const QString &fileName)
{
    QString folder = QFileInfo(fileName).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Set before the setting is written, so this run keeps the folder even if that write throws.
    if (TDataModule1 *dm = TDataModule1::instance())
        dm->SDInitialDir = folder;
    if (SessionState.Settings)
        WriteSettingString(SessionState.Settings, Settings::Key, Settings::InitialDirSave, true, folder);
}

bool exportListToFile(TReportList *list, const QStringList &titleLines)
{
    const QString fileName = UserPrompt::saveFileName(QStringLiteral("Сохранить как"), initialSaveFolder(),
                                                      QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (fileName.isEmpty())
        return false;
    // A folder that cannot be remembered must not cost the user the file: write it, then tell.
    QString settingError;
    try {
        rememberSaveFolder(fileName);
    } catch (const TarvinError &e) {
        settingError = e.message();
    }
    TListViewSaveToFile &collector = listSaveToFile();
    // Lines of an earlier export would otherwise come first in this file.
    collector.ClearLines();
    collector.Separator = QStringLiteral(",");
    for (const QString &line : titleLines)
        collector.AddLine(line);
    collector.AttachList(list);
    collector.WriteFile(fileName);
    // Thrown only after the commit: the file exists although the caller gets an exception instead
    // of true.
    if (!settingError.isEmpty())
        throw TarvinError(QStringLiteral("Список сохранён, но папка не запомнена: %1").arg(settingError));
    return true;
}
