// Process-wide state of the application that the core reads: the start-up record, the
// main window handle and its close request, the closing flag, whether the level editor window
// is open, the system cursor's display count, and the hooks that the game base answers.
#pragma once

#include "core/StartGame.h"

// Kept for the whole run; the record stays owned by the launcher.
void KeepStartupRecord(const CStartupRecord* pRecord);
const CStartupRecord* GetStartupRecord();
// The module that locates the program folder; null for the launcher's own executable.
void* GetStartupModuleHandle();

// Null until the main window exists.
void* MainWindowHandle();
void SetMainWindowHandle(void* window);
// Asks the main window, when there is one, to close (WM_CLOSE).
void CloseMainWindow();

bool IsApplicationClosing();
void SetApplicationClosing(bool closing);

// Whether the level editor window is open: asked from every layer (buttons take Space, Left
// and Right, stand-alone frames rebuild when edited, props and layers draw for the designer),
// written by the editor window as it opens and closes.
bool IsLevelEditorWindowOpen();
void SetLevelEditorWindowOpen(bool open);

// Sets the arrow cursor and raises the display count until the cursor shows (the count
// ends at 0 or above); answers the final count.
int ShowSystemCursor();
// Clears the cursor shape and lowers the display count, but never below -1; answers the
// final count.
int HideSystemCursor();
// Clears the cursor shape (the game draws its own) without changing the display count.
void SetNoSystemCursor();
int GetSystemCursorDisplayCount();
bool IsArrowCursorSet();

// The game base's feature query; yes for every name.
bool IsFeatureEnabled(const char* featureName);

// The game base's programming-error report does nothing in this game; tests observe it
// through the hook.
using ProgrammingErrorHook = void (*)(const char* text);
void ReportProgrammingError(const char* text);
ProgrammingErrorHook SetProgrammingErrorHook(ProgrammingErrorHook hook);
