/*
 * Hands messages, questions and dialogs to the installed backend, or to a silent one when none is
 * set. The free functions mostly pass their arguments on, and some choose the title. The installed
 * backend is held by plain pointer and not deleted here, so it must outlive its use or be replaced
 * by nullptr first.
 */
#include "user_prompt.h"

namespace UserPrompt {
namespace {

// Shows nothing and returns at once, so code that asks can run without a window. Except for a
// question with a default button, it answers like a user who backs out.
class SilentBackend : public Backend
{
public:
    void message(const QString &, const QString &, Icon) override {}
    Button question(const QString &, const QString &, Icon, Buttons buttons, Button defaultButton) override
    {
        if (defaultButton != NoButton)
            return defaultButton;
        // Takes the most cautious button offered: Cancel before No, and Ok when neither is there.
        return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &) override { return {}; }
    bool setupPrinter(QPrinter *) override { return false; }
    // 0 is QDialog::Rejected, so the dialog counts as dismissed without having been shown.
    int runDialog(QDialog *) override { return 0; }
};

SilentBackend g_silent;
Backend *g_backend = nullptr;

} // namespace

void setBackend(Backend *b)
{
    g_backend = b;
}

Backend *backend()
{
    // Not null even before setBackend, which is why the functions below call through it unchecked.
    return g_backend ? g_backend : &g_silent;
}

QString titleFor(Icon icon)
{
    switch (icon) {
    case Icon::Warning:
        return QStringLiteral("Предупреждение");
    case Icon::Error:
        return QStringLiteral("Ошибка");
    case Icon::Question:
        return QStringLiteral("Подтверждение");
    case Icon::Information:
        return QStringLiteral("Информация");
    case Icon::None:
        break;
    }
    // Reached by Icon::None, which gets the program's name.
    return QStringLiteral("Тарвин");
}

void information(const QString &text)
{
    backend()->message(QStringLiteral("Информация"), text, Icon::None);
}

void error(const QString &text)
{
    backend()->message(QStringLiteral("Тарвин"), text, Icon::Error);
}

void message(const QString &title, const QString &text, Icon icon)
{
    backend()->message(title, text, icon);
}

Button ask(const QString &text, Icon icon, Buttons buttons, Button defaultButton)
{
    return backend()->question(titleFor(icon), text, icon, buttons, defaultButton);
}

std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial)
{
    // The silent backend gives no value here, which differs from an empty text, so test the
    // optional before reading it.
    return backend()->inputText(title, label, initial);
}

QString saveFileName(const QString &caption, const QString &directory, const QString &filter,
                     const QString &defaultSuffix)
{
    return backend()->saveFileName(caption, directory, filter, defaultSuffix);
}

QString openFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return backend()->openFileName(caption, directory, filter);
}

std::optional<QFont> chooseFont(const QFont &initial)
{
    return backend()->chooseFont(initial);
}

bool setupPrinter(QPrinter *printer)
{
    return backend()->setupPrinter(printer);
}

int runDialog(QDialog *dialog)
{
    // The dialog is only passed on; this function does not delete it.
    return backend()->runDialog(dialog);
}

} // namespace UserPrompt
