// The fatal data-error report: how the engine explains a broken data set to the person
// who made it. The report returns when the box is closed; a caller whose data is
// unusable then ends the process with -1 (ExitWithFatalDataError does both).
#pragma once

// Shows the arrow cursor and an OK box over the main window (no owner before the window
// exists), waits for it, then clears the cursor shape again.
void ShowFatalDataError(const char* title, const char* text);

[[noreturn]] void ExitWithFatalDataError(const char* title, const char* text);
