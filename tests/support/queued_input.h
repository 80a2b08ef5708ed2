#pragma once

class QWidget;

// A click or a key press as the window system hands one over: it waits in the event queue until
// the program lets pending events run, unlike QTest's, which are delivered at once.
namespace QueuedInput {
void click(QWidget *widget);
void keyPress(QWidget *widget, int key, const char *text);
} // namespace QueuedInput
