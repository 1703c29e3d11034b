// The shipped game played as a person plays it: mouse messages posted to the main window's
// queue, the main loop run pass by pass on a fake clock (a 60th of a second each), and the
// helpers that find the belt's shapes and aim a carried shape at a glyph's open cells.
#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/Application.h"
#include "core/Random.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/Shape.h"
#include "platform/MainWindow.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "port/Clock.h"
#include "port/Window.h"

class PlayDriver : public GameFixture {
 protected:
  // One pass of the main loop a 60th of a second later.
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_Clock->AdvanceMicroseconds(16667);
      RunMainLoopPass();
    }
  }
  // Waits about that many 60ths of a second, three updates to each draw, until done() holds;
  // what done() says then.
  template <typename Done>
  bool WaitUntil(int frames, Done done) {
    for (int i = 0; i < frames && !done(); i += 3) {
      m_Clock->AdvanceMicroseconds(3 * 16667);
      RunMainLoopPass();
    }
    return done();
  }
  void Wait(int frames) {
    WaitUntil(frames, [] { return false; });
  }
  void Post(uint32_t message, uintptr_t wParam) {
    port::PostWindowMessage(MainWindowHandle(), message, wParam, port::MakeLParam(m_X, m_Y));
  }
  void MoveTo(int x, int y) {
    m_X = x;
    m_Y = y;
    Post(port::WM_MOUSEMOVE, 0);
    Step(2);
  }
  void Press() {
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON);
    Step(2);
  }
  void Release() {
    Post(port::WM_LBUTTONUP, 0);
    Step(2);
  }
  void LeftClick() {
    Press();
    Release();
  }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    LeftClick();
  }
  void RightClick() {
    Post(port::WM_RBUTTONDOWN, 0x0002);
    Step(2);
    Post(port::WM_RBUTTONUP, 0);
    Step(2);
  }

  // The picture the window last showed, 0xRRGGBB a pixel, row by row (0 past its end).
  std::vector<uint32_t> Screen(const CRect& area) {
    const std::vector<uint8_t>& shown = m_Presenter.LastPicture();
    std::vector<uint32_t> pixels;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) {
        const size_t at = size_t(y) * size_t(m_Presenter.Pitch()) + size_t(x) * 4;
        pixels.push_back(at + 4 <= shown.size() ? uint32_t(shown[at]) | uint32_t(shown[at + 1]) << 8 |
                                                      uint32_t(shown[at + 2]) << 16
                                                : 0u);
      }
    return pixels;
  }
  // The same area after the whole screen has been drawn again.
  std::vector<uint32_t> Redrawn(const CRect& area) {
    GetCurrentDirtyRectFrame()->MarkDirty(5, nullptr);
    Step(2);
    return Screen(area);
  }

  // The game started, a new player made on the players' screen, the demo set chosen; the caller
  // presses "Play".
  CGameBase* StartWithNewPlayer() {
    MouseParty::Reset();
    // The program-wide generator is seeded from the real millisecond tick and the start draws
    // from it (the burn transitions' noise among others): a seed of the test's own makes every
    // run play the same game, whatever the machine's load.
    GetGlobalRandom().Seed(1);
    CGameBase* game = CreateGameApplication();
    if (!game) return nullptr;
    // Board tests earlier in this binary leave doubles of their own installed.
    SetLevelInProgressBoard(CLevelInProgress::GetInstance());
    // Started once the game is up: its start-up picture waits for real time to pass.
    m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
    m_Clock->SetRealWaitsSkipped(true);
    Step(10);
    EXPECT_EQ(TopName(), "MenuMain");
    MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
    EXPECT_NE(CPlayerProfileSet::GetInstance()->GetCurrentProfile(), nullptr);
    ChooseLevelSet("Demo");
    return game;
  }
  void PressPlay() {
    ClickAt(400, 330);
    Step(10);
  }

  // The belt's shape nearest its end that has come some way down; null when none has.
  static CPropTazelShape* BeltShape(float below = 100.0f) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
      if (CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape()) {
        FPoint at;
        shape->GetPosition(at);
        if (at.y > below) return shape;
      }
    return nullptr;
  }
  CPropTazelShape* WaitForBeltShape() {
    CPropTazelShape* shape = nullptr;
    for (int i = 0; i < 1200 && (shape = BeltShape()) == nullptr; ++i) Step();
    return shape;
  }
  static CPropTazelShape* Carried() {
    CProp* carried = CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse;
    return carried ? dynamic_cast<CPropTazelShape*>(carried) : nullptr;
  }
  // Clicks the next belt shape up onto the mouse; false when none came or it stayed there.
  bool PickUpBeltShape() {
    CPropTazelShape* shape = WaitForBeltShape();
    if (!shape) return false;
    FPoint at;
    shape->GetPosition(at);
    ClickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    return Carried() != nullptr;
  }
  static bool Fits(CPropTazelShape* shape, uint32_t glyph) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    std::vector<CTazelPrimitive*> matched;
    FPoint snap;
    shape->MatchToOpenPrimitives(board->m_GlyphOpen.GetAt(glyph)->m_Primitives, matched, snap);
    return !matched.empty() && matched.size() == shape->GetPrimitiveCount();
  }
  // Moves the carried shape so that one of its primitives lies on an open cell of the glyph,
  // trying each pairing and each turn; true once a placement would take it.
  bool AimCarried(uint32_t glyph = 0) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (int turn = 0; turn < 6; ++turn) {
      CPropTazelShape* shape = Carried();
      if (shape == nullptr) return false;
      for (uint32_t c = 0; c < board->GetNumOpenPrimitives(glyph); ++c) {
        for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
          const FPoint cell = board->GetOpenPrimitive(glyph, c)->GetPositionRef();
          const FPoint at = shape->GetPrimitive(p)->GetPositionRef();
          MoveTo(m_X + static_cast<int>(std::lround(cell.x - at.x)),
                 m_Y + static_cast<int>(std::lround(cell.y - at.y)));
          if (Fits(shape, glyph)) return true;
        }
      }
      RightClick();
      Step(40);  // the turn runs its course
    }
    return false;
  }
  // Belt shapes carried onto the glyph until one is placed; a shape that fits nowhere goes
  // back on the belt. The placed shape, or null.
  CPropTazelShape* PlaceOneShape(uint32_t glyph = 0) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!PickUpBeltShape()) return nullptr;
      CPropTazelShape* shape = Carried();
      if (AimCarried(glyph)) {
        LeftClick();
        Step(5);
        if (!Carried()) return shape;
      }
      ClickAt(55, 300);
    }
    return nullptr;
  }

  std::optional<port::FakeClock> m_Clock;
  int m_X = 0, m_Y = 0;
};

// Runs the body in a program of its own: the game starts from nothing that earlier tests of
// the binary left, and a fatal end shows as a failure. The failures' words are flushed
// before the quick exit, or the log would show only the exit code.
#define PLAY_IN_OWN_PROCESS(body)                            \
  do {                                                       \
    GTEST_FLAG_SET(death_test_style, "threadsafe");          \
    EXPECT_EXIT(                                             \
        {                                                    \
          body;                                              \
          TellFailuresOfOwnProcess();                        \
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                   \
        ::testing::ExitedWithCode(0), "");                   \
  } while (0)
