/*
 * Holds the application's shared state in file-level variables, reached through small getters and
 * setters. The start-up record is kept by pointer, so it must outlive its readers. The cursor
 * functions change both the arrow flag and the system's display count.
 */
#include "core/Application.h"

#include "port/Window.h"

namespace {

const CStartupRecord* g_pStartupRecord = nullptr;
void* g_hStartupModule = nullptr;
void* g_hMainWindow = nullptr;
bool g_bApplicationClosing = false;
bool g_bLevelEditorWindowOpen = false;
bool g_bArrowCursor = true;
ProgrammingErrorHook g_ProgrammingErrorHook = nullptr;

}  // namespace

void KeepStartupRecord(const CStartupRecord* pRecord) {
  g_pStartupRecord = pRecord;
  // The module is copied out now; later changes to the record do not reach it.
  g_hStartupModule = pRecord != nullptr ? pRecord->m_hModule : nullptr;
}

const CStartupRecord* GetStartupRecord() { return g_pStartupRecord; }
void* GetStartupModuleHandle() { return g_hStartupModule; }

void* MainWindowHandle() { return g_hMainWindow; }
void SetMainWindowHandle(void* window) { g_hMainWindow = window; }

void CloseMainWindow() {
  if (void* window = MainWindowHandle()) port::PostWindowMessage(window, port::WM_CLOSE, 0, 0);
}

bool IsApplicationClosing() { return g_bApplicationClosing; }
void SetApplicationClosing(bool closing) { g_bApplicationClosing = closing; }

bool IsLevelEditorWindowOpen() { return g_bLevelEditorWindowOpen; }
void SetLevelEditorWindowOpen(bool open) { g_bLevelEditorWindowOpen = open; }

int ShowSystemCursor() {
  g_bArrowCursor = true;
  int count = port::GetCursorDisplayCount();
  // Stops at -1 because the call below always adds one more: -3 ends at 0, while 0 ends at 1.
  while (count < -1) {
    count = port::ShowCursor(true);
  }
  return port::ShowCursor(true);
}

int HideSystemCursor() {
  g_bArrowCursor = false;
  int count = port::ShowCursor(false);
  // Undoes the step when the cursor was already hidden: -1 drops to -2 and returns to -1.
  if (count < -1) count = port::ShowCursor(true);
  return count;
}

void SetNoSystemCursor() { g_bArrowCursor = false; }
int GetSystemCursorDisplayCount() { return port::GetCursorDisplayCount(); }
bool IsArrowCursorSet() { return g_bArrowCursor; }

bool IsFeatureEnabled(const char*) { return true; }

void ReportProgrammingError(const char* text) {
  if (g_ProgrammingErrorHook != nullptr) {
    // The hook never receives null.
    g_ProgrammingErrorHook(text != nullptr ? text : "");
  }
}

ProgrammingErrorHook SetProgrammingErrorHook(ProgrammingErrorHook hook) {
  ProgrammingErrorHook previous = g_ProgrammingErrorHook;
  g_ProgrammingErrorHook = hook;
  return previous;
}
