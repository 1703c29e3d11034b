// The main window, its two presentation styles and the switch between them, and the
// process-wide window state that the pump and the window procedure keep.
#pragma once

#include <cstdint>

class CGameBase;

int32_t GetGameScreenWidth();   // 800
int32_t GetGameScreenHeight();  // 600

// Window styles: created as a pop-up, full screen as a bare pop-up, windowed with a caption.
enum : uint32_t {
  kCreationStyle = 0x90080000,
  kFullScreenStyle = 0x90000000,
  kWindowedStyle = 0x10CA0000,
  kAppWindowExStyle = 0x40000,
  kClientEdgeExStyle = 0x200,
};

bool IsMainWindowActive();
bool IsMainWindowMinimised();
void SetMainWindowActive(bool active);
void SetMainWindowMinimised(bool minimised);
uint32_t GetWheelMessageNumber();
uint32_t GetJoystickMessageNumber();

// Creates the main window or ends the process (free-space check first).
void CreateMainWindow();
// Free bytes of the drive that holds path; 20,000,000 when the query fails.
uint64_t GetFreeDiskBytes(const char* path);
void ResizeMainWindowToScreen();
void SwitchToFullScreen();
void SwitchToWindowed(bool noFallback);
bool HasFullScreenFailed();
bool HasWindowFailed();
// Tests start from fresh fallback flags.
void ResetScreenModeFallbacks();

// One pass of the main loop; the loop itself never returns.
void RunMainLoopPass();

// What StartGame asks of the game above the engine: registering its file types with the
// desktop before the window exists, and creating its application object (the engine
// start-up runs in its constructor). The game installs both at program load; a missing one
// is skipped.
struct SGameStartupHooks {
  void (*m_RegisterFileTypes)() = nullptr;
  CGameBase* (*m_CreateApplication)() = nullptr;
};
void SetGameStartupHooks(const SGameStartupHooks& hooks);

// A close asked for while the game base was still being built; acted on by the main loop.
void RequestDeferredClose();
bool IsCloseDeferred();
void ForgetDeferredCloseForTest();
