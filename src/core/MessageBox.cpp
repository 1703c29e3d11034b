/*
 * Brings up the cursor before the box opens, so its button can be clicked.
 */
#include "core/MessageBox.h"

#include "core/Application.h"
#include "port/MessageBox.h"

void ShowMessageBox(const char* title, const char* text) {
  ShowSystemCursor();
  port::PortMessageBox(title, text, port::MB_OK, MainWindowHandle());
}
