/*
 * Empties the window message queue, turns messages into mouse and keyboard state, and lets the
 * main window react to them. ProcessSystemEvents hands a message to RecordInput first and then
 * dispatches it; MainWindowProcedure offers it to the installed hooks before its own switch. The
 * procedure sets the active and minimised flags, and the pump reads them to decide whether to slow
 * down. A close request ends in RunClosePath, which either defers the close or ends the process,
 * so code after a dispatch may not run.
 */
#include "platform/MessagePump.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Application.h"
#include "core/ExitSavers.h"
#include "core/KeyTranslation.h"
#include "core/Profiling.h"
#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/SoundDevice.h"
#include "port/Clock.h"
#include "port/Exit.h"
#include "port/Keys.h"

namespace {

bool g_bInPump = false;
// Called in the order they were added. Nothing filters duplicates, so a hook added twice runs
// twice for a message that no hook handles.
std::vector<WindowMessageHook> g_Hooks;
CProfileZone g_PumpZone("ProcessSystemEvents");
// Scales a wheel delta so that 120 becomes 1.0 and -60 becomes -0.5.
const float kWheelFactor = 0.008333334f;

void RecordInput(const port::MSG& m) {
  using namespace port;
  CMouse* mouse = GetMouse();
  CKeyboard* keyboard = GetKeyboard();
  // This number is known at run time, so it cannot be a case of the switch. The test against zero
  // keeps message 0 from counting as a wheel turn while no number is registered. The delta sits in
  // the low word here, but in the high word of WM_MOUSEWHEEL.
  if (m.message == GetWheelMessageNumber() && m.message != 0) {
    mouse->AddWheel(static_cast<float>(static_cast<int16_t>(LoWord(m.wParam))) * kWheelFactor);
    return;
  }
  switch (m.message) {
    case WM_MOUSEWHEEL:
      mouse->AddWheel(static_cast<float>(static_cast<int16_t>(HiWord(m.wParam))) * kWheelFactor);
      break;
    case WM_MOUSEMOVE: {
      // A move message also tells which buttons are held, so a release that happened outside the
      // window is caught up here. With just the left button held, set holds the left bit and clear
      // holds the right and middle bits.
      uint32_t set = 0, clear = 0;
      (m.wParam & MK_LBUTTON ? set : clear) |= CMouse::BUTTON_LEFT;
      (m.wParam & MK_RBUTTON ? set : clear) |= CMouse::BUTTON_RIGHT;
      (m.wParam & MK_MBUTTON ? set : clear) |= CMouse::BUTTON_MIDDLE;
      mouse->SetButtonBits(set, clear);
      // The cast to 16 signed bits keeps coordinates left of or above the client area negative:
      // 0xFFFB is read as -5, which then becomes 0. The upper end is not limited here.
      int32_t x = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(m.lParam)));
      int32_t y = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(m.lParam)));
      mouse->SetPositionFromSystem(x < 0 ? 0 : x, y < 0 ? 0 : y);
      if (IsMainWindowActive()) mouse->SystemCursorOff();
      break;
    }
    // clang-format off
    case WM_LBUTTONDOWN: mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0); break;
    case WM_LBUTTONUP: mouse->SetButtonBits(0, CMouse::BUTTON_LEFT); break;
    case WM_RBUTTONDOWN: mouse->SetButtonBits(CMouse::BUTTON_RIGHT, 0); break;
    case WM_RBUTTONUP: mouse->SetButtonBits(0, CMouse::BUTTON_RIGHT); break;
    case WM_MBUTTONDOWN: mouse->SetButtonBits(CMouse::BUTTON_MIDDLE, 0); break;
    case WM_MBUTTONUP: mouse->SetButtonBits(0, CMouse::BUTTON_MIDDLE); break;
    // clang-format on
    case WM_LBUTTONDBLCLK:
      // Windows sends the double-click message in place of the second button-down, so the button
      // has to be set as held here too.
      mouse->SetDoubleClickBits(CMouse::BUTTON_LEFT);
      mouse->SetButtonBits(CMouse::BUTTON_LEFT, 0);
      break;
    case WM_RBUTTONDBLCLK:
      mouse->SetDoubleClickBits(CMouse::BUTTON_RIGHT);
      mouse->SetButtonBits(CMouse::BUTTON_RIGHT, 0);
      break;
    case WM_MBUTTONDBLCLK:
      mouse->SetDoubleClickBits(CMouse::BUTTON_MIDDLE);
      mouse->SetButtonBits(CMouse::BUTTON_MIDDLE, 0);
      break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK: {
      // The high word names the extra button; a value other than XBUTTON1 counts as the second
      // one.
      uint32_t bit = HiWord(m.wParam) == XBUTTON1 ? CMouse::BUTTON_X1 : CMouse::BUTTON_X2;
      if (m.message == WM_XBUTTONUP) {
        mouse->SetButtonBits(0, bit);
      } else {
        if (m.message == WM_XBUTTONDBLCLK) mouse->SetDoubleClickBits(bit);
        mouse->SetButtonBits(bit, 0);
      }
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      keyboard->AddTypedChar(TranslateVirtualKey(static_cast<uint32_t>(m.wParam)));
      // Bits 16 to 24 of lParam hold the scan code and the extended-key flag, giving an index from
      // 0 to 511. For example, 0x01480001 gives 0x148. KeyUp must use the same extraction, or the
      // key would stay held.
      keyboard->KeyDown((static_cast<uint32_t>(m.lParam) >> 16) & 0x1FF);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      keyboard->KeyUp((static_cast<uint32_t>(m.lParam) >> 16) & 0x1FF);
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      keyboard->AddTypedChar(static_cast<uint32_t>(m.wParam & 0xFF));
      break;
    case WM_CONTEXTMENU:
      keyboard->AddTypedChar(18);
      break;
    default:
      break;
  }
}

}  // namespace

void ProcessSystemEvents() {
  if (g_bInPump) return;
  // The close path ends the process from inside a dispatch; the guard keeps the flag
  // right for anything that unwinds instead.
  struct Guard {
    Guard() {
      g_bInPump = true;
      g_PumpZone.Enter();
    }
    ~Guard() {
      g_PumpZone.Leave();
      g_bInPump = false;
    }
  } guard;
  port::MSG message;
  for (;;) {
    // Worked out again for each message, because the dispatch below can change both flags.
    bool foreground = IsMainWindowActive() && !IsMainWindowMinimised();
    // In the background the loop sleeps before each look at the queue, so an empty queue costs one
    // sleep of 100 ms and waiting messages are taken at most about ten a second.
    if (!foreground) port::SleepMilliseconds(100);
    bool got = port::PeekWindowMessage(&message);
    if (!foreground) SetMainWindowMinimised(port::IsIconic(port::GetMainWindow()));
    if (!got) break;
    // Recorded before the dispatch, so that hooks and the window procedure find input state that
    // already includes this message.
    RecordInput(message);
    port::TranslateWindowMessage(&message);
    port::DispatchWindowMessage(&message);
  }
}

void WaitForSystemEvents(float seconds) {
  // The negated comparison also returns for a NaN, which would fail a plain test for zero or less.
  if (!(seconds > 0.0f) || port::SkipRealWait()) return;
  const float milliseconds = std::min(seconds * 1000.0f, 100.0f);
  // Rounding up keeps a short wait from becoming zero: 0.0004 s is 0.4 ms and waits 1 ms, while 2
  // s is cut to 100 ms.
  port::WaitForWindowMessage(static_cast<uint32_t>(std::ceil(milliseconds)));
}

void AddWindowMessageHook(WindowMessageHook hook) {
  if (hook != nullptr) g_Hooks.push_back(hook);
}

// Removes the first match, so a hook added twice needs two removals. A hook that is not in the
// list changes nothing.
void RemoveWindowMessageHook(WindowMessageHook hook) {
  for (auto it = g_Hooks.begin(); it != g_Hooks.end(); ++it) {
    if (*it == hook) {
      g_Hooks.erase(it);
      return;
    }
  }
}

void RunClosePath() {
  if (IsGameBaseUnderConstruction()) {
    // The pump runs inside the start-up; deleting a half-built game base is not safe.
    RequestDeferredClose();
    return;
  }
  if (GetSoundDevice() != nullptr) GetSoundDevice()->Sound_StopAllSounds();
  SetApplicationClosing(true);
  // The global pointer is cleared before the delete, so that messages handled while the destructor
  // runs do not reach a half-destroyed game.
  if (CGameBase* game = GetGameBase()) {
    ClearGameBase();
    delete game;
  }
  // The process ends without static destructors: what they would have saved is saved here.
  RunExitSavers();
  port::PortExitProcess(0);
}

port::LRESULT MainWindowProcedure(port::HWND window, uint32_t message, port::WPARAM wParam,
                                  port::LPARAM lParam) {
  using namespace port;
  CWindowHookResult hookResult{0, false};
  // Walked by index with the size read at each step, because a hook may add another one and so
  // move the vector's storage. The first hook that marks the message handled decides the result,
  // and the switch below is skipped.
  for (size_t i = 0; i < g_Hooks.size(); ++i) {
    g_Hooks[i](window, message, wParam, lParam, &hookResult);
    if (hookResult.m_bHandled) return hookResult.m_Result;
  }
  if (message != 0 && message == GetJoystickMessageNumber()) {
    return DefWindowProcedure(window, message, wParam, lParam);
  }
  CGameBase* game = GetGameBase();
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
      // Refreshed before SetActive, whose argument depends on it.
      SetMainWindowMinimised(IsIconic(window));
      if (game != nullptr) game->SetActive(IsMainWindowActive() && !IsMainWindowMinimised());
      return DefWindowProcedure(window, message, wParam, lParam);
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP: {
      SetMainWindowMinimised(IsIconic(window));
      uint16_t state = LoWord(wParam);
      // One test serves both messages: WM_ACTIVATE sends 1 or 2 for an activated window and
      // WM_ACTIVATEAPP sends 1, while 0 means that activation was lost.
      SetMainWindowActive(state == 1 || state == 2);
      bool foreground = IsMainWindowActive() && !IsMainWindowMinimised();
      if (game != nullptr) {
        game->SetActive(foreground);
        // A key released while another window has the focus sends its key-up there; without the
        // reset it would still look held.
        GetKeyboard()->Reset(true);
        game->ResetTimingStats();
      }
      if (!foreground) GetMouse()->ReleaseCursorClip();
      return DefWindowProcedure(window, message, wParam, lParam);
    }
    case WM_PAINT:
      // Full screen is a window here too, with no flip to bring the picture back.
      if (ScreenFrameExists()) {
        CScreenFrame* screen = GetScreenFrame();
        screen->PresentRect(CRect{0, 0, screen->GetWidth(), screen->GetHeight()});
      }
      return 1;
    // A nonzero answer tells Windows that the background is taken care of, so it is not erased
    // before the picture is painted.
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      // The low word is the hit-test result. Over the client area the game's cursor applies; over
      // the frame or caption the system cursor is switched on and Windows picks its shape.
      if (LoWord(static_cast<uintptr_t>(lParam)) == HTCLIENT) {
        GetMouse()->RefreshSystemCursor();
        return 1;
      }
      GetMouse()->SystemCursorOn();
      return DefWindowProcedure(window, message, wParam, lParam);
    case WM_SYSKEYDOWN: {
      uint32_t key = static_cast<uint32_t>(wParam & 0xFF);
      // Returning 0 withholds these keys from the default handling. The pump has already recorded
      // them as input.
      if (key == 18 || key == 32 || key == 91 || key == 92 || key == 93 || key == 121) return 0;
      return DefWindowProcedure(window, message, wParam, lParam);
    }
    case WM_SYSKEYUP:
      // Acts on the release, because a held key repeats its key-down and would toggle the mode
      // over and over.
      if ((wParam & 0xFF) == 13 && ScreenFrameExists()) {
        if (GetScreenFrame()->IsFullScreen()) {
          SwitchToWindowed(false);
        } else {
          SwitchToFullScreen();
        }
        if (game != nullptr) game->AfterScreenModeToggle();
      }
      return DefWindowProcedure(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off: 0xF103
      // compares as 0xF100. Swallowing the command keeps the keyboard from opening the window
      // menu.
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      return DefWindowProcedure(window, message, wParam, lParam);
    case WM_QUERYNEWPALETTE:
      if (ScreenFrameExists() && game != nullptr)
        game->SetActive(IsMainWindowActive() && !IsMainWindowMinimised());
      return DefWindowProcedure(window, message, wParam, lParam);
    case WM_PALETTEISCHANGING:
      if (game != nullptr) game->SetActive(IsMainWindowActive() && !IsMainWindowMinimised());
      return DefWindowProcedure(window, message, wParam, lParam);
    case WM_CLOSE:
    case WM_DESTROY:
      PostQuitMessage(0);
      // This returns when the close is deferred. The 0 below then skips the default handling,
      // which would destroy the window on WM_CLOSE.
      RunClosePath();
      return 0;
    case WM_QUIT:
      RunClosePath();
      return 0;
    default:
      return DefWindowProcedure(window, message, wParam, lParam);
  }
}
