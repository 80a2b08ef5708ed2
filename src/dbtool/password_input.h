#pragma once

#include <QString>
#include <optional>

class QTextStream;

// A password for the database tool: typed twice at a terminal, without echo, the prompt on the
// error stream; from a pipe, one line of standard input. Nothing when input ends, or when the two
// typings differ (the prompt stream says so).
std::optional<QString> readPassword(const QString &prompt, QTextStream &prompts);
