#pragma once

class QWidget;

// TARVIN_EXIT_WHEN_SHOWN=1: the start-up benchmark's end mark. Once the window's first paint has
// reached the screen, the program writes "shown" on standard output and its message loop ends,
// as when the main window closes. Without the variable nothing is installed.
void exitWhenShownIfAsked(QWidget *window);
