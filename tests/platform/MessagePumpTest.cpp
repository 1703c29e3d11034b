/*
 * Sends posted window messages and translated SDL events through ProcessSystemEvents and checks
 * the keyboard, mouse and window state that results. Posting only queues a message; its effect
 * shows once the pump has run. Other tests call the window procedure directly to check hooks, or
 * build a game base to check deactivation and closing. The keyboard, mouse, queue and active flag
 * are shared by the whole process, so the fixture resets them before each test.
 */
#include "platform/MessagePump.h"

#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "port/Display.h"
#include "port/Keys.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/FakeMovie.h"
#include "support/SdlKeyEvent.h"
#include "support/TestSupport.h"

namespace {

using namespace port;

// Packs a key message's lParam: repeat count 1 in the low word, the scan code from bit 16, and
// bits 30 and 31 set for a release. Scan codes above 0xFF carry the extended flag into bit 24,
// which tells right Ctrl (0x11D) from left Ctrl (0x1D). For example, 0x14D gives 0x014D0001.
LPARAM KeyLParam(uint32_t scan, bool up = false) {
  uint32_t l = 1u | (scan << 16);
  if (up) l |= 3u << 30;
  return static_cast<LPARAM>(l);
}

std::string TakeTyped() {
  std::string out;
  while (uint32_t c = GetKeyboard()->TakeTypedChar()) out.push_back(static_cast<char>(c));
  return out;
}

class MessagePumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessageQueue();
    GetKeyboard()->Reset(true);
    // Takes whole steps only. A fraction stays in the shared mouse, so a wheel case's result can
    // depend on the cases before it.
    GetMouse()->TakeWheelSteps();
    // The first argument holds the bits to set and the second the bits to clear, so this releases
    // all buttons.
    GetMouse()->SetButtonBits(0, 0xFFFFFFFF);
    GetMouse()->ConsumeDoubleClick(0xFFFFFFFF);
    GetMouse()->SetPositionFromSystem(0, 0);
    SetMainWindowActive(true);
    SetMainWindowMinimised(false);
  }
  void TearDown() override { ClearMessageQueue(); }
};

// One script of messages and the state expected after a single pump. The button fields are bit
// masks: left is 1, XBUTTON1 is 8 and XBUTTON2 is 16, so both extra buttons give 24.
struct PumpCase {
  const char* name;
  std::vector<MSG> messages;
  std::string typed;
  uint32_t buttons;
  uint32_t doubleClicks;
  int32_t wheelSteps;
  int32_t x, y;
};

// The wheel row carries its distance in the high word of wParam: 240 + 60 = 300, and 300 / 120 =
// 2.5, of which 2 steps are taken. In the mouse move row the button comes from the MK_LBUTTON flag
// alone, with no button-down message. The last row types eleven characters, so 1 and 2 drop out of
// the ring.
TEST_F(MessagePumpTest, ScriptedMessagesReachTheKeyboardAndMouseState) {
  auto msg = [](uint32_t m, WPARAM w, LPARAM l) { return MSG{nullptr, m, w, l, 0}; };
  // clang-format off
  const PumpCase cases[] = {
      {"wheel notches of 1/120", {msg(WM_MOUSEWHEEL, static_cast<WPARAM>(240) << 16, 0), msg(WM_MOUSEWHEEL, static_cast<WPARAM>(60) << 16, 0)}, "", 0, 0, 2, 0, 0},
      {"negative coordinates clamp to 0", {msg(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-5, 40))}, "", 1, 0, 0, 0, 40},
      {"double click sets both bit sets", {msg(WM_LBUTTONDOWN, 0, 0), msg(WM_LBUTTONUP, 0, 0), msg(WM_LBUTTONDBLCLK, 0, 0)}, "", 1, 1, 0, 0, 0},
      {"extra buttons", {msg(WM_XBUTTONDOWN, static_cast<WPARAM>(XBUTTON2) << 16, 0), msg(WM_XBUTTONDBLCLK, static_cast<WPARAM>(XBUTTON1) << 16, 0)}, "", 24, 8, 0, 0, 0},
      {"plain Tab arrives as its character message only", {msg(WM_KEYDOWN, VK_TAB, KeyLParam(0x0F))}, "\t", 0, 0, 0, 0, 0},
      {"Tab with Ctrl held", {msg(WM_KEYDOWN, VK_CONTROL, KeyLParam(29)), msg(WM_KEYDOWN, VK_TAB, KeyLParam(0x0F))}, "\t", 0, 0, 0, 0, 0},
      {"Tab with the right Ctrl held", {msg(WM_KEYDOWN, VK_CONTROL, KeyLParam(0x11D)), msg(WM_KEYDOWN, VK_TAB, KeyLParam(0x0F))}, "\t", 0, 0, 0, 0, 0},
      {"a held arrow repeats its character", {msg(WM_KEYDOWN, VK_RIGHT, KeyLParam(0x14D)), msg(WM_KEYDOWN, VK_RIGHT, KeyLParam(0x14D))}, "\x0c\x0c", 0, 0, 0, 0, 0},
      {"characters and the context menu", {msg(WM_CHAR, 'h', 1), msg(WM_SYSCHAR, 'i', 1), msg(WM_CONTEXTMENU, 0, 0)}, "hi\x12", 0, 0, 0, 0, 0},
      {"the ring keeps the last nine", {msg(WM_CHAR, '1', 1), msg(WM_CHAR, '2', 1), msg(WM_CHAR, '3', 1), msg(WM_CHAR, '4', 1), msg(WM_CHAR, '5', 1), msg(WM_CHAR, '6', 1), msg(WM_CHAR, '7', 1), msg(WM_CHAR, '8', 1), msg(WM_CHAR, '9', 1), msg(WM_CHAR, 'a', 1), msg(WM_CHAR, 'b', 1)}, "3456789ab", 0, 0, 0, 0, 0},
  };
  // clang-format on
  for (const PumpCase& c : cases) {
    // The framework calls SetUp once per test, not once per row; without this call, buttons and
    // double clicks would carry over into the next row.
    SetUp();
    for (const MSG& m : c.messages) PostWindowMessage(nullptr, m.message, m.wParam, m.lParam);
    ProcessSystemEvents();
    EXPECT_EQ(TakeTyped(), c.typed) << c.name;
    EXPECT_EQ(GetMouse()->GetButtons(), c.buttons) << c.name;
    EXPECT_EQ(GetMouse()->GetDoubleClicks(), c.doubleClicks) << c.name;
    EXPECT_EQ(GetMouse()->TakeWheelSteps(), c.wheelSteps) << c.name;
    EXPECT_EQ(GetMouse()->GetPosition().x, c.x) << c.name;
    EXPECT_EQ(GetMouse()->GetPosition().y, c.y) << c.name;
    // Rows press Ctrl or an arrow without releasing it, so the last row's keys are let go here.
    GetKeyboard()->Reset(true);
  }
}

using testsupport::SdlKeyEvent;

TEST_F(MessagePumpTest, SdlKeysBecomeControlCharactersThroughThePump) {
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE));
  ProcessSystemEvents();
  // Five presses give four characters: Ctrl alone gives none, Ctrl+C gives 3, then come Backspace
  // 8, Return 13 and Escape 27. Releases add nothing.
  EXPECT_EQ(TakeTyped(), std::string("\x03\x08\x0d\x1b"));
  EXPECT_TRUE(GetKeyboard()->IsKeyDown(1));           // Escape still held
  EXPECT_FALSE(GetKeyboard()->IsKeyDown(29));         // Ctrl released
  EXPECT_TRUE(GetKeyboard()->ConsumeKeyPress(0x2E));  // C was pressed
}

bool g_HookSaw = false;
// Acts on WM_CLOSE alone: it marks the message as handled and supplies 42, which the window
// procedure then returns in place of its own answer.
void SwallowCharacters(HWND, uint32_t message, WPARAM, LPARAM, CWindowHookResult* result) {
  if (message == WM_CLOSE) {
    g_HookSaw = true;
    result->m_bHandled = true;
    result->m_Result = 42;
  }
}
void NeverCalled(HWND, uint32_t message, WPARAM, LPARAM, CWindowHookResult*) {
  if (message == WM_CLOSE) ADD_FAILURE() << "a later hook saw a handled message";
}

TEST_F(MessagePumpTest, AHookThatHandlesAMessageHidesItFromLaterHooksAndTheProcedure) {
  // Hooks run in the order they were added, so the one that handles the message must be registered
  // first.
  AddWindowMessageHook(SwallowCharacters);
  AddWindowMessageHook(NeverCalled);
  // Without the hook, WM_CLOSE would end the process.
  EXPECT_EQ(MainWindowProcedure(nullptr, WM_CLOSE, 0, 0), 42);
  EXPECT_TRUE(g_HookSaw);
  // Hooks are process-wide. Left in place, this one would swallow the WM_CLOSE that later tests
  // need to end the process.
  RemoveWindowMessageHook(SwallowCharacters);
  RemoveWindowMessageHook(NeverCalled);
  EXPECT_EQ(MainWindowProcedure(nullptr, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(MainWindowProcedure(nullptr, WM_SYSKEYDOWN, 18, 0), 0);
}

// Adds what a game base needs: a real main window, a fake presenter and a single 800 x 600 display
// mode.
class PumpWithGameTest : public MessagePumpTest {
 protected:
  void SetUp() override {
    MessagePumpTest::SetUp();
    port::SetPresenter(&m_Presenter);
    port::SetDisplayModesForTest({{800, 600, 32}}, 32);
    ResetScreenModeFallbacks();
    ASSERT_NE(port::CreateMainWindow("Test", MainWindowProcedure, kCreationStyle, kAppWindowExStyle),
              nullptr);
  }
  void TearDown() override {
    port::DestroyMainWindow();
    port::SetDisplayModesForTest({}, 0);
    // The presenter is a member of the fixture, so the global pointer to it has to be cleared
    // before the fixture is destroyed.
    port::SetPresenter(nullptr);
    MessagePumpTest::TearDown();
  }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
};

TEST_F(PumpWithGameTest, DeactivationClearsKeysAndTypedCharactersAndCloseEndsTheProcess) {
  // Not deleted by the test: handling WM_CLOSE takes it down, as the null GetGameBase at the end
  // shows.
  CGameBase* game = new CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15);
  ClearMessageQueue();
  SetMainWindowActive(true);
  PostWindowMessage(GetMainWindow(), WM_KEYDOWN, VK_LEFT, KeyLParam(0x14B));
  ProcessSystemEvents();
  EXPECT_TRUE(GetKeyboard()->IsKeyDown(0x14B));
  // Once the window is inactive, a key's release goes to another window. Without the clearing, the
  // arrow would stay down until pressed again.
  PostWindowMessage(GetMainWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
  ProcessSystemEvents();
  EXPECT_FALSE(GetKeyboard()->IsKeyDown(0x14B));
  EXPECT_EQ(TakeTyped(), "");
  EXPECT_FALSE(IsMainWindowActive());
  EXPECT_FALSE(game->IsActive());

  testsupport::FatalCapture capture;
  SetMainWindowActive(true);
  PostWindowMessage(GetMainWindow(), WM_CLOSE, 0, 0);
  int code = testsupport::CaptureExit([] { ProcessSystemEvents(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(GetGameBase(), nullptr);
}

TEST_F(PumpWithGameTest, ACloseDuringStartUpWaitsForTheMainLoop) {
  testsupport::FatalCapture capture;
  testsupport::ScriptedMovieBackend movies;
  movies.Script(10, 3);
  SetMainWindowActive(true);
  // Posted before the constructor runs, so the pump inside the logo movie is the one that finds
  // it.
  PostWindowMessage(GetMainWindow(), WM_CLOSE, 0, 0);
  CGameBase* game = nullptr;
  // The logo movie pumps: the close must not delete the half-built game base.
  EXPECT_EQ(testsupport::CaptureExit([&] { game = new CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15); }),
            INT32_MIN);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(GetGameBase(), game);
  EXPECT_TRUE(IsCloseDeferred());
  // One main loop pass carries out the remembered close: it exits with 0, removes the game base
  // and clears the deferred flag.
  EXPECT_EQ(testsupport::CaptureExit([] { RunMainLoopPass(); }), 0);
  EXPECT_EQ(GetGameBase(), nullptr);
  EXPECT_FALSE(IsCloseDeferred());
}

}  // namespace
