// StartGame owns the whole run: it refuses a second copy, creates the main window, checks
// that the program folder can be written, lets the game's start-up create the application
// object, and then runs the main loop for ever. The process ends in the window
// procedure's close path or in a fatal report; StartGame returns only when it refuses.
#include "platform/MainWindow.h"

#include <cstdio>
#include <string>

#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/Hooks.h"
#include "core/MessageBox.h"
#include "core/Profiling.h"
#include "core/ProgramPaths.h"
#include "core/StartGame.h"
#include "platform/GameBase.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/CommandLine.h"
#include "port/Disk.h"
#include "port/Exit.h"
#include "port/Instance.h"
#include "port/MessageBox.h"
#include "port/SaveFile.h"
#include "port/Window.h"

namespace {

bool g_bWindowActive = false;
bool g_bWindowMinimised = false;
// Both message numbers stay 0 until CreateMainWindow registers their names.
uint32_t g_JoystickMessage = 0;
uint32_t g_WheelMessage = 0;
// These two flags remember which screen modes have failed, so that SwitchToFullScreen and
// SwitchToWindowed cannot fall back to each other for ever. ResetScreenModeFallbacks lets both be
// tried again.
bool g_bFullScreenFailed = false;
bool g_bWindowFailed = false;
bool g_bCloseDeferred = false;

// Reached once both screen modes have failed. The closing flag is set and the game base
// unregistered before the delete, so code run by its destructor can tell that the program is
// ending.
[[noreturn]] void NoValidScreenMode() {
  ShowFatalDataError(
      "Fatal Error!",
      "No valid screen mode can be initialized\nPlease check that your desktop is set to 24 or 32 "
      "bit color mode.\n\nAlso check that you have the latest video drivers installed.");
  SetApplicationClosing(true);
  if (CGameBase* game = GetGameBase()) {
    ClearGameBase();
    delete game;
  }
  port::PortExitProcess(0);
}

// What draws onto the screen learns of its new surface from the game base that owns it.
void ScreenModeSet() {
  if (CGameBase* game = GetGameBase()) game->ScreenModeChanged();
}

}  // namespace

int32_t GetGameScreenWidth() { return 800; }
int32_t GetGameScreenHeight() { return 600; }
bool IsMainWindowActive() { return g_bWindowActive; }
bool IsMainWindowMinimised() { return g_bWindowMinimised; }
void SetMainWindowActive(bool active) { g_bWindowActive = active; }
void SetMainWindowMinimised(bool minimised) { g_bWindowMinimised = minimised; }
uint32_t GetWheelMessageNumber() { return g_WheelMessage; }
uint32_t GetJoystickMessageNumber() { return g_JoystickMessage; }
bool HasFullScreenFailed() { return g_bFullScreenFailed; }
bool HasWindowFailed() { return g_bWindowFailed; }
void ResetScreenModeFallbacks() { g_bFullScreenFailed = g_bWindowFailed = false; }
void RequestDeferredClose() { g_bCloseDeferred = true; }
bool IsCloseDeferred() { return g_bCloseDeferred; }
void ForgetDeferredCloseForTest() { g_bCloseDeferred = false; }

uint64_t GetFreeDiskBytes(const char* path) {
  uint64_t bytes = 0;
  // A failed query reports exactly the amount CreateMainWindow asks for. Its test is "less than",
  // so an unknown amount of space does not stop the start.
  if (!port::QueryFreeDiskBytes(path, &bytes)) return 20000000;
  return bytes;
}

// Does not return without a window: too little disk space, no display or a failed creation each
// show a message and end the process. An unknown program folder skips the disk check.
void CreateMainWindow() {
  const std::string folder = GetModuleFolderText();
  if (!folder.empty()) {
    uint64_t freeBytes = GetFreeDiskBytes(folder.c_str());
    // Megabytes here are millions of bytes, cut to whole numbers in the message: 19,999,999 bytes
    // free reads as 19 MB against the 20 required.
    if (freeBytes < 20000000) {
      char name[256] = "";
      GetModuleBaseName(name, sizeof name);
      DString text;
      text.Format(
          "%s requires at least %i MB available hard drive space to run.\nYou only have %i MB "
          "Available.\nPlease free up more space in order to run %s.",
          name, 20, static_cast<int>(freeBytes / 1000000), name);
      port::PortMessageBox("Insufficient Space", text.GetText(), port::MB_OK);
      port::PortExitProcess(-1);
    }
  }
  const CStartupRecord* record = GetStartupRecord();
  std::string title = record != nullptr && record->m_pTitle != nullptr ? record->m_pTitle : "";
  port::HWND window =
      port::CreateMainWindow(title.c_str(), MainWindowProcedure, kCreationStyle, kAppWindowExStyle);
  // Tested before the general failure below, so that a missing display gets advice the user can
  // act on.
  if (window == nullptr && port::VideoHasNoDisplay()) {
    port::PortMessageBox(
        "Fatal Error",
        "Trovel cannot start: no display.  Run it on a desktop (DISPLAY or WAYLAND_DISPLAY naming a "
        "running display server), or set SDL_VIDEODRIVER=dummy to run it without a window.",
        port::MB_OK);
    port::PortExitProcess(-1);
  }
  if (window == nullptr) {
    ShowFatalDataError("FATAL ERROR", "Can't allocate my window");
    port::PortExitProcess(-1);
  }
  SetMainWindowHandle(window);
  port::FocusWindow(window);
  // Windows activates a window that takes the focus; SDL reports it only when the
  // desktop does, so the activation is queued here as Windows would send it.
  port::PostWindowMessage(window, port::WM_ACTIVATEAPP, 1, 0);
  port::PostWindowMessage(window, port::WM_ACTIVATE, port::WA_ACTIVE, 0);
  g_JoystickMessage = port::RegisterWindowMessage("MSJSTICK_VJOYD_MSGSTR");
  g_WheelMessage = port::RegisterWindowMessage("MSWHEEL_ROLLMSG");
}

void ResizeMainWindowToScreen() {
  port::SetWindowClientSize(port::GetMainWindow(), GetGameScreenWidth(), GetGameScreenHeight());
}

// Tries full screen and falls back to a window on failure. Once full screen has failed, later
// calls go straight to windowed mode until the flags are reset.
void SwitchToFullScreen() {
  if (g_bFullScreenFailed) {
    if (g_bWindowFailed) NoValidScreenMode();
    SwitchToWindowed(false);
    return;
  }
  port::SetWindowStyle(port::GetMainWindow(), kFullScreenStyle, kAppWindowExStyle);
  ResizeMainWindowToScreen();
  // Before a screen frame exists, just the window's style and size change; there is no mode to set
  // yet.
  if (!ScreenFrameExists()) return;
  if (GetScreenFrame()->SetMode(true)) {
    ScreenModeSet();
    return;
  }
  // Set before the fallback, because SwitchToWindowed reads it: if windowed mode fails too, it
  // ends the process instead of coming back here.
  g_bFullScreenFailed = true;
  if (g_bWindowFailed) NoValidScreenMode();
  SwitchToWindowed(false);
}

// With noFallback a failure leaves the mode unset and returns, unless full screen has already
// failed, which ends the process. Otherwise full screen is tried next.
void SwitchToWindowed(bool noFallback) {
  port::SetWindowStyle(port::GetMainWindow(), kWindowedStyle, kClientEdgeExStyle);
  ResizeMainWindowToScreen();
  if (!ScreenFrameExists()) return;
  if (GetScreenFrame()->SetMode(false)) {
    ScreenModeSet();
    return;
  }
  if (g_bFullScreenFailed) NoValidScreenMode();
  if (!noFallback) {
    // Recorded before the switch so that a failure in full screen finds both flags set and stops
    // there.
    g_bWindowFailed = true;
    SwitchToFullScreen();
  }
}

namespace {
CProfileZone g_RootZone("Root");
}

// One turn of the main loop: system events first, so that the tick sees fresh input and window
// state, then a postponed close, then the game's update, then a wait.
void RunMainLoopPass() {
  BeginProfileFrame();
  ProcessSystemEvents();
  // A close asked for while the game base is being constructed waits until that is done. The flag
  // is cleared first, so a pass run from within the close path does not start it again.
  if (g_bCloseDeferred && !IsGameBaseUnderConstruction()) {
    g_bCloseDeferred = false;
    RunClosePath();
  }
  bool foreground = g_bWindowActive && !g_bWindowMinimised;
  // Stays 0 when no game base exists, so the wait below is then given no time to sleep.
  float untilNextUpdate = 0.0f;
  if (CGameBase* game = GetGameBase()) {
    // The game is told of the change even in the background, where it gets no Tick.
    game->SetInForeground(foreground);
    if (foreground) untilNextUpdate = game->Tick();
  }
  EndProfileFrame();
  // Instead of polling the queue again at once: the next event or the next update's time,
  // whichever comes first (the background pump sleeps on its own).
  if (foreground && !CProfileZone::IsProfilingOn()) WaitForSystemEvents(untilNextUpdate);
}

namespace {

// Initialised at compile time, so hooks set from another file's static initialiser are not
// overwritten by a later constructor.
constinit SGameStartupHooks g_GameStartupHooks;

}  // namespace

void SetGameStartupHooks(const SGameStartupHooks& hooks) {
  g_GameStartupHooks = hooks;
  NoteHookInstalled("SetGameStartupHooks", hooks.m_CreateApplication != nullptr);
}

// The order matters: the startup record and command line are stored before anything may read them,
// and the instance lock is taken before leftover saves are removed, as they could belong to a
// running copy.
extern "C" TROVEL_EXPORT int StartGame(const CStartupRecord* pRecord) {
  KeepStartupRecord(pRecord);
  SetCommandLineText(port::GetProcessCommandLine().c_str());
  if (g_GameStartupHooks.m_RegisterFileTypes != nullptr) g_GameStartupHooks.m_RegisterFileTypes();

  const std::string folder = GetModuleFolderText();
  if (!port::AcquireSingleInstanceLock("TrovelCurrentlyRunning", folder.c_str())) {
    port::PortMessageBox("Program Already Running",
                         "This program is already running.  Click on the button on the Windows task bar to "
                         "activate it.",
                         port::MB_OK);
    return -1;
  }
  // Saves cut short by a crash leave their temporary files; this copy now owns the folder.
  if (!folder.empty()) port::RemoveLeftoverSaves(folder, std::string());

  CreateMainWindow();
  SetCurrentFolderFromModule();

  // Creating a scratch file shows whether the folder can be written. It runs after the current
  // folder is set, because the name is relative, and the file is closed before it is removed since
  // Windows refuses to delete a file held open this way.
  CFile test;
  if (!CFile_Open(test, "TestDestinationReadibility.txt", 35)) {
    ShowMessageBox(
        "Error",
        "Executable path is not writable.  If you launched the application directly from the CD, please "
        "run the installer to install the application.");
    return 0;
  }
  test.Close();
  std::remove("TestDestinationReadibility.txt");

  // File-open notifications are off just while the application object is created; the resume must
  // follow on the same path.
  SuspendFileOpenNotification();
  if (g_GameStartupHooks.m_CreateApplication == nullptr) RequireHook("SetGameStartupHooks");
  g_GameStartupHooks.m_CreateApplication();
  ResumeFileOpenNotification();

  // Start-up may leave the screen frame in windowed mode; this gives the window the matching style
  // and client size before the first pass.
  if (ScreenFrameExists() && !GetScreenFrame()->IsFullScreen()) {
    SwitchToWindowed(false);
  }
  for (;;) {
    RunMainLoopPass();
  }
}
