#pragma once

#include "core/user_prompt.h"

#include <QFont>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Answers every box and dialog by script and records what was shown, so no test blocks.
// Install it with ScriptedPrompt prompt; (it removes itself when destroyed).
class ScriptedPrompt : public UserPrompt::Backend
{
public:
    struct Shown
    {
        QString kind; // "message", "question", "input", "save", "open", "font", "printer"
        QString title;
        QString text;
        UserPrompt::Icon icon = UserPrompt::Icon::None;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Scripted answers, taken in order by the dialog of that kind; an unscripted
    // question answers No or Cancel, and an unscripted dialog is cancelled.
    void answer(UserPrompt::Button button) { m_buttons.enqueue(button); }
    void answerInput(const std::optional<QString> &text) { m_inputs.enqueue(text); }
    void answerFile(const QString &path) { m_files.enqueue(path); }
    void answerFont(const std::optional<QFont> &font) { m_fonts.enqueue(font); }
    void answerPrinter(bool accepted) { m_printers.enqueue(accepted); }
    // A modal dialog is handed to the next script, which fills it and returns its result;
    // without one the dialog is rejected.
    void answerDialog(std::function<int(QDialog *)> script) { m_dialogs.enqueue(std::move(script)); }

    QList<Shown> shown;
    // Called as each box or dialog comes on screen, before it is answered.
    std::function<void(const Shown &)> onShown;
    // The texts of every box shown, in order.
    QStringList texts() const;
    // The texts of the error boxes only.
    QStringList errors() const;
    void clear() { shown.clear(); }

    void message(const QString &title, const QString &text, UserPrompt::Icon icon) override;
    UserPrompt::Button question(const QString &title, const QString &text, UserPrompt::Icon icon,
                                UserPrompt::Buttons buttons, UserPrompt::Button defaultButton) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) override;
    QString saveFileName(const QString &caption, const QString &directory, const QString &filter,
                         const QString &defaultSuffix) override;
    QString openFileName(const QString &caption, const QString &directory, const QString &filter) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    bool setupPrinter(QPrinter *printer) override;
    int runDialog(QDialog *dialog) override;

    // The folder the last file dialog started in, and the file types and extension it offered.
    QString lastDirectory;
    QString lastFilter;
    QString lastSuffix;

private:
    void record(const Shown &s);
    QQueue<UserPrompt::Button> m_buttons;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
    QQueue<std::optional<QFont>> m_fonts;
    QQueue<bool> m_printers;
    QQueue<std::function<int(QDialog *)>> m_dialogs;
    UserPrompt::Backend *m_previous = nullptr;
};
