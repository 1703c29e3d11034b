// The shipped players' screen as a person uses it: names typed into the field are created,
// refused when empty or when another player has them (in any case), renamed and deleted; a
// row chooses its player; the menu names the current player.
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "player/PlayerProfile.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropText.h"

namespace {

class PlayerScreensTest : public GameFixture {
 protected:
  void TypeName(const std::string& text) {
    Click(m_pGame, 580, 168);
    for (char c : text) {
      port::PostWindowMessage(port::GetMainWindow(), port::WM_CHAR, static_cast<uint8_t>(c), 1);
      Frames(m_pGame, 1);
    }
  }
  // A press on "Create" or "Rename", then the updates the form's check takes.
  void Press(int x, int y) {
    Click(m_pGame, x, y);
    Frames(m_pGame, 10);
  }
  static bool Shown(const char* name) {
    auto* text = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
    return text != nullptr && text->IsVisible();
  }
  static std::string Current() {
    CPlayerProfile* profile = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
    return profile ? profile->m_Name.GetText() : std::string("(none)");
  }
  static std::string ShownText(const char* name) {
    auto* text = dynamic_cast<CPropText*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
    return text ? text->GetShownText().GetText() : std::string("(no prop)");
  }
  void UseTheScreen();
  CGameBase* m_pGame = nullptr;
};

void PlayerScreensTest::UseTheScreen() {
  m_pGame = CreateGameApplication();
  ASSERT_NE(m_pGame, nullptr);
  Frames(m_pGame, 10);
  EXPECT_EQ(ShownText("Player Name"), "No player chosen");
  CPlayerProfileSet* players = CPlayerProfileSet::GetInstance();
  CreatePlayer(m_pGame, "Ada");
  ASSERT_EQ(players->GetPlayerCount(), 1u);
  EXPECT_EQ(Current(), "Ada");
  EXPECT_EQ(ShownText("Player Name"), "Player: Ada");

  Click(m_pGame, 400, 270);
  ASSERT_EQ(TopName(), "Players");
  struct Refusal {
    const char* what;
    const char* typed;
    int x, y;  // "Create" or "Rename"
    const char* message;
  };
  // clang-format off
  const Refusal refusals[] = {
      {"an empty name",              "",    500, 230, "player name empty"},
      {"a name taken in other case", "ADA", 500, 230, "player name taken"},
  };
  // clang-format on
  for (const Refusal& refusal : refusals) {
    TypeName(refusal.typed);
    Press(refusal.x, refusal.y);
    EXPECT_TRUE(Shown(refusal.message)) << refusal.what;
    EXPECT_EQ(players->GetPlayerCount(), 1u) << refusal.what;
    Click(m_pGame, 580, 168);
    // The field keeps a refused name; it is emptied for the next try.
    for (int i = 0; i < 4; ++i) port::PostWindowMessage(port::GetMainWindow(), port::WM_CHAR, 8, 1);
    Frames(m_pGame, 2);
  }
  TypeName("Bob");
  Press(500, 230);
  EXPECT_FALSE(Shown("player name taken")) << "a new try clears the refusal";
  ASSERT_EQ(players->GetPlayerCount(), 2u);
  EXPECT_EQ(Current(), "Bob");
  EXPECT_TRUE(players->GetCurrentProfile()->FindLevelStats(GetLevelSetList().Find("Anubis"), 0) != nullptr)
      << "a new player starts with the first story levels open";

  // Renaming to another player's name is refused; to a free one, or its own, it is not.
  TypeName("ada");
  Press(660, 230);
  EXPECT_TRUE(Shown("player name taken"));
  EXPECT_EQ(Current(), "Bob");
  Click(m_pGame, 580, 168);
  for (int i = 0; i < 3; ++i) port::PostWindowMessage(port::GetMainWindow(), port::WM_CHAR, 8, 1);
  TypeName("Cy");
  Press(660, 230);
  EXPECT_EQ(Current(), "Cy");
  EXPECT_STREQ(players->GetPlayerName(1).GetText(), "Cy");

  Click(m_pGame, 230, 140);  // the first row
  EXPECT_EQ(Current(), "Ada");
  Click(m_pGame, 580, 290);  // "Delete"
  EXPECT_EQ(players->GetPlayerCount(), 1u);
  EXPECT_EQ(Current(), "(none)");
  EXPECT_EQ(ShownText("Current Player"), "No player chosen");
  Click(m_pGame, 400, 560);
  EXPECT_EQ(TopName(), "MenuMain");
  // "Play" without a player asks for one.
  Click(m_pGame, 400, 330);
  EXPECT_EQ(TopName(), "Players");
  EXPECT_TRUE(Shown("player needed"));
  delete m_pGame;
}

// A program of its own: the name field's fonts are the game's, not those earlier tests of this
// binary left in the lists.
TEST_F(PlayerScreensTest, NamesAreTypedCheckedChosenRenamedAndDeleted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UseTheScreen();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
