// The demo's second level on the shipped content: a worm comes out onto the board a few
// seconds in, and the stomp button sends the stomper that kills it.
#include <optional>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/Application.h"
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
  void StompTheFirstWorm();

  std::optional<port::FakeClock> m_Clock;
};

void WormLevelTest::StompTheFirstWorm() {
  MouseParty::Reset();
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  SetLevelInProgressBoard(CLevelInProgress::GetInstance());
  SetGameManagerView(GetGameManagerBoardView());
  m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
  Step(10);
  ASSERT_EQ(TopName(), "MenuMain");
  ClickAt(400, 270);  // "New player": on the demo set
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
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
