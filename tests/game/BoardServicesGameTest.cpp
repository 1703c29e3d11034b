// The effects the board asks of the running game: at a point of the board (the power build's
// create and destroy sparks) and a prop's own (the spark marker of a shape that carries one).
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/BoardServices.h"
#include "game/TazelData.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayout.h"

using BoardServicesGameTest = GameFixture;

TEST_F(BoardServicesGameTest, TheBoardStartsItsEffectsOnThePlayScreen) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  PlayTheDemoLevelAs(game, "Ada");
  ASSERT_EQ(TopName(), "PlayGame");

  const int32_t sparks = GetCreateParticles();
  ASSERT_GT(sparks, 0) << "the shipped tuning names no create particles";
  ASSERT_EQ(GetPlayfieldStack().FindVisiblePropOfClass(
                CPropAutoDeleteWhenAttachedParticleSystemComplete::SGetClassInfo()),
            nullptr);
  SpawnBoardParticles(sparks, FPoint{300.0f, 200.0f});
  CProp* carrier = GetPlayfieldStack().FindVisiblePropOfClass(
      CPropAutoDeleteWhenAttachedParticleSystemComplete::SGetClassInfo());
  ASSERT_NE(carrier, nullptr) << "the sparks never started";
  FPoint at;
  carrier->GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 300.0f);
  EXPECT_FLOAT_EQ(at.y, 200.0f);
  EXPECT_NE(CPropPluginParticleSystem::GetActiveSystemForProp(carrier), nullptr);
  Frames(game, 3);

  // A spark-carrying shape's marker: the tuning's particles, started once and drawn while they run.
  const int32_t marker = GetChainLightningMarkerParticles();
  ASSERT_GT(marker, 0) << "the shipped tuning names no marker particles";
  CProp holder;
  EXPECT_FALSE(DrawPropParticles(&holder)) << "nothing runs yet";
  EXPECT_TRUE(StartPropParticles(&holder, marker));
  EXPECT_FALSE(StartPropParticles(&holder, marker)) << "started again while it runs";
  EXPECT_TRUE(DrawPropParticles(&holder));
  delete game;
}
