// The main window and its message queue. SDL events become window messages with the
// Windows numbering and wParam/lParam bit layouts, so the engine's message pump and
// window procedure read them as they were written: scan code in bits 16 to 24 of a key
// message (256 added for extended keys), wheel delta in the high word at 120 a notch,
// signed 16-bit client coordinates.
//
// Messages reach the queue from three places: SDL events (translated when the queue is
// polled), PostWindowMessage, and tests (PostWindowMessage with a scripted sequence).
#pragma once

#include <cstdint>

union SDL_Event;

namespace port {

using HWND = void*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct MSG {
  HWND hwnd;
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;  // milliseconds tick when queued
};

using WindowProcedure = LRESULT (*)(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

enum : uint32_t {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ERASEBKGND = 0x0014,
  WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020,
  WM_CONTEXTMENU = 0x007B,
  WM_INPUT = 0x00FF,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_SYSCOMMAND = 0x0112,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_MOUSEWHEEL = 0x020A,
  WM_XBUTTONDOWN = 0x020B,
  WM_XBUTTONUP = 0x020C,
  WM_XBUTTONDBLCLK = 0x020D,
  WM_QUERYNEWPALETTE = 0x030F,
  WM_PALETTEISCHANGING = 0x0310,
  WM_USER = 0x0400,
  WM_APP = 0x8000,
};

enum : uint32_t {
  MK_LBUTTON = 0x0001,
  MK_RBUTTON = 0x0002,
  MK_SHIFT = 0x0004,
  MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010,
  MK_XBUTTON1 = 0x0020,
  MK_XBUTTON2 = 0x0040,
  XBUTTON1 = 0x0001,
  XBUTTON2 = 0x0002,
  WA_INACTIVE = 0,
  WA_ACTIVE = 1,
  WA_CLICKACTIVE = 2,
  SIZE_RESTORED = 0,
  SIZE_MINIMIZED = 1,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  SC_KEYMENU = 0xF100,
  SC_CLOSE = 0xF060,
  WHEEL_DELTA = 120,
};

// Window styles that the main window switches between; only these bits are read.
enum : uint32_t {
  WS_POPUP = 0x80000000,
  WS_VISIBLE = 0x10000000,
  WS_CAPTION = 0x00C00000,
  WS_SYSMENU = 0x00080000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_APPWINDOW = 0x00040000,
};

inline uint16_t LoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint16_t HiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline LPARAM MakeLParam(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>((static_cast<uint16_t>(lo)) |
                                                   (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16)));
}

// Creates the one main window, 800 x 600 and framed, shown at once when the style has
// WS_VISIBLE. Null when SDL's video cannot start or the window cannot be made; a second call
// returns the first. Nothing here waits on the window manager without a limit.
HWND CreateMainWindow(const char* title, WindowProcedure procedure, uint32_t style, uint32_t exStyle);
HWND GetMainWindow();
void DestroyMainWindow();

// The style is kept for the engine; of its bits only WS_VISIBLE acts (the frame comes and goes
// with full screen, SetWindowFullScreen).
void SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle);
uint32_t GetWindowStyle(HWND window);
void SetWindowClientSize(HWND window, int width, int height);
void SetWindowTitle(HWND window, const char* title);
bool IsIconic(HWND window);
bool IsWindowFocused(HWND window);
bool IsWindowFullScreen(HWND window);
void FocusWindow(HWND window);

// Message queue. PeekWindowMessage removes the oldest message (SDL events are translated
// into the queue first); false when the queue is empty.
bool PeekWindowMessage(MSG* message);
// Waits until a message is queued (an SDL event arrives) or the milliseconds have passed;
// true when one is. The queue is left for PeekWindowMessage.
bool WaitForWindowMessage(uint32_t milliseconds);
// Generates the characters Windows makes from key-down messages and SDL does not
// (Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+A to Ctrl+Z as 1 to 26).
void TranslateWindowMessage(const MSG* message);
LRESULT DispatchWindowMessage(const MSG* message);
void PostWindowMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT SendWindowMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Drops every queued message (tests start from a clean queue).
void ClearMessageQueue();

// Queues the window messages that one SDL event stands for. The queue's poll calls it;
// tests call it with events they make.
void QueueMessagesForSdlEvent(const SDL_Event& event);
// Starts SDL's video and event parts once; false when no video driver can start, or when
// only a headless one could and the environment did not ask for it
// (SDL_VIDEODRIVER=dummy or offscreen).
bool InitVideo();
// True after InitVideo failed for want of a display.
bool VideoHasNoDisplay();

// Desktop full screen (the picture scaled to fit, sides kept) or a framed window.
void SetWindowFullScreen(HWND window, bool fullScreen);

// Names a message number in 0xC000..0xFFFF; the same name always gives the same number.
uint32_t RegisterWindowMessage(const char* name);

// Windows-style cursor display count: visible while the count is at least 0.
int ShowCursor(bool show);
int GetCursorDisplayCount();
// Moves the pointer to a pixel of the picture (a point of the window when it is not scaled).
void WarpPointerInWindow(HWND window, int x, int y);
// A point of the desktop as a pixel of the picture, kept inside it; false without a window.
bool DesktopToPicture(int& x, int& y);
// Picture pixels per desktop pixel as the window shows the picture now (1 without a window).
double PictureScaleOfDesktop();
// Whether the pointer is over the window (SDL's mouse focus).
bool IsPointerInWindow(HWND window);
// Keeps the pointer inside the main window, or lets it go.
void ClipCursorToWindow(bool clip);

void SleepMilliseconds(uint32_t milliseconds);

}  // namespace port
