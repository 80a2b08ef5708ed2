/*
 * Reads a password from standard input, either typed twice at a terminal with echo off or as one
 * line from a pipe. readPassword picks the way, ask handles one prompted typing, and HiddenTyping
 * holds the echo off for just that typing.
 */
#include "password_input.h"

#include <QTextStream>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

std::optional<QString> readLine()
{
    std::string line;
    // Fails only when input ends before any character; an empty line is an empty password, not a
    // missing one.
    if (!std::getline(std::cin, line))
        return std::nullopt;
    // A line piped with CRLF endings would otherwise leave a carriage return in the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

#ifdef Q_OS_UNIX
// Echo off while the password is typed, back on whatever happens.
class HiddenTyping
{
public:
    HiddenTyping()
    {
        if (tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        // Only the copy is changed, so m_saved keeps the settings the destructor puts back.
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenTyping()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    // A copy would restore the terminal a second time, possibly while another typing is hidden.
    HiddenTyping(const HiddenTyping &) = delete;
    HiddenTyping &operator=(const HiddenTyping &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

bool typedAtTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}
#else
struct HiddenTyping
{
};
bool typedAtTerminal()
{
    return false;
}
#endif

std::optional<QString> ask(const QString &prompt, QTextStream &prompts)
{
    prompts << prompt << Qt::flush;
    std::optional<QString> typed;
    {
        HiddenTyping hidden;
        typed = readLine();
    }
    // The Enter key was not echoed either, so the line break is written here.
    prompts << "\n" << Qt::flush;
    return typed;
}

} // namespace

std::optional<QString> readPassword(const QString &prompt, QTextStream &prompts)
{
    if (!typedAtTerminal())
        return readLine();
    const std::optional<QString> first = ask(prompt, prompts);
    if (!first)
        return std::nullopt;
    const std::optional<QString> second = ask(QStringLiteral("Ещё раз: "), prompts);
    if (!second)
        return std::nullopt;
    if (*first != *second) {
        prompts << "Пароли не совпали.\n" << Qt::flush;
        return std::nullopt;
    }
    return first;
}
