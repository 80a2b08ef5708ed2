#pragma once

#include <QString>
#include <stdexcept>

// The one error type that command handlers let through to the command guard:
// its text is shown to the user as it stands, so it must be Russian and say what happened.
class TarvinError : public std::runtime_error
{
public:
    explicit TarvinError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
