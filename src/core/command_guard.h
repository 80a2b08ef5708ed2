#pragma once

#include <QString>
#include <exception>
#include <functional>

// Runs a command handler; an error it does not catch ends the handler and is shown
// in the standard error box with the error's own text. The program goes on.
// Work the user cancelled (Progress::Cancelled) ends the handler without a box.
// Returns false when the handler ended with an error or was cancelled.
bool runGuarded(const std::function<void()> &handler);

// The text of an error as the error box shows it: a TarvinError's own message, else what() says.
QString errorText(const std::exception &error);
