#pragma once

class TCheckListForm;
class WindowFrame;

// The main window's two receipt commands; both are enabled before any login.

// "Новый чек": a receipt named by the user, created now (date and time), for the sale dialog to
// put goods on.
void NewCheckExecute();

// "Список товарных чеков": a new receipts window in the frame; none before a login.
TCheckListForm *ListCheckExecute(WindowFrame &frame);
