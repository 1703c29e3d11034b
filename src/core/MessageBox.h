// The engine's plain message box.
#pragma once

// An OK box over the main window, with the arrow cursor showing.
void ShowMessageBox(const char* title, const char* text);
