/*
 * Shows the program's prompts as modal Qt boxes and dialogs over the active window and turns what
 * the user did into the types of UserPrompt. Message boxes go through one table that pairs the
 * program's buttons with Qt's: it is read one way to add buttons and the other way to name the one
 * pressed. Captions set here are Russian, independent of Qt's translations. A cancelled text or
 * font dialog gives nullopt, a cancelled file dialog an empty string.
 */
#include "widget_prompt.h"

#include "controls/print_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPrinter>

using namespace UserPrompt;

namespace {

// Asked anew for each prompt, as the active window changes. It is null when no window of the
// program is active, and the prompt then opens without a parent.
QWidget *owner() { return QApplication::activeWindow(); }

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A button needs an entry here and a caption in buttonText: without the entry question() leaves it
// out, without the caption it shows blank.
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
    case Ok: return QStringLiteral("OK");
    case Cancel: return QStringLiteral("Отмена");
    case Yes: return QStringLiteral("Да");
    case No: return QStringLiteral("Нет");
    case Abort: return QStringLiteral("Прервать");
    case Retry: return QStringLiteral("Повторить");
    case Ignore: return QStringLiteral("Пропустить");
    default: return {};
    }
}

// A box as narrow as a short text has its caption cut by the window manager ("И… я" for
// "Информация"): the box is widened to hold its caption, its icon and the frame's buttons.
void roomForCaption(QMessageBox &box)
{
    // Measured in bold, the wider face, so that a title bar with bold captions has room too. A
    // caption of 90 pixels asks for 90 + 120 = 210.
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + CaptionFrameAllowance;
    // The spacer has no height and spans all columns in a row of its own, so it widens the box
    // without moving its contents. A minimum width set on the box would not last, since
    // QMessageBox works out its own size from its layout.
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
    // Starts with no buttons, so that each one added below gets its Russian caption at once.
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, owner());
    roomForCaption(box);
    for (const auto &[ours, theirs] : buttonMap()) {
        if (buttons & ours) {
            box.addButton(theirs)->setText(buttonText(ours));
            if (ours == defaultButton)
                box.setDefaultButton(theirs);
        }
    }
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const auto &[ours, theirs] : buttonMap())
        if (theirs == pressed)
            return ours;
    // Reached when the box closed without a button of the table. That counts as a refusal: Cancel
    // if it was offered, otherwise No, even when the caller did not offer No.
    return (buttons & Cancel) ? Cancel : No;
}

std::optional<QString> WidgetPromptBackend::inputText(const QString &title, const QString &label, const QString &initial)
{
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(buttonText(Ok));
    dialog.setCancelButtonText(buttonText(Cancel));
    // Lets the caller tell a cancelled dialog from an empty text accepted with OK.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString WidgetPromptBackend::saveFileName(const QString &caption, const QString &directory, const QString &filter,
                                          const QString &defaultSuffix)
{
    // A dialog object rather than the static call, which has no way to take a default suffix. With
    // the suffix "txt" a typed "list" comes back as "list.txt".
    QFileDialog dialog(owner(), caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString WidgetPromptBackend::openFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(owner(), caption, directory, filter);
}

std::optional<QFont> WidgetPromptBackend::chooseFont(const QFont &initial)
{
    // On cancel getFont still returns a font, the initial one, so only this flag tells a choice
    // from a refusal.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, owner(), QStringLiteral("Шрифт"));
    if (!ok)
        return std::nullopt;
    return font;
}

int WidgetPromptBackend::runDialog(QDialog *dialog) { return dialog->exec(); }

bool WidgetPromptBackend::setupPrinter(QPrinter *printer)
{
    return PrintSupport::printDialog(printer, owner(), QStringLiteral("Выбор принтера"));
}
