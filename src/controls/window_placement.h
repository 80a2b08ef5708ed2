#pragma once

class QWidget;

// Puts a top-level window of the program centred over the window it belongs to (the main window),
// kept on that window's screen, as the dialogs open. For windows that are not dialogs and would be
// left where the window system puts new windows (often a corner of the screen).
void centreOverOwner(QWidget *window);
