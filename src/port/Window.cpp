#include "port/Window.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <strings.h>

#undef None
#undef Status
#undef Bool
#undef Always

#include "port/Clipboard.h"
#include "port/Keys.h"
#include "port/Presenter.h"
#include "port/RawMouse.h"
#include "port/Termination.h"

namespace port {

namespace {

SDL_Window* g_Window = nullptr;
WindowProcedure g_Procedure = nullptr;
uint32_t g_Style = 0;
uint32_t g_ExStyle = 0;
bool g_FullScreen = false;
bool g_RecheckPointer = false;  // the window moved or changed size since the last poll
bool g_LaidOver = false;        // full screen without a window manager: the window covers the display
SDL_Rect g_WindowedBounds{0, 0, 800, 600};  // where it was before
std::deque<MSG> g_Queue;
uint32_t g_Buttons = 0;     // MK_ bits of the buttons held, as the last events left them
uint16_t g_Modifiers = 0;   // SDL key modifiers of the last key event
bool g_KeyDown[256] = {};   // virtual keys down, as seen by TranslateWindowMessage
bool g_ScanDown[512] = {};  // scan codes down, for the previous-state bit of key messages
int g_CursorCount = 0;
// The picture point a warp put the pointer over, and where on the screen that left it. A window
// manager that answers a change of mode late moves or resizes the window after the warp, and the
// pointer, left where it was on the screen, is then over another point: until it is moved or
// pressed, each change of the window's place puts it back over the point.
struct KeptPointer {
  bool active = false;
  int pictureX = 0, pictureY = 0;
  int rootX = 0, rootY = 0;
  uint32_t until = 0;
};
KeptPointer g_KeptPointer;
const uint32_t kKeepPointerMilliseconds = 10000;
bool g_VideoStarted = false;
bool g_NoDisplay = false;

bool IsHeadlessVideoDriver(const char* driver) {
  return driver != nullptr && (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0);
}

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
std::map<std::string, uint32_t, NoCase> g_RegisteredMessages;

HWND Handle() { return static_cast<HWND>(g_Window); }

void Queue(uint32_t message, WPARAM wParam, LPARAM lParam) {
  g_Queue.push_back(MSG{Handle(), message, wParam, lParam, SDL_GetTicks()});
}

WPARAM MouseKeyFlags() {
  WPARAM flags = g_Buttons;
  if (g_Modifiers & KMOD_SHIFT) flags |= MK_SHIFT;
  if (g_Modifiers & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

uint32_t ButtonBit(uint8_t button) {
  // clang-format off
  switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
  }
  // clang-format on
}

void QueueKey(const SDL_KeyboardEvent& key) {
  bool down = key.type == SDL_KEYDOWN;
  g_Modifiers = key.keysym.mod;
  uint32_t scan = ScancodeToPcScanCode(key.keysym.scancode);
  uint32_t vk = KeyToVirtualKey(key.keysym.scancode, key.keysym.sym);
  if (scan == 0 && vk == 0) {
    return;
  }
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  bool control = (key.keysym.mod & KMOD_CTRL) != 0;
  // Windows sends the system variants while Alt is held (without Ctrl: AltGr types
  // characters), and for F10.
  bool system = (alt && !control) || vk == VK_MENU || vk == VK_F1 + 9;
  uint32_t lParam = 1u | ((scan & 0x1FF) << 16);
  if (alt) lParam |= 1u << 29;
  if (down) {
    if (g_ScanDown[scan & 0x1FF] || key.repeat) lParam |= 1u << 30;
  } else {
    lParam |= (1u << 30) | (1u << 31);
  }
  g_ScanDown[scan & 0x1FF] = down;
  uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Queue(message, vk, static_cast<LPARAM>(lParam));
  // The keyboard's context-menu request, as Windows makes it for the Applications key and
  // Shift+F10: the position -1, -1 says it came from the keyboard.
  bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  if (down && (vk == VK_APPS || (vk == VK_F1 + 9 && shift))) {
    Queue(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), static_cast<LPARAM>(-1));
  }
}

void QueueText(const char* utf8) {
  bool alt = (g_Modifiers & KMOD_ALT) != 0 && (g_Modifiers & KMOD_CTRL) == 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    uint32_t c = *p;
    int extra = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      extra = 1;
    }
    ++p;
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) {
      c = (c << 6) | (*p & 0x3F);
    }
    int byte = UnicodeToCp1252(c);
    if (byte > 0) {
      Queue(alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(byte), 1);
    }
  }
}

void QueueWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Queue(WM_ACTIVATEAPP, 1, 0);
      Queue(WM_ACTIVATE, WA_ACTIVE, 0);
      Queue(WM_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Queue(WM_ACTIVATE, WA_INACTIVE, 0);
      Queue(WM_ACTIVATEAPP, 0, 0);
      Queue(WM_KILLFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Queue(WM_SIZE, SIZE_MINIMIZED, 0);
      Queue(WM_ACTIVATE, WA_INACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // Presents send only what changed: the window lost the rest of the picture.
      GetPresenter()->InvalidateWindow();
      int w = 0, h = 0;
      if (g_Window != nullptr) SDL_GetWindowSize(g_Window, &w, &h);
      Queue(WM_SIZE, SIZE_RESTORED, MakeLParam(w, h));
      g_RecheckPointer = true;
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      Queue(WM_MOVE, 0, MakeLParam(window.data1, window.data2));
      g_RecheckPointer = true;
      break;
    case SDL_WINDOWEVENT_ENTER:
      g_RecheckPointer = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      GetPresenter()->InvalidateWindow();
      Queue(WM_PAINT, 0, 0);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      Queue(WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), MakeLParam(HTNOWHERE, WM_MOUSEMOVE));
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Queue(WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

// SDL's own show and hide wait in XIfEvent for the server's map or unmap notice, which a window
// manager that is just starting (or one that keeps the window unmapped) may never send: on X11
// the request is made here and SDL learns of the result from its event queue.
void ShowWithoutWaiting(bool show) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(g_Window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    if (show) {
      XMapRaised(display, info.info.x11.window);
    } else {
      XWithdrawWindow(display, info.info.x11.window, DefaultScreen(display));
    }
    XFlush(display);
    return;
  }
  if (show) {
    SDL_ShowWindow(g_Window);
  } else {
    SDL_HideWindow(g_Window);
  }
}

// The pointer asked of the X server: on the screen and in the window. False elsewhere.
bool QueryX11Pointer(int* rootX, int* rootY, int* x, int* y) {
  if (g_Window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(g_Window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Window root = 0, child = 0;
  unsigned int mask = 0;
  return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, rootX, rootY, x, y,
                       &mask) != 0;
}

void KeepPointerOver(int pictureX, int pictureY) {
  int x = 0, y = 0;
  g_KeptPointer.active = QueryX11Pointer(&g_KeptPointer.rootX, &g_KeptPointer.rootY, &x, &y);
  g_KeptPointer.pictureX = pictureX;
  g_KeptPointer.pictureY = pictureY;
  g_KeptPointer.until = SDL_GetTicks() + kKeepPointerMilliseconds;
}

void FollowKeptPointer() {
  if (!g_KeptPointer.active) return;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  // Moved since by its user, or too long ago to be the answer to the warp's own change.
  if (SDL_TICKS_PASSED(SDL_GetTicks(), g_KeptPointer.until) || !QueryX11Pointer(&rootX, &rootY, &x, &y) ||
      rootX != g_KeptPointer.rootX || rootY != g_KeptPointer.rootY) {
    g_KeptPointer.active = false;
    return;
  }
  int wantedX = g_KeptPointer.pictureX, wantedY = g_KeptPointer.pictureY;
  GetPresenter()->PictureToWindow(wantedX, wantedY);
  if (wantedX == x && wantedY == y) return;
  SDL_WarpMouseInWindow(g_Window, wantedX, wantedY);
  if (!QueryX11Pointer(&g_KeptPointer.rootX, &g_KeptPointer.rootY, &x, &y)) g_KeptPointer.active = false;
}

// The picture moved under a pointer that did not, and moves read before the change carry
// places in the window as it was: as Windows does, one more move, after them, says where the
// pointer is now (asked of the display, not of SDL's last event).
void RecheckPointer() {
  g_RecheckPointer = false;
  if (g_Window == nullptr || IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver())) return;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowSize(g_Window, &width, &height);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(g_Window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    // SDL's own idea of the window's place may still be the old one.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &x, &y,
                       &mask))
      return;
  } else {
    int left = 0, top = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(g_Window, &left, &top);
    x -= left;
    y -= top;
  }
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  GetPresenter()->WindowToPicture(x, y);
  Queue(WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(x, y));
}

void PollSdl() {
  if (TakeTerminationRequest()) Queue(WM_CLOSE, 0, 0);
  if (!g_VideoStarted) {
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    QueueMessagesForSdlEvent(event);
  }
  if (g_RecheckPointer) {
    FollowKeptPointer();
    RecheckPointer();
  }
}

}  // namespace

bool InitVideo() {
  if (g_VideoStarted) {
    return true;
  }
  g_NoDisplay = false;
  InstallTerminationHandlers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    g_NoDisplay = true;
    return false;
  }
  // Without a display SDL falls back to its offscreen driver, and the game would run
  // unseen for ever: headless only when asked for.
  if (IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver()) &&
      !IsHeadlessVideoDriver(std::getenv("SDL_VIDEODRIVER"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_NoDisplay = true;
    return false;
  }
  g_VideoStarted = true;
  return true;
}

bool VideoHasNoDisplay() { return g_NoDisplay; }

void QueueMessagesForSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      QueueKey(event.key);
      break;
    case SDL_TEXTINPUT:
      QueueText(event.text.text);
      break;
    case SDL_MOUSEMOTION: {
      // A scaled picture takes the pointer in its own pixels.
      int x = event.motion.x, y = event.motion.y;
      GetPresenter()->WindowToPicture(x, y);
      Queue(WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
      Queue(WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(x, y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (down) g_KeptPointer.active = false;  // pressed where it is: it stays there
      uint32_t bit = ButtonBit(event.button.button);
      if (bit == 0) break;
      if (down)
        g_Buttons |= bit;
      else
        g_Buttons &= ~bit;
      // The second press of a double click arrives as the double-click message.
      bool dbl = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
      uint32_t message = 0;
      WPARAM extra = 0;
      // clang-format off
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
        default:
          message = down ? (dbl ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
          extra = static_cast<WPARAM>(event.button.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2) << 16;
          break;
      }
      // clang-format on
      int x = event.button.x, y = event.button.y;
      GetPresenter()->WindowToPicture(x, y);
      Queue(message, MouseKeyFlags() | extra, MakeLParam(x, y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      int x = 0, y = 0;
      if (g_VideoStarted) SDL_GetGlobalMouseState(&x, &y);
      WPARAM wParam =
          (MouseKeyFlags() & 0xFFFF) |
          (static_cast<WPARAM>(static_cast<uint16_t>(notches * static_cast<int>(WHEEL_DELTA))) << 16);
      Queue(WM_MOUSEWHEEL, wParam, MakeLParam(x, y));
      break;
    }
    case SDL_WINDOWEVENT:
      QueueWindowEvent(event.window);
      break;
    case SDL_QUIT:
      // A signal or the session asks to end: the same as closing the window.
      Queue(WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

HWND CreateMainWindow(const char* title, WindowProcedure procedure, uint32_t style, uint32_t exStyle) {
  if (g_Window != nullptr) {
    return Handle();
  }
  if (!InitVideo()) {
    return nullptr;
  }
  // Made with its final look: framed, so a window manager decorates it as a window and takes
  // the frame away itself in full screen. Its borders are never changed afterwards (SDL waits
  // without limit for a mapped window to become viewable when they are).
  g_Window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              800, 600, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (g_Window == nullptr) {
    return nullptr;
  }
  g_Procedure = procedure;
  SDL_StartTextInput();
  g_Style = style;
  g_ExStyle = exStyle;
  if (style & WS_VISIBLE) ShowWithoutWaiting(true);
  return Handle();
}

HWND GetMainWindow() { return Handle(); }

void DestroyMainWindow() {
  if (g_Window != nullptr) {
    // The window's surface goes with it, and whatever draws into it must know.
    GetPresenter()->Close();
    SDL_DestroyWindow(g_Window);
    g_Window = nullptr;
  }
  g_Procedure = nullptr;
  g_FullScreen = false;
  g_LaidOver = false;
  g_KeptPointer.active = false;
}

namespace {

// An X display without a window manager acts on no full-screen request, yet SDL then takes the
// window for the size of the desktop and lays the picture out for a window it does not have.
bool IsUnmanagedX11() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(g_Window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return true;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool managed = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return !managed;
}

}  // namespace

// The frame follows the mode (full screen has none), so a style changes only what is shown.
void SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle) {
  if (window == nullptr || window != Handle()) return;
  const bool wasVisible = (g_Style & WS_VISIBLE) != 0;
  g_Style = style;
  g_ExStyle = exStyle;
  if (((style & WS_VISIBLE) != 0) != wasVisible) ShowWithoutWaiting((style & WS_VISIBLE) != 0);
}

uint32_t GetWindowStyle(HWND window) { return window == Handle() ? g_Style : 0; }

void SetWindowClientSize(HWND window, int width, int height) {
  if (window == nullptr || window != Handle() || width <= 0 || height <= 0) return;
  if (!g_FullScreen) {
    SDL_SetWindowSize(g_Window, width, height);
  }
}

void SetWindowTitle(HWND window, const char* title) {
  if (window != nullptr && window == Handle()) SDL_SetWindowTitle(g_Window, title != nullptr ? title : "");
}

bool IsIconic(HWND window) {
  return window != nullptr && window == Handle() &&
         (SDL_GetWindowFlags(g_Window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool IsWindowFocused(HWND window) {
  return window != nullptr && window == Handle() &&
         (SDL_GetWindowFlags(g_Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool IsWindowFullScreen(HWND window) { return window != nullptr && window == Handle() && g_FullScreen; }

void SetWindowFullScreen(HWND window, bool fullScreen) {
  if (window == nullptr || window != Handle()) return;
  // There the window itself is laid over the whole display, which SDL's request would not do,
  // and put back where it was when it leaves.
  if (fullScreen && IsUnmanagedX11()) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(g_Window), &bounds) == 0) {
      if (!g_LaidOver) {
        SDL_GetWindowPosition(g_Window, &g_WindowedBounds.x, &g_WindowedBounds.y);
        SDL_GetWindowSize(g_Window, &g_WindowedBounds.w, &g_WindowedBounds.h);
      }
      SDL_SetWindowPosition(g_Window, bounds.x, bounds.y);
      SDL_SetWindowSize(g_Window, bounds.w, bounds.h);
      g_LaidOver = true;
    }
    g_FullScreen = true;
    return;
  }
  if (!fullScreen && g_LaidOver) {
    g_LaidOver = false;
    SDL_SetWindowSize(g_Window, g_WindowedBounds.w, g_WindowedBounds.h);
    SDL_SetWindowPosition(g_Window, g_WindowedBounds.x, g_WindowedBounds.y);
    g_FullScreen = false;
    return;
  }
  // SDL waits a moment (a tenth of a second at most) for the window manager's answer.
  if (SDL_SetWindowFullscreen(g_Window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    g_FullScreen = fullScreen;
  }
}

void FocusWindow(HWND window) {
  if (window != nullptr && window == Handle()) SDL_RaiseWindow(g_Window);
}

bool PeekWindowMessage(MSG* message) {
  if (g_Queue.empty()) {
    PumpRawMouseSource();
    PumpClipboard();
    PollSdl();
  }
  if (g_Queue.empty()) {
    return false;
  }
  *message = g_Queue.front();
  g_Queue.pop_front();
  return true;
}

bool WaitForWindowMessage(uint32_t milliseconds) {
  if (!g_Queue.empty()) return true;
  PumpRawMouseSource();
  if (!g_Queue.empty()) return true;
  if (!g_VideoStarted) {
    SDL_Delay(milliseconds);
    return false;
  }
  SDL_Event event;
  // A headless driver has nothing to wait on and SDL would poll it every millisecond: one look,
  // then a plain sleep.
  const bool headless = IsHeadlessVideoDriver(SDL_GetCurrentVideoDriver());
  if (headless) {
    if (SDL_PollEvent(&event) == 0) {
      SDL_Delay(milliseconds);
      if (SDL_PollEvent(&event) == 0) return false;
    }
  } else if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(milliseconds, 0x7FFFFFFF))) ==
             0) {
    return false;
  }
  QueueMessagesForSdlEvent(event);
  return true;
}

void TranslateWindowMessage(const MSG* message) {
  if (message == nullptr) return;
  bool down = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
  bool up = message->message == WM_KEYUP || message->message == WM_SYSKEYUP;
  if (!down && !up) return;
  uint32_t vk = static_cast<uint32_t>(message->wParam & 0xFF);
  g_KeyDown[vk] = down;
  if (message->message != WM_KEYDOWN) return;
  uint32_t c = ControlCharacterOfKey(vk, g_KeyDown[VK_CONTROL], g_KeyDown[VK_MENU]);
  if (c != 0) {
    // Windows hands the character out right after its key.
    g_Queue.push_front(MSG{message->hwnd, WM_CHAR, c, message->lParam, message->time});
  }
}

LRESULT DispatchWindowMessage(const MSG* message) {
  if (message == nullptr) return 0;
  if (g_Procedure != nullptr) {
    return g_Procedure(message->hwnd, message->message, message->wParam, message->lParam);
  }
  return DefWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostWindowMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  g_Queue.push_back(MSG{window, message, wParam, lParam, g_VideoStarted ? SDL_GetTicks() : 0});
}

void PostQuitMessage(int exitCode) { PostWindowMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

LRESULT SendWindowMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (g_Procedure != nullptr) {
    return g_Procedure(window, message, wParam, lParam);
  }
  return DefWindowProcedure(window, message, wParam, lParam);
}

LRESULT DefWindowProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_SYSKEYDOWN:
      if ((wParam & 0xFF) == VK_F1 + 3) {  // Alt+F4
        PostWindowMessage(window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        PostWindowMessage(window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_CLOSE:
      return SendWindowMessage(window, WM_DESTROY, 0, 0);
    default:
      return 0;
  }
}

void ClearMessageQueue() {
  if (g_VideoStarted) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  g_Queue.clear();
}

uint32_t RegisterWindowMessage(const char* name) {
  if (name == nullptr || *name == 0) return 0;
  auto it = g_RegisteredMessages.find(name);
  if (it != g_RegisteredMessages.end()) return it->second;
  uint32_t number = 0xC000 + static_cast<uint32_t>(g_RegisteredMessages.size());
  if (number > 0xFFFF) return 0;
  g_RegisteredMessages.emplace(name, number);
  return number;
}

int ShowCursor(bool show) {
  g_CursorCount += show ? 1 : -1;
  if (g_VideoStarted) {
    SDL_ShowCursor(g_CursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
  return g_CursorCount;
}

int GetCursorDisplayCount() { return g_CursorCount; }

bool DesktopToPicture(int& x, int& y) {
  if (g_Window == nullptr) return false;
  int left = 0, top = 0;
  SDL_GetWindowPosition(g_Window, &left, &top);
  x -= left;
  y -= top;
  GetPresenter()->WindowToPicture(x, y);
  return true;
}

double PictureScaleOfDesktop() {
  if (g_Window == nullptr) return 1.0;
  const PictureRect area = GetPresenter()->ShownArea();
  const int shown = area.right - area.left;
  return shown > 0 ? static_cast<double>(GetPresenter()->Width()) / shown : 1.0;
}

void WarpPointerInWindow(HWND window, int x, int y) {
  if (window == nullptr || window != Handle()) return;
  const int pictureX = x, pictureY = y;
  GetPresenter()->PictureToWindow(x, y);
  SDL_WarpMouseInWindow(g_Window, x, y);
  KeepPointerOver(pictureX, pictureY);
}

bool IsPointerInWindow(HWND window) {
  return window != nullptr && window == Handle() && g_Window != nullptr && SDL_GetMouseFocus() == g_Window;
}

void ClipCursorToWindow(bool clip) {
  if (g_Window != nullptr) SDL_SetWindowGrab(g_Window, clip ? SDL_TRUE : SDL_FALSE);
}

void SleepMilliseconds(uint32_t milliseconds) { SDL_Delay(milliseconds); }

}  // namespace port
