// The falcons of the shipped play screen in the running game: the perch is drawn below the
// belt, a click on it with a falcon in the stock puts the falcon on the mouse, a click off the
// glyph area and the belt gives it back; a falcon sent at a shape takes off towards it.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/Shape.h"
#include "game/elements/Falcons.h"
#include "game/elements/MouseParty.h"
#include "player/LevelInProgress.h"

using FalconGameTest = GameFixture;

TEST_F(FalconGameTest, ThePlayScreensPerchGivesAFalconThatIsSentAtAShape) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  PlayTheDemoLevelAs(game, "Ada");
  ASSERT_EQ(TopName(), "PlayGame");
  CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator();
  ASSERT_NE(generator, nullptr);
  ASSERT_NE(generator->GetPerch(), nullptr);
  bool nest = false;
  for (int x = 20; x < 110 && !nest; ++x)
    for (int y = 545; y < 600 && !nest; ++y) nest = At(x, y).GetRed() == 150 && At(x, y).GetBlue() == 55;
  EXPECT_TRUE(nest);

  CLevelInProgress::GetInstance()->m_NumFalconsGenerated = 1;
  Click(game, 60, 570);
  EXPECT_TRUE(MouseParty::IsFalconAttachedToMouse(-1));
  // The perch lies off the glyph area and the belt: a second click there lets the falcon go
  // before the perch sees the click, and the perch hands it out again.
  Click(game, 60, 570);
  EXPECT_TRUE(MouseParty::IsFalconAttachedToMouse(-1));
  EXPECT_EQ(CLevelInProgress::GetInstance()->m_NumFalconsGenerated, 1u);
  // A click anywhere else off the glyph area and the belt's shapes gives it back.
  Click(game, 720, 300);
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1)) << "given back";
  EXPECT_EQ(CLevelInProgress::GetInstance()->m_NumFalconsGenerated, 1u);

  auto* shape = new CPropTazelShape;
  shape->SetPosition(FPoint{500.0f, 300.0f});
  ASSERT_TRUE(generator->SendFalconToConveyorShape(nullptr, shape));
  EXPECT_EQ(CLevelInProgress::GetInstance()->m_NumFalconsGenerated, 0u);
  Frames(game, 30);
  ASSERT_EQ(generator->GetNumFlyingFalcons(), 1u);
  EXPECT_EQ(generator->GetFlyingFalcon(0)->GetTarget(), shape);
  generator->GetFlyingFalcon(0)->ReleaseTarget();
  delete shape;
  delete game;
}
