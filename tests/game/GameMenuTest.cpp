// The game's application object over the real content set: it starts on the main menu,
// "Play" with a player reaches the play screen and "Menu" the menu again, "Quit" ends the
// program with 0.
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"

using GameMenuTest = GameFixture;

TEST_F(GameMenuTest, TheMenuShowsItsTitleAndButtonsAndPlayGoesThereAndBack) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(TopName(), "MenuMain");
  Frames(game, 40);
  // The button's face, the title's gold over its band, the dark ground.
  const CColor button = At(300, 330);
  EXPECT_EQ(button.GetRed(), 40);
  EXPECT_EQ(button.GetBlue(), 140);
  bool gold = false;
  for (int x = 250; x < 550 && !gold; ++x)
    for (int y = 110; y < 230 && !gold; ++y) gold = At(x, y).GetRed() > 200 && At(x, y).GetBlue() < 160;
  EXPECT_TRUE(gold);
  EXPECT_EQ(At(20, 20).GetBlue(), 48);
  EXPECT_EQ(At(20, 150).GetBlue(), 96);

  CreatePlayer(game, "Ada");
  Click(game, 400, 330);
  EXPECT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(GetPlayfieldStack().GetCount(), 1u);
  Frames(game, 5);
  EXPECT_EQ(At(20, 20).GetGreen(), 40);
  Click(game, 690, 570);
  EXPECT_EQ(TopName(), "MenuMain");
  delete game;
}

TEST_F(GameMenuTest, AClickQuickerThanAFrameStillPressesTheButton) {
  CGameBase* game = CreateGameApplication();
  CreatePlayer(game, "Ada");
  GetMouse()->SetPositionFromSystem(400, 330);
  Frames(game, 3);
  GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  GetMouse()->SetButtonBits(0, CMouse::BUTTON_LEFT);
  Frames(game, 3);
  EXPECT_EQ(TopName(), "PlayGame");
  delete game;
}

TEST_F(GameMenuTest, QuitEndsTheProgramWithZero) {
  EXPECT_EXIT(
      {
        CGameBase* game = CreateGameApplication();
        Frames(game, 5);
        Click(game, 400, 410);
        Frames(game, 5);
        std::_Exit(3);  // never reached when Quit works
      },
      ::testing::ExitedWithCode(0), "");
}
