#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QDialog;
class QPrinter;

// Everything that asks or tells the user goes through here, so tests can answer by script
// and never block on a modal box. The program installs a widget backend at start-up.
namespace UserPrompt {

enum class Icon { None, Information, Warning, Error, Question };

enum Button {
    NoButton = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
using Buttons = int;

class Backend
{
public:
    virtual ~Backend() = default;
    // A box with one OK button.
    virtual void message(const QString &title, const QString &text, Icon icon) = 0;
    // A box with the given buttons; returns the one pressed (Cancel or No when the box is closed).
    virtual Button question(const QString &title, const QString &text, Icon icon, Buttons buttons,
                            Button defaultButton) = 0;
    // An input box; empty when the user cancels.
    virtual std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) = 0;
    // File dialogs; an empty text when the user cancels.
    virtual QString saveFileName(const QString &caption, const QString &directory, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    virtual QString openFileName(const QString &caption, const QString &directory, const QString &filter) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial) = 0;
    // The printer set-up dialog on printer; false when cancelled.
    virtual bool setupPrinter(QPrinter *printer) = 0;
    // A modal dialog of the program's own (login, node dialog, cards); returns its result code.
    virtual int runDialog(QDialog *dialog) = 0;
};

// The backend stays owned by the caller; nullptr restores the silent default
// (every box answered with its default button, every dialog cancelled).
void setBackend(Backend *backend);
Backend *backend();

// The plain box titled "Информация" with an OK button.
void information(const QString &text);
// The standard error box with the error's own text.
void error(const QString &text);
// The standard message dialog with an icon and the named buttons.
Button ask(const QString &text, Icon icon, Buttons buttons, Button defaultButton = NoButton);
// A box with a title of the caller's and an OK button.
void message(const QString &title, const QString &text, Icon icon = Icon::None);

std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial = {});
QString saveFileName(const QString &caption, const QString &directory, const QString &filter,
                     const QString &defaultSuffix = {});
QString openFileName(const QString &caption, const QString &directory, const QString &filter);
std::optional<QFont> chooseFont(const QFont &initial);
bool setupPrinter(QPrinter *printer);
int runDialog(QDialog *dialog);

// Title of the standard message dialog for an icon.
QString titleFor(Icon icon);

} // namespace UserPrompt
