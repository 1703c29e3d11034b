/*
 * Feeds made-up SDL events and posted messages into the port's message queue and checks the
 * Windows messages that come out. QueueMessagesForSdlEvent turns an event into messages,
 * PeekWindowMessage takes them off in order, and TranslateWindowMessage adds the characters of
 * control keys. The queue is shared by the whole process, so the fixture empties it around each of
 * its tests. The key tables and the cursor count are checked by plain tests that do not use the
 * queue.
 */
#include <chrono>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "port/Keys.h"
#include "port/Window.h"
#include "support/SdlKeyEvent.h"

namespace {

using namespace port;

// Takes messages off until none is left, so the queue is empty afterwards. It does not translate
// them, so key presses add no WM_CHAR here.
std::vector<MSG> Drain() {
  std::vector<MSG> out;
  MSG m;
  while (PeekWindowMessage(&m)) out.push_back(m);
  return out;
}

using testsupport::SdlKeyEvent;

class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override { ClearMessageQueue(); }
  // Emptied on the way out too, since a failed ASSERT can leave messages behind.
  void TearDown() override { ClearMessageQueue(); }
};

TEST(KeyTables, ScanCodesVirtualKeysAndControlCharacters) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    // Extended keys have 0x100 added to their scan code: the right Ctrl is 285 = 256 + 29, while
    // the left one is plain 29. Both give the same virtual key, so only the scan code tells them
    // apart.
    uint32_t scan;
    uint32_t vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 0x1E, 'A'},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x01, VK_ESCAPE},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 29, VK_CONTROL},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 285, VK_CONTROL},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x14D, VK_RIGHT},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x11C, VK_RETURN},
      {SDL_SCANCODE_F10, SDLK_F10, 0x44, 121},
      {SDL_SCANCODE_F12, SDLK_F12, 0x58, 123},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, 0x47, VK_NUMPAD0 + 7},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0x27, VK_OEM_1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScancodeToPcScanCode(c.scancode), c.scan) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(KeyToVirtualKey(c.scancode, c.sym), c.vk) << SDL_GetScancodeName(c.scancode);
  }
  EXPECT_EQ(ControlCharacterOfKey(VK_BACK, false, false), 8u);
  EXPECT_EQ(ControlCharacterOfKey(VK_TAB, false, false), 9u);
  EXPECT_EQ(ControlCharacterOfKey(VK_RETURN, false, false), 13u);
  EXPECT_EQ(ControlCharacterOfKey(VK_ESCAPE, false, false), 27u);
  // With Ctrl held, a letter gives its place in the alphabet, from 1 for A to 26 for Z. Without
  // Ctrl the result is 0, meaning no control character.
  EXPECT_EQ(ControlCharacterOfKey('A', true, false), 1u);
  EXPECT_EQ(ControlCharacterOfKey('Z', true, false), 26u);
  EXPECT_EQ(ControlCharacterOfKey('A', false, false), 0u);
  // The accented letter has the same number in both sets, the euro sign moves to 0x80, and a
  // character with no place in the code page gives -1.
  EXPECT_EQ(UnicodeToCp1252(0xE9), 0xE9);
  EXPECT_EQ(UnicodeToCp1252(0x20AC), 0x80);
  EXPECT_EQ(UnicodeToCp1252(0x263A), -1);
}

TEST_F(WindowMessages, KeysCarryScanCodeExtendedBitAndTransitionBits) {
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT));
  // The last argument marks this press as a repeat of the one before.
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 1));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT));
  std::vector<MSG> m = Drain();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].message, WM_KEYDOWN);
  EXPECT_EQ(m[0].wParam, VK_RIGHT);
  // Bits 16 to 23 hold the scan code and bit 24 marks an extended key, so nine bits together give
  // 0x14D: 0x100 for the mark and 0x4D for the key.
  EXPECT_EQ((static_cast<uint32_t>(m[0].lParam) >> 16) & 0x1FF, 0x14Du);
  EXPECT_EQ(static_cast<uint32_t>(m[0].lParam) & (1u << 30), 0u);
  EXPECT_NE(static_cast<uint32_t>(m[1].lParam) & (1u << 30), 0u);  // repeat: was down
  EXPECT_EQ(m[2].message, WM_KEYUP);
  // Bit 31 is set when the key is being released.
  EXPECT_NE(static_cast<uint32_t>(m[2].lParam) & (1u << 31), 0u);
}

TEST_F(WindowMessages, AltMakesSystemKeysAndAltEnterReleasesAsSysKeyUp) {
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  // Enter is released while Alt is still down, so the release must be a system one as well, with
  // bit 29 telling that Alt is held.
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10));
  std::vector<MSG> m = Drain();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(m[0].wParam, VK_MENU);
  EXPECT_EQ(m[1].message, WM_SYSKEYDOWN);
  EXPECT_EQ(m[2].message, WM_SYSKEYUP);
  EXPECT_EQ(m[2].wParam, VK_RETURN);
  EXPECT_NE(static_cast<uint32_t>(m[2].lParam) & (1u << 29), 0u);
  // F10 is a system key even without Alt; 121 is its virtual key.
  EXPECT_EQ(m[3].message, WM_SYSKEYDOWN);
  EXPECT_EQ(m[3].wParam, 121u);
}

TEST_F(WindowMessages, ApplicationsKeyAndShiftF10AskForTheContextMenuPlainF10DoesNot) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    bool menu;
  };
  const Case cases[] = {
      {"Applications", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, true},
      {"Shift+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LSHIFT, true},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, false},
      {"Shift+F9", SDL_SCANCODE_F9, SDLK_F9, KMOD_LSHIFT, false},
  };
  for (const Case& c : cases) {
    ClearMessageQueue();
    QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYDOWN, c.scancode, c.sym, c.mod));
    // Both press and release are sent, so the count covers whichever of the two asks for the menu
    // and would also show it being asked for twice.
    QueueMessagesForSdlEvent(SdlKeyEvent(SDL_KEYUP, c.scancode, c.sym, c.mod));
    int menus = 0;
    for (const MSG& m : Drain()) {
      if (m.message != WM_CONTEXTMENU) continue;
      ++menus;
      // The position -1 tells that the menu was asked for from the keyboard and not at a place of
      // the pointer.
      EXPECT_EQ(m.lParam, -1) << c.name;
    }
    EXPECT_EQ(menus, c.menu ? 1 : 0) << c.name;
  }
}

TEST_F(WindowMessages, TranslateMakesTheCharactersSdlLeavesOut) {
  struct Case {
    std::vector<SDL_Event> events;
    std::vector<uint32_t> chars;
  };
  const Case cases[] = {
      {{SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {8}},
      {{SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB)}, {9}},
      {{SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN)}, {13}},
      {{SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {27}},
      {{SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
        SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL),
        SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL),
        SdlKeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
       {1}},
      {{SdlKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a)}, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    ClearMessageQueue();
    for (const SDL_Event& e : cases[i].events) QueueMessagesForSdlEvent(e);
    std::vector<uint32_t> chars;
    MSG m;
    // This cannot use Drain: translating a key press queues a WM_CHAR, which the same loop must
    // still meet on a later turn. In the Ctrl+A case only the press of A gives a character, 1. A
    // plain A gives none, since SDL sends its letter as text input and a second one here would
    // double it.
    while (PeekWindowMessage(&m)) {
      if (m.message == WM_CHAR) chars.push_back(static_cast<uint32_t>(m.wParam));
      TranslateWindowMessage(&m);
    }
    EXPECT_EQ(chars, cases[i].chars) << "case " << i;
  }
}

TEST_F(WindowMessages, TextInputBecomesWindows1252Characters) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xE2\x98\xBA");  // a, e-acute, euro, a smiley with no byte
  QueueMessagesForSdlEvent(e);
  std::vector<MSG> m = Drain();
  // Four characters go in and three messages come out: the smiley has no byte in the code page and
  // is dropped.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(m[1].wParam, 0xE9u);
  EXPECT_EQ(m[2].wParam, 0x80u);
}

TEST_F(WindowMessages, MouseMessagesUseWindowsLayouts) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = 10;
  e.button.y = 20;
  QueueMessagesForSdlEvent(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = -5;
  e.motion.y = 7;
  QueueMessagesForSdlEvent(e);
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 2;
  QueueMessagesForSdlEvent(e);
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  QueueMessagesForSdlEvent(e);

  std::vector<MSG> m = Drain();
  // Four events make five messages, because the move is preceded by a WM_SETCURSOR.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(m[0].lParam, MakeLParam(10, 20));
  EXPECT_EQ(m[1].message, WM_SETCURSOR);
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(m[1].lParam)), HTCLIENT);
  EXPECT_EQ(m[2].message, WM_MOUSEMOVE);
  // No release was sent after the first press, so the move still reports the left button as held.
  EXPECT_EQ(m[2].wParam & MK_LBUTTON, MK_LBUTTON);
  // A position left of the window is negative, and the low word holds it as 0xFFFB. The cast to a
  // signed 16-bit number brings back -5; without it the value would read 65531.
  EXPECT_EQ(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(m[2].lParam))), -5);
  // The second press has a click count of 2, which makes it a double click in place of another
  // button-down.
  EXPECT_EQ(m[3].message, WM_LBUTTONDBLCLK);
  EXPECT_EQ(m[4].message, WM_MOUSEWHEEL);
  // Each wheel step counts 120, so two steps backwards give -240 in the high word.
  EXPECT_EQ(static_cast<int16_t>(HiWord(m[4].wParam)), -240);
}

TEST_F(WindowMessages, PostedMessagesComeBackInOrderAndRegisteredNamesAreStable) {
  PostWindowMessage(nullptr, WM_USER + 1, 5, 6);
  PostQuitMessage(3);
  std::vector<MSG> m = Drain();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].message, WM_USER + 1u);
  EXPECT_EQ(m[0].wParam, 5u);
  EXPECT_EQ(m[1].message, WM_QUIT);
  EXPECT_EQ(m[1].wParam, 3u);
  uint32_t wheel = RegisterWindowMessage("MSWHEEL_ROLLMSG");
  // Windows gives registered messages numbers from 0xC000 up, clear of the WM_USER range. Upper
  // and lower case do not matter in the name, so both spellings share one number.
  EXPECT_GE(wheel, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("mswheel_rollmsg"), wheel);
  EXPECT_NE(RegisterWindowMessage("MSJSTICK_VJOYD_MSGSTR"), wheel);
}

TEST(CursorCount, CountsLikeWindows) {
  // The count may not start at zero, so the checks are relative to it. Each call returns the new
  // count, and two hides with two shows bring it back for later tests.
  int start = GetCursorDisplayCount();
  EXPECT_EQ(ShowCursor(false), start - 1);
  EXPECT_EQ(ShowCursor(false), start - 2);
  EXPECT_EQ(ShowCursor(true), start - 1);
  EXPECT_EQ(ShowCursor(true), start);
}

}  // namespace

namespace {

// The main loop's rest: a message already queued ends the wait at once; with none it lasts
// its time (a bound from below only, so a loaded machine cannot fail it).
TEST_F(WindowMessages, AWaitEndsAtOnceForAQueuedMessageAndOtherwiseLastsItsTime) {
  using Clock = std::chrono::steady_clock;
  PostWindowMessage(nullptr, WM_USER, 0, 0);
  auto start = Clock::now();
  EXPECT_TRUE(WaitForWindowMessage(5000));
  // Half of the allowed 5 seconds is a wide margin, yet a wait that ignored the queued message
  // would still break it.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.5);
  // The wait only reports the message; it must still be in the queue to be taken.
  ASSERT_EQ(Drain().size(), 1u);

  start = Clock::now();
  EXPECT_FALSE(WaitForWindowMessage(30));
  // The bound is one millisecond under the 30 asked for, which leaves room for rounding in the
  // timers.
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.029);
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
