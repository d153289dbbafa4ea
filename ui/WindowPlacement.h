#pragma once

class QWidget;

// Places a window before it is shown: mode 0 centres it on its screen, mode 1 centres it over its
// parent window (on the screen when it has none).
void LIB_CenterForm(QWidget* form, int mode = 0);
