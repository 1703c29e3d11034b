// What the player data answers for the game's elements once installed: the current player's
// play mode, and the system mouse's carried shape in the level in progress.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "game/Shape.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/MouseParty.h"

namespace {

using playertest::PlayerFolder;

TEST(PlayerHooks, ThePlayModeIsTheCurrentPlayersAndWithoutOneTheFirst) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  EXPECT_EQ(GetCurrentGamePlayModeIndex(), 0u);
  SetCurrentGamePlayModeIndex(2);  // nobody to keep it
  set->AddPlayer(DString("Ada"));
  EXPECT_EQ(GetCurrentGamePlayModeIndex(), 0u);
  SetCurrentGamePlayModeIndex(2);
  EXPECT_EQ(set->GetCurrentProfile()->GetCurrentPlayMode(), 2);
  EXPECT_EQ(GetCurrentGamePlayModeIndex(), 2u);
  set->AddPlayer(DString("Bob"));
  set->SetCurrentPlayer(1);
  EXPECT_EQ(GetCurrentGamePlayModeIndex(), 0u) << "each player has a mode of their own";
  set->GetCurrentProfile()->SetCurrentPlayMode(-4);
  EXPECT_EQ(GetCurrentGamePlayModeIndex(), 0u);
  EXPECT_NE(GetCurrentGamePlayMode(), nullptr);
}

TEST(PlayerHooks, TheSystemMouseCarriesTheLevelInProgressShape) {
  PlayerFolder folder;
  folder.LoadSet()->AddPlayer(DString("Ada"));
  CLevelInProgress& level = folder.Level();

  auto* first = new CPropTazelShape;
  first->SetStyleSheetIndex(3);
  MouseParty::SetShapeOnMouse(first, -1);
  EXPECT_EQ(level.m_pShapeOnSystemMouse, first);
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), first);

  // The party deletes the shape it replaces; the level in progress only takes the new one.
  auto* second = new CPropTazelShape;
  MouseParty::SetShapeOnMouse(second, -1);
  EXPECT_EQ(level.m_pShapeOnSystemMouse, second);

  CProp* notAShape = new CProp;
  level.SetShapeOnSystemMouse(notAShape);
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr) << "a stored prop of another class is not carried";
  level.SetShapeOnSystemMouse(nullptr);
}

}  // namespace
