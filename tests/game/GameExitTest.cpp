// Every way out of the running game keeps what the player did since the last save: the Quit
// button, the window's close button, Alt+F4 and a termination signal all end the run through
// the close path, whose savers write "Player.dat" and the level-set caches.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/manager/GameManager.h"
#include "player/PlayerProfileSet.h"
#include "port/Keys.h"
#include "ui/ListBox.h"

namespace {

void PushKey(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

struct SWayOut {
  const char* name;
  void (*leave)(CGameBase* game);
};

class GameExitTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    InstallEditorHooks();
    // Each run a program of its own, forked from this one so that both share the folder.
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  // As a person leaves: the button, the window manager's close, the keys, the session.
  static std::vector<SWayOut> WaysOut() {
    return {
        {"the Quit button", [](CGameBase* game) { Click(game, 400, 410); }},
        {"the window's close button",
         [](CGameBase*) {
           SDL_Event e{};
           e.type = SDL_WINDOWEVENT;
           e.window.event = SDL_WINDOWEVENT_CLOSE;
           SDL_PushEvent(&e);
         }},
        {"Alt+F4",
         [](CGameBase*) {
           PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
           PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
         }},
        {"a termination signal", [](CGameBase*) { std::raise(SIGTERM); }},
    };
  }

  static CSelectLevelSetWindow* FindSelection(CJWindow* root) {
    for (CJWindow* w = root ? root->GetFirstChild() : nullptr; w; w = w->GetNextSibling())
      if (auto* window = dynamic_cast<CSelectLevelSetWindow*>(w)) return window;
    return nullptr;
  }

  // A new player (saved at once), then another level set chosen, which only the next save
  // keeps, and the way out.
  static void PlayThenLeave(const SWayOut& way) {
    // A player set made by an earlier test of this program came along with the fork.
    CPlayerProfileSet::GetInstance()->LoadPlayerFile();
    CGameBase* game = CreateGameApplication();
    Frames(game, 10);
    CreatePlayer(game, "Ada");
    if (CPlayerProfileSet::GetInstance()->GetCurrentProfile() == nullptr) std::_Exit(4);
    Click(game, 400, 490);  // "Level Sets"
    CSelectLevelSetWindow* window = FindSelection(game->GetRootWindow());
    if (window == nullptr) std::_Exit(5);
    int32_t isis = -1;
    for (int32_t r = 0; r < window->GetListBox()->GetRowCount(); ++r) {
      DString text;
      window->GetListBox()->GetRowText(text, r);
      if (std::string(text.GetText()).rfind("Isis\t", 0) == 0) isis = r;
    }
    if (isis < 0) std::_Exit(6);
    window->GetListBox()->SelectRow(isis, true);
    const auto enter = static_cast<port::LPARAM>(1u | (0x1Cu << 16));
    port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYDOWN, port::VK_RETURN, enter);
    port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYUP, port::VK_RETURN, enter | (3 << 30));
    Frames(game, 3);
    if (GetGameManager().GetLevelSetIndex() != GetLevelSetList().Find("Isis")) std::_Exit(7);
    // The game core's summaries of the player's sets, asked for by the menus.
    CPropTazelLevelSetInfoCache::GetInstance()->FindOrAddItem(DString("./Levels/Mine"));
    way.leave(game);
    Frames(game, 10);
    std::_Exit(3);  // never reached when the way out ends the run
  }
};

TEST_F(GameExitTest, EveryWayOutKeepsTheChangesSinceTheLastSave) {
  m_Folder.Write("Levels/Mine.VarnelOrv",
                 "CPropTazelLevelSetUserMade\r\n{\r\n\tName=Mine\r\n\tLevels=Array\r\n\t{\r\n\t}\r\n}\r\n");
  for (const SWayOut& way : WaysOut()) {
    SCOPED_TRACE(way.name);
    for (const char* file : {"Player.dat", "LevelSetCache.dat", "Levelsets.dat"})
      std::filesystem::remove(m_Folder.File(file));
    EXPECT_EXIT(PlayThenLeave(way), ::testing::ExitedWithCode(0), "");
    const std::string player = m_Folder.Read("Player.dat");
    const size_t variable = player.find("Name=level set");
    ASSERT_NE(variable, std::string::npos) << "the chosen set is lost:\n" << player;
    // The index of "Isis" in the content's list.
    const size_t value = player.find("Value=", variable);
    ASSERT_NE(value, std::string::npos);
    EXPECT_GT(std::stoi(player.substr(value + 6)), 0);
    EXPECT_NE(m_Folder.Read("LevelSetCache.dat").find("Mine"), std::string::npos);
    EXPECT_TRUE(m_Folder.Exists("Levelsets.dat"));
  }
}

}  // namespace
