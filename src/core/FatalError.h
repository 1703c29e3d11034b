// The fatal data-error report: how the engine explains a broken data set to the person
// who made it. The report returns when the box is closed; a caller whose data is
// unusable then ends the process with -1 (ExitWithFatalDataError does both).
//
// A caller that can live without the data it reads (a file of the player's own, not of the
// game) runs the read through RunCatchingFatalDataErrors: a fatal data error met inside ends
// only that read. Its report is handed back instead of shown, the stack unwinds to the
// caller (destructors run; objects the read had made on the heap may be lost), and the
// caller decides what the person is told.
#pragma once

#include <string>

// Shows the arrow cursor and an OK box over the main window (no owner before the window
// exists), waits for it, then clears the cursor shape again.
void ShowFatalDataError(const char* title, const char* text);

[[noreturn]] void ExitWithFatalDataError(const char* title, const char* text);

using FatalDataErrorBody = bool (*)(void* user);
// The body's answer, or false when a fatal data error ended it; then outReport (when given)
// holds the error's title and text, a line apart.
bool RunCatchingFatalDataErrors(FatalDataErrorBody body, void* user, std::string* outReport);
