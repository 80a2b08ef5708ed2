#pragma once

// The whole run: process-wide objects, the application, the windows of the run in their
// order, the message loop until the main window closes.
int runTarvin(int argc, char **argv);

// Sets the icon theme and the prompt backend; used by the program and the GUI tests.
void prepareApplication();
