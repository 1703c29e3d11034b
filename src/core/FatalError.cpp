#include "core/FatalError.h"

#include "core/Application.h"
#include "port/Exit.h"
#include "port/MessageBox.h"

void ShowFatalDataError(const char* title, const char* text) {
  ShowSystemCursor();
  port::PortMessageBox(title, text, port::MB_OK, MainWindowHandle());
  SetNoSystemCursor();
}

void ExitWithFatalDataError(const char* title, const char* text) {
  ShowFatalDataError(title, text);
  port::PortExitProcess(-1);
}
