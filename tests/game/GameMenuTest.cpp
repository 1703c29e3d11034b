// The game's application object over the real content set: it starts on the main menu,
// "Play" with a player reaches the play screen and "Menu" the menu again, "Quit" ends the
// program with 0.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/ExitSavers.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropCredits.h"
#include "script/SmallProps.h"
#include "ui/JWindow.h"
#include "vector/FrameReference.h"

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

// Alt+Enter as the window procedure gets it, on a desktop larger than the game: the picture
// stays 800 x 600 in both modes (the presenter scales it), the window tree keeps drawing onto
// the game's target, and the frame after each switch shows the whole menu again.
TEST_F(GameMenuTest, AltEnterSwitchesBackAndForthAndTheFrameAfterEachDrawsTheMenu) {
  port::SetDisplayModesForTest({{1024, 768, 32}}, 32);
  CGameBase* game = CreateGameApplication();
  game->SetInForeground(true);
  Frames(game, 40);
  ASSERT_FALSE(GetScreenFrame()->IsFullScreen());
  for (int i = 0; i < 3; ++i) {
    const bool wasFullScreen = GetScreenFrame()->IsFullScreen();
    port::HWND window = port::GetMainWindow();
    port::PostWindowMessage(window, port::WM_SYSKEYDOWN, 18, port::MakeLParam(1, 56 | 0x2000));
    port::PostWindowMessage(window, port::WM_SYSKEYDOWN, 13, port::MakeLParam(1, 28 | 0x2000));
    port::PostWindowMessage(window, port::WM_SYSKEYUP, 13, port::MakeLParam(1, 28 | 0xE000));
    port::PostWindowMessage(window, port::WM_KEYUP, 18, port::MakeLParam(1, 56 | 0xC000));
    Frames(game, 1);
    ASSERT_NE(GetScreenFrame()->IsFullScreen(), wasFullScreen) << i;
    EXPECT_EQ(GetScreenFrame()->GetWidth(), 800) << i;
    EXPECT_EQ(GetScreenFrame()->GetHeight(), 600) << i;
    const CRect root = game->GetRootWindow()->GetRect();
    EXPECT_TRUE(root.left == 0 && root.top == 0 && root.right == 800 && root.bottom == 600) << i;
    // The menu's ground and its title band, in what the presenter was last given.
    const std::vector<uint8_t>& shown = m_Presenter.LastPicture();
    auto blue = [&](int x, int y) { return shown[size_t(y) * m_Presenter.Pitch() + size_t(x) * 4]; };
    EXPECT_EQ(blue(20, 20), 48) << i;
    EXPECT_EQ(blue(20, 150), 96) << i;
  }
  delete game;
}

// "Credits" shows the credits text rising through its window: nothing in the first moment, its
// first line in the window's middle a few seconds on, and "Back" returns to the menu.
TEST_F(GameMenuTest, CreditsRiseThroughTheirWindowAndBackReturns) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  Click(game, 670, 410);
  ASSERT_EQ(TopName(), "Credits");
  auto* credits = dynamic_cast<CPropCredits*>(GetPlayfieldStack().FindVisiblePropByName(DString("Credits")));
  ASSERT_NE(credits, nullptr);
  ASSERT_GT(credits->GetCreditsList()->GetCount(), 5) << "the lines of the game's credits file";
  // White text anywhere in the window's rows.
  auto textInRows = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 150; x < 650; ++x)
        if (At(x, y).GetRed() > 200 && At(x, y).GetGreen() > 200) return true;
    return false;
  };
  Frames(game, 1);
  EXPECT_FALSE(textInRows(90, 500)) << "the credits start below the window";
  Frames(game, 60 * 7);  // 30 pixels a second: the first lines are well inside
  EXPECT_TRUE(textInRows(200, 420));
  Click(game, 400, 550);
  EXPECT_EQ(TopName(), "MenuMain");
  delete game;
}

// The menu's title frame is drawn shapes: a woven ribbon over the title band with a gold edge,
// and a woven border round the screen, grouped as one ornament.
TEST_F(GameMenuTest, TheTitleFrameIsAWovenRibbonWithAGoldEdgeAndAWovenBorder) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 40);
  const CColor band = At(100, 150);
  // Between the seal and the title the ribbon's weave shows over the band: more than one colour.
  bool woven = false, differs = false;
  const CColor first = At(230, 180);
  for (int x = 230; x < 262; ++x) {
    const CColor here = At(x, 180);
    woven = woven || here.GetRed() != first.GetRed() || here.GetBlue() != first.GetBlue();
    differs = differs || here.GetBlue() != band.GetBlue() || here.GetRed() != band.GetRed();
  }
  EXPECT_TRUE(woven && differs) << "the weave behind the title";
  // The edge along the ribbon's top, gold.
  bool edge = false;
  for (int y = 128; y < 135 && !edge; ++y) edge = At(220, y).GetRed() > 180 && At(220, y).GetBlue() < 160;
  EXPECT_TRUE(edge) << "the ribbon's gold edge";
  // The border just inside the screen's edge, and the ground inside it.
  bool border = false;
  for (int x = 3; x < 10 && !border; ++x) border = At(x, 300).GetRed() > 60;
  EXPECT_TRUE(border);
  EXPECT_LT(At(20, 300).GetRed(), 40);
  // The group on the screen holds the screen's own shapes: moved, it moves them, and the
  // layout in the list, which later visits copy, stays where it was.
  auto* group = dynamic_cast<CPropGroup*>(GetPlayfieldStack().FindVisiblePropByName(DString("Title Frame")));
  ASSERT_NE(group, nullptr);
  CProp* ribbon = GetPlayfieldStack().FindVisiblePropByName(DString("Title Ribbon"));
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(group->GetMembers().size(), 4u);
  EXPECT_EQ(CPropGroup::FindGroupOfProp(ribbon), group);
  group->SetPosition(FPoint{410.0f, 160.0f});
  FPoint at;
  ribbon->GetPosition(at);
  EXPECT_EQ(at.x, 410.0f);
  EXPECT_EQ(at.y, 160.0f);
  CPlayfieldLayout* listed = GetLayoutByName(DString("MenuMain"));
  ASSERT_NE(listed, nullptr);
  for (uint32_t l = 0; l < listed->GetLayerCount(); ++l)
    for (uint32_t i = 0; i < listed->GetLayer(l)->GetPropCount(); ++i) {
      CProp* prop = listed->GetLayer(l)->GetProp(i);
      if (prop->GetName().CompareToText("Title Ribbon") != 0) continue;
      prop->GetPosition(at);
      EXPECT_EQ(at.x, 400.0f);
    }
  delete game;
}

// A label of the options explains itself while the mouse rests on it: on the words of an area
// label, and on the line under the word of a line label; off it, the text goes.
TEST_F(GameMenuTest, AnOptionsLabelShowsItsExplanationWhileTheMouseRestsOnIt) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  Click(game, 670, 550);
  ASSERT_EQ(TopName(), "Options");
  const auto lit = [](int x0, int y0) {
    int count = 0;
    for (int y = y0 - 40; y < y0; ++y)
      for (int x = x0 + 10; x < x0 + 200; ++x) count += At(x, y).GetRed() > 200 && At(x, y).GetGreen() > 200;
    return count;
  };
  struct Label {
    const char* name;
    int x, y;
  };
  for (const Label& label : {Label{"Mice", 140, 460}, Label{"Screen", 140, 411}}) {
    GetMouse()->SetPositionFromSystem(740, 330);
    Frames(game, 40);
    const int before = lit(label.x, label.y);
    GetMouse()->SetPositionFromSystem(label.x, label.y);
    Frames(game, 60);
    EXPECT_GT(lit(label.x, label.y), before + 20) << label.name;
    GetMouse()->SetPositionFromSystem(740, 330);
    Frames(game, 5);
    EXPECT_LE(lit(label.x, label.y), before + 5) << label.name;
  }
  delete game;
}

// A shipped game does not rewrite its own content on a plain start: layouts loaded and saved
// back keep their object numbers, the overlay options their form, and the pictures' build
// options are shipped beside them. Only the caches are new.
TEST_F(GameMenuTest, APlainStartThroughTheMenusAndALevelLeavesTheDataFolderAsShipped) {
  namespace fs = std::filesystem;
  const fs::path data = m_Folder.File("Data");
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      const std::string name = fs::relative(entry.path(), data).generic_string();
      if (!entry.is_regular_file() || name.rfind("Cache/", 0) == 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  const auto shipped = snapshot();
  ASSERT_GT(shipped.size(), 100u);

  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 10);
  CreatePlayer(game, "Ada");
  Click(game, 400, 330);
  ASSERT_EQ(TopName(), "PlayGame");
  Frames(game, 30);
  Click(game, 690, 570);
  ASSERT_EQ(TopName(), "MenuMain");
  Click(game, 130, 489);
  ASSERT_EQ(TopName(), "LevelSelect");
  Frames(game, 10);
  Click(game, 400, 549);
  ASSERT_EQ(TopName(), "MenuMain");
  delete game;
  RunExitSavers();

  const auto after = snapshot();
  for (const auto& [name, bytes] : after) {
    const auto was = shipped.find(name);
    if (was == shipped.end()) {
      ADD_FAILURE() << "the start wrote " << name;
    } else if (was->second != bytes) {
      ADD_FAILURE() << "the start changed " << name;
    }
  }
  for (const auto& [name, bytes] : shipped) EXPECT_TRUE(after.count(name)) << "the start removed " << name;
}
