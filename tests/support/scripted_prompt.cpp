/*
 * Each prompt first goes through record(), then takes the oldest answer from the queue of its
 * kind, or a refusal if that queue is empty. Kinds do not share queues, except that the save and
 * open dialogs both draw on m_files.
 */
#include "scripted_prompt.h"

using namespace UserPrompt;

ScriptedPrompt::ScriptedPrompt()
{
    m_previous = UserPrompt::backend();
    UserPrompt::setBackend(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    if (UserPrompt::backend() == this)
        UserPrompt::setBackend(nullptr);
}

// The entry is stored before onShown runs, and the callers read their queue afterwards, so the
// callback can inspect shown and still queue the answer to this very prompt.
void ScriptedPrompt::record(const Shown &s)
{
    shown.append(s);
    if (onShown)
        onShown(s);
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

// Goes by the icon, not the kind, so a question asked with the error icon counts too.
QStringList ScriptedPrompt::errors() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.icon == Icon::Error)
            out << s.text;
    return out;
}

void ScriptedPrompt::message(const QString &title, const QString &text, Icon icon)
{
    record({QStringLiteral("message"), title, text, icon});
}

Button ScriptedPrompt::question(const QString &title, const QString &text, Icon icon, Buttons buttons, Button)
{
    record({QStringLiteral("question"), title, text, icon});
    if (!m_buttons.isEmpty())
        return m_buttons.dequeue();
    return (buttons & Cancel) ? Cancel : No;
}

std::optional<QString> ScriptedPrompt::inputText(const QString &title, const QString &label, const QString &)
{
    record({QStringLiteral("input"), title, label, Icon::None});
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

QString ScriptedPrompt::saveFileName(const QString &caption, const QString &directory, const QString &filter,
                                     const QString &defaultSuffix)
{
    record({QStringLiteral("save"), caption, directory, Icon::None});
    lastDirectory = directory;
    lastFilter = filter;
    lastSuffix = defaultSuffix;
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedPrompt::openFileName(const QString &caption, const QString &directory, const QString &filter)
{
    record({QStringLiteral("open"), caption, directory, Icon::None});
    lastDirectory = directory;
    lastFilter = filter;
    lastSuffix.clear();
    // An empty path stands for a cancelled dialog.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

std::optional<QFont> ScriptedPrompt::chooseFont(const QFont &)
{
    record({QStringLiteral("font"), {}, {}, Icon::None});
    return m_fonts.isEmpty() ? std::nullopt : m_fonts.dequeue();
}

int ScriptedPrompt::runDialog(QDialog *dialog)
{
    record({QStringLiteral("dialog"), {}, {}, Icon::None});
    // The script leaves the queue before it runs, so a dialog opened from inside it takes the next
    // script.
    return m_dialogs.isEmpty() ? 0 : m_dialogs.dequeue()(dialog);
}

bool ScriptedPrompt::setupPrinter(QPrinter *)
{
    record({QStringLiteral("printer"), {}, {}, Icon::None});
    return m_printers.isEmpty() ? false : m_printers.dequeue();
}
