// The demo's second level on the shipped content: a worm comes out onto the board a few
// seconds in, and the stomp button sends the stomper that kills it.
#include <cstdio>
#include <optional>
#include <random>

#include <gtest/gtest.h>
#include <unistd.h>

#include "GameFixture.h"
#include "core/Application.h"
#include "core/Random.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Worm.h"
#include "game/manager/GameManager.h"
#include "object/PointerToBeNulled.h"
#include "platform/MainWindow.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "port/Clock.h"
#include "port/Window.h"

namespace {

class WormLevelTest : public GameFixture {
 protected:
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_Clock->AdvanceMicroseconds(16667);
      RunMainLoopPass();
    }
  }
  void ClickAt(int x, int y) {
    const auto at = port::MakeLParam(x, y);
    port::PostWindowMessage(MainWindowHandle(), port::WM_MOUSEMOVE, 0, at);
    Step(2);
    port::PostWindowMessage(MainWindowHandle(), port::WM_LBUTTONDOWN, port::MK_LBUTTON, at);
    Step(2);
    port::PostWindowMessage(MainWindowHandle(), port::WM_LBUTTONUP, 0, at);
    Step(2);
  }
  // The game on the demo's worm level, played to its board.
  CGameBase* StartTheWormLevel();
  void StompTheFirstWorm();
  void PlayWithTwentyWormsAtTheEdges();

  std::optional<port::FakeClock> m_Clock;
};

CGameBase* WormLevelTest::StartTheWormLevel() {
  MouseParty::Reset();
  CGameBase* game = CreateGameApplication();
  if (game == nullptr) return nullptr;
  SetLevelInProgressBoard(CLevelInProgress::GetInstance());
  m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
  Step(10);
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  if (GetCurrentLevelSet() == nullptr) return game;
  GetCurrentLevelSet()->SetCurrentLevelIndex(1);
  ClickAt(400, 330);  // "Play"
  return game;
}

void WormLevelTest::PlayWithTwentyWormsAtTheEdges() {
  CGameBase* game = StartTheWormLevel();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(TopName(), "PlayGame");
  GetGlobalRandom().Seed(12117);
  std::mt19937 random(12117);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const int32_t kinds = GetWormStyleSheetList().GetCount();
  ASSERT_GT(kinds, 0);
  int crowded = 0;
  for (int frame = 0; frame < 1200; ++frame) {
    // Each new worm starts on the open cell nearest a point of the screen's border, so the
    // bodies run along the board's edges and out of the cells drawn each frame.
    for (int tries = 0; tries < 40 && board->GetNumWorms() < 20; ++tries) {
      const float along = float(random() % 1000) / 1000.0f;
      const FPoint at = random() % 2 ? FPoint{random() % 2 ? 0.0f : 799.0f, along * 599.0f}
                                     : FPoint{along * 799.0f, random() % 2 ? 0.0f : 599.0f};
      SpawnWorm(at, int32_t(random() % uint32_t(kinds)));
    }
    if (board->GetNumWorms() >= 15) ++crowded;
    Step();
  }
  EXPECT_GT(crowded, 600) << "the board did not keep its worms";
  delete game;
}

void WormLevelTest::StompTheFirstWorm() {
  MouseParty::Reset();
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  SetLevelInProgressBoard(CLevelInProgress::GetInstance());
  m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
  Step(10);
  ASSERT_EQ(TopName(), "MenuMain");
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  CPlayerProfile* player = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(player, nullptr);
  // The player's "level index" and the set's own, as the level-select map sets them.
  ASSERT_NE(GetCurrentLevelSet(), nullptr);
  GetCurrentLevelSet()->SetCurrentLevelIndex(1);
  ASSERT_EQ(player->GetIntegerVariable("level index"), 1);
  ClickAt(400, 330);  // "Play"
  ASSERT_EQ(TopName(), "PlayGame");
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->m_pWormSpawner, nullptr) << "not on the worm level";
  EXPECT_GT(level->m_ChainLightningChance, 0u);
  EXPECT_EQ(level->GetNumMetaShapes(), 1u);

  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  int frames = 0;
  for (; frames < 600 && board->GetNumWorms() == 0; ++frames) Step();
  ASSERT_GT(board->GetNumWorms(), 0u) << "no worm in ten seconds";
  EXPECT_GT(frames, 60) << "the spawner's first wait was skipped";
  CWeakObjectPointer worm;
  worm.Set(board->GetWorm(0));

  ClickAt(430, 570);  // "Stomp"
  const auto alive = [&] {
    auto* held = static_cast<CTazelWorm*>(worm.Get());
    return held != nullptr && !held->IsWormMarkedForDeletion();
  };
  for (int i = 0; i < 600 && alive(); ++i) Step();
  EXPECT_FALSE(alive()) << "the stomper never came down on the worm";
  EXPECT_EQ(CLevelInProgress::GetInstance()->m_LevelStats.m_WormsStomped, 1u);
  delete game;
}

// A program of its own, as the game starts from nothing earlier tests of this binary left.
TEST_F(WormLevelTest, AWormOfTheSecondDemoLevelIsStomped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StompTheFirstWorm();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Twenty worms for twenty seconds of play: every frame ends (a frame that never ends is caught
// by the alarm).
TEST_F(WormLevelTest, TwentyWormsAtTheBoardsEdgesNeverStopTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(240);
        PlayWithTwentyWormsAtTheEdges();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
