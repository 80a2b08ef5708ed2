/*
 * Puts the program's prompts on screen as modal Qt dialogs: messages, questions, a line of text,
 * and the file, font and printer choosers. Each dialog it builds here takes the window active at
 * that moment as its parent and blocks until the user is done. Buttons cross between the program's
 * own values and Qt's through one table, read in both directions. A file name for saving passes
 * one more gate: it is compared with the session's database files, and the chooser comes back
 * until the name is another one or the user gives up.
 */
#include "widget_prompt.h"

#include "controls/file_dialogs.h"
#include "core/session_state.h"
#include "core/tarvin_error.h"
#include "data/connection/connection_string.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>

using namespace UserPrompt;

namespace {

// Null when no window of the program is active; the dialog then has no parent.
QWidget *owner()
{
    return QApplication::activeWindow();
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// question() walks this list twice, once to add buttons and once to translate the pressed one
// back, so a button missing here could neither be shown nor returned.
const QList<QPair<Button, QMessageBox::StandardButton>> &buttonMap()
{
    static const QList<QPair<Button, QMessageBox::StandardButton>> map = {
        {Ok, QMessageBox::Ok},         {Cancel, QMessageBox::Cancel}, {Yes, QMessageBox::Yes},
        {No, QMessageBox::No},         {Abort, QMessageBox::Abort},   {Retry, QMessageBox::Retry},
        {Ignore, QMessageBox::Ignore},
    };
    return map;
}

// Russian captions on the buttons whatever translations the machine has.
QString buttonText(Button b)
{
    switch (b) {
    case Ok:
        return QStringLiteral("OK");
    case Cancel:
        return QStringLiteral("Отмена");
    case Yes:
        return QStringLiteral("Да");
    case No:
        return QStringLiteral("Нет");
    case Abort:
        return QStringLiteral("Прервать");
    case Retry:
        return QStringLiteral("Повторить");
    case Ignore:
        return QStringLiteral("Пропустить");
    default:
        return {};
    }
}

// A box as narrow as a short text has its caption cut by the window manager ("И… я" for
// "Информация"): the box is widened to hold its caption, its icon and the frame's buttons.
void roomForCaption(QMessageBox &box)
{
    // Measured in bold, since a title bar may draw its caption so and bold letters usually run
    // wider.
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + CaptionFrameAllowance;
    // A spacer of no height in a new bottom row, across all columns, forces the width without
    // showing: a caption of 80 pixels asks for 80 + 120 = 200. The grid owns the spacer. With
    // another kind of layout the cast gives null and the box keeps its width.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

void WidgetPromptBackend::message(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner());
    box.button(QMessageBox::Ok)->setText(buttonText(Ok));
    roomForCaption(box);
    box.exec();
}

Button WidgetPromptBackend::question(const QString &title, const QString &text, Icon icon, Buttons buttons,
                                     Button defaultButton)
{
    // The box starts without buttons; the loop adds those whose bit is set in the mask, so Yes |
    // No gives "Да" and "Нет".
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, owner());
    roomForCaption(box);
    for (const auto &[ours, theirs] : buttonMap()) {
        if (buttons & ours) {
            box.addButton(theirs)->setText(buttonText(ours));
            // The default can be set only once its button is in the box. A default that was not
            // asked for as a button is passed over.
            if (ours == defaultButton)
                box.setDefaultButton(theirs);
        }
    }
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const auto &[ours, theirs] : buttonMap())
        if (theirs == pressed)
            return ours;
    // A result outside the table counts as a refusal: Cancel if it was offered, otherwise No, even
    // when No was not among the buttons.
    return (buttons & Cancel) ? Cancel : No;
}

std::optional<QString> WidgetPromptBackend::inputText(const QString &title, const QString &label,
                                                      const QString &initial)
{
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(buttonText(Ok));
    dialog.setCancelButtonText(buttonText(Cancel));
    // Nothing means the user backed out; an accepted empty line comes back as an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

namespace {

// The session's SQLite file or one of SQLite's files beside it: a list saved there would replace
// the database under the running program.
bool isSessionDatabaseFile(const QString &chosen)
{
    QString database;
    try {
        // A session on another engine leaves the name empty, and no file is refused.
        const ConnectionTarget target = resolveConnectionString(SessionState.ConnectionString);
        if (target.engine == Engine::Sqlite)
            database = QFileInfo(target.database).absoluteFilePath();
    } catch (const TarvinError &) {
        return false;
    }
    if (database.isEmpty())
        return false;
    const QString file = QFileInfo(chosen).absoluteFilePath();
    // Empty when the database file does not exist.
    const QString canonical = QFileInfo(database).canonicalFilePath();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        // Compares by name, which also catches a "-wal" or "-journal" file that SQLite has not
        // created yet.
        if (file == database + QLatin1String(suffix))
            return true;
        // Catches the same file reached through a symbolic link. Without the check for empty, a
        // missing database and a new file would both have an empty canonical path and count as
        // equal.
        if (!canonical.isEmpty() && QFileInfo(file).canonicalFilePath() == canonical + QLatin1String(suffix))
            return true;
    }
    return false;
}

} // namespace

QString WidgetPromptBackend::saveFileName(const QString &caption, const QString &directory, const QString &filter,
                                          const QString &defaultSuffix)
{
    QString start = directory;
    // Ends with an empty name when the user cancels, or with a name that is not the session's
    // database.
    while (true) {
        const QString chosen = chooseFileToSave(owner(), caption, start, filter, defaultSuffix);
        if (chosen.isEmpty() || !isSessionDatabaseFile(chosen))
            return chosen;
        message(QStringLiteral("Ошибка"),
                QStringLiteral("Файл %1 — база данных, с которой работает программа; запись в него её уничтожит. "
                               "Выберите другое имя файла.")
                    .arg(QFileInfo(chosen).fileName()),
                UserPrompt::Icon::Error);
        // The next round opens in the folder the user had reached, not in the caller's.
        start = QFileInfo(chosen).absolutePath();
    }
}

QString WidgetPromptBackend::openFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return chooseFileToOpen(owner(), caption, directory, filter);
}

std::optional<QFont> WidgetPromptBackend::chooseFont(const QFont &initial)
{
    bool ok = false;
    // A cancelled dialog still returns a font, the initial one, so the flag alone tells whether
    // the user chose.
    const QFont font = QFontDialog::getFont(&ok, initial, owner(), QStringLiteral("Шрифт"));
    if (!ok)
        return std::nullopt;
    return font;
}

int WidgetPromptBackend::runDialog(QDialog *dialog)
{
    return dialog->exec();
}

bool WidgetPromptBackend::setupPrinter(QPrinter *printer)
{
    return choosePrinter(printer, owner(), QStringLiteral("Выбор принтера"));
}
