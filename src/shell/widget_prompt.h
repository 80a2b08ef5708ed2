#pragma once

#include "core/user_prompt.h"

// Room a window manager takes from a caption for the window's icon and its buttons, in pixels.
inline constexpr int CaptionFrameAllowance = 120;

// The prompt backend of the running program: real message boxes and dialogs,
// owned by the active window.
class WidgetPromptBackend : public UserPrompt::Backend
{
public:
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
};
