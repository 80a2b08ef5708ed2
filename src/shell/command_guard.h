#pragma once

#include <functional>

// Runs a command handler; an error it does not catch ends the handler and is shown
// in the standard error box with the error's own text. The program goes on.
// Returns false when the handler ended with an error.
bool runGuarded(const std::function<void()> &handler);
