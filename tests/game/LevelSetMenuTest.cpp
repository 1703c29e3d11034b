// The main menu's "Level Sets" over the real content set, driven by scripted input: the
// selection lists the content's sets, Enter selects the highlighted one for the game manager,
// and "Play" goes on to play it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/ExitSavers.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "game/manager/GameManager.h"
#include "port/Keys.h"
#include "ui/Header.h"
#include "ui/ListBox.h"

namespace {

class LevelSetMenuTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Earlier tests of this program put fakes in the manager's place.
    InstallEditorHooks();
  }
};

CSelectLevelSetWindow* FindSelection(CJWindow* root) {
  for (CJWindow* w = root ? root->GetFirstChild() : nullptr; w; w = w->GetNextSibling())
    if (auto* window = dynamic_cast<CSelectLevelSetWindow*>(w)) return window;
  return nullptr;
}

}  // namespace

TEST_F(LevelSetMenuTest, LevelSetsListsTheContentsSetsAndSelectingOnePlaysIt) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  // A key as the window receives it: the virtual key, and the scan code in bits 16 to 24.
  auto key = [&](uint32_t virtualKey, uint32_t scan) {
    const auto lParam = static_cast<port::LPARAM>(1u | (scan << 16));
    port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYDOWN, virtualKey, lParam);
    port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYUP, virtualKey, lParam | (3 << 30));
    Frames(game, 3);
  };
  EXPECT_EQ(TopName(), "MenuMain");
  Frames(game, 10);
  CreatePlayer(game, "Ada");
  Click(game, 400, 490);
  CSelectLevelSetWindow* window = FindSelection(game->GetRootWindow());
  ASSERT_NE(window, nullptr) << "Level Sets opened nothing";
  EXPECT_STREQ(window->GetTitleText(), "Select Level Set");
  EXPECT_FALSE(window->IsEditorMode());
  EXPECT_EQ(window->GetHeader()->GetColumnTitle(0), "Name");
  EXPECT_EQ(window->GetHeader()->GetColumnTitle(1), "Levels");
  EXPECT_EQ(window->GetHeader()->GetColumnTitle(2), "Completed");
  std::vector<std::string> rows;
  for (int32_t r = 0; r < window->GetListBox()->GetRowCount(); ++r) {
    DString text;
    window->GetListBox()->GetRowText(text, r);
    rows.emplace_back(text.GetText());
  }
  // The content's sets in their sort ranks, none won yet; the story sets come first.
  const auto anubis = std::find(rows.begin(), rows.end(), "Anubis\t6\t0");
  ASSERT_NE(anubis, rows.end());
  ASSERT_LT(anubis + 1, rows.end());
  EXPECT_EQ(*(anubis + 1), "Isis\t6\t0");

  // The set new levels copy is the list's first entry, which no player sees.
  for (const std::string& row : rows) EXPECT_NE(row.rfind("Template", 0), 0u) << row;
  // Opened for play, the window holds the menu behind it: "Level Select" there does nothing.
  Click(game, 130, 489);
  EXPECT_EQ(TopName(), "MenuMain");
  EXPECT_EQ(FindSelection(game->GetRootWindow()), window);

  // Down from "Anubis" to "Isis", then Enter presses Select.
  window->GetListBox()->SelectRow(static_cast<int32_t>(anubis - rows.begin()), true);
  key(port::VK_DOWN, 0x150);
  key(port::VK_RETURN, 0x1C);
  EXPECT_EQ(FindSelection(game->GetRootWindow()), nullptr) << "Select closes the window";
  const int32_t isis = GetLevelSetList().Find("Isis");
  ASSERT_GT(isis, 0);
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), isis);
  // Through the manager itself: an earlier test of this binary may have left the board's view
  // of it replaced.
  EXPECT_STREQ(GetLevelSetList().GetAt(GetGameManager().GetLevelSetIndex())->GetName().GetText(), "Isis");

  Click(game, 400, 330);
  EXPECT_EQ(TopName(), "PlayGame");
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), isis);
  delete game;
  GetGameManager().m_LevelSetIndex = 0;
  RunExitSavers();  // as the close path does after the game
  EXPECT_TRUE(m_Folder.Exists("Levelsets.dat")) << "written at exit";
}
