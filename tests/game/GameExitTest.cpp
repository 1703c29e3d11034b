// Every way out of the running game keeps what the player did since the last save: the Quit
// button, the window's close button, Alt+F4 and a termination signal all end the run through
// the close path, whose savers write "Player.dat" and the level-set caches. A save that the
// disk has no room for is told once, and the game goes on.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "GameFixture.h"
#include "core/ExitSavers.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/manager/GameManager.h"
#include "player/PlayerProfileSet.h"
#include "port/Keys.h"
#include "port/ModulePath.h"
#include "ui/ListBox.h"

namespace {

std::string ReadAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

[[noreturn]] void Say(int code, const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::_Exit(code);
}

void PushKey(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

enum class EWayOut { QuitButton, WindowClose, AltF4, TerminationSignal };

class GameExitTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    InstallEditorHooks();
    // Each run a program of its own, forked from this one so that both share the folder.
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  static CSelectLevelSetWindow* FindSelection(CJWindow* root) {
    for (CJWindow* w = root ? root->GetFirstChild() : nullptr; w; w = w->GetNextSibling())
      if (auto* window = dynamic_cast<CSelectLevelSetWindow*>(w)) return window;
    return nullptr;
  }

  // The game started, a new player made (saved at once) and the set "Isis" chosen, which
  // only the next save keeps. Exits with a code of its own where a step fails.
  static CGameBase* StartAndChooseIsis() {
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
    return game;
  }

  // As a person leaves: the button, the window manager's close, the keys, the session.
  static void Leave(CGameBase* game, EWayOut way) {
    switch (way) {
      case EWayOut::QuitButton:
        Click(game, 400, 410);
        break;
      case EWayOut::WindowClose: {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
        break;
      }
      case EWayOut::AltF4:
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
        break;
      case EWayOut::TerminationSignal:
        std::raise(SIGTERM);
        break;
    }
  }

  static void PlayThenLeave(EWayOut way) {
    CGameBase* game = StartAndChooseIsis();
    // The player's name changed after the last save.
    CPlayerProfileSet::GetInstance()->GetCurrentProfile()->m_Name = "Renamed Since The Save";
    // The game core's summaries of the player's sets, asked for by the menus.
    CPropTazelLevelSetInfoCache::GetInstance()->FindOrAddItem(DString("./Levels/Mine"));
    Leave(game, way);
    Frames(game, 10);
    std::_Exit(3);  // never reached when the way out ends the run
  }
};

class GameExitWayTest : public GameExitTest, public ::testing::WithParamInterface<EWayOut> {};

TEST_P(GameExitWayTest, KeepsTheChangesSinceTheLastSave) {
  m_Folder.Write("Levels/Mine.VarnelOrv",
                 "CPropTazelLevelSetUserMade\r\n{\r\n\tName=Mine\r\n\tLevels=Array\r\n\t{\r\n\t}\r\n}\r\n");
  EXPECT_EXIT(PlayThenLeave(GetParam()), ::testing::ExitedWithCode(0), "");
  EXPECT_NE(m_Folder.Read("LevelSetCache.dat").find("Mine"), std::string::npos);
  EXPECT_TRUE(m_Folder.Exists("Levelsets.dat"));
  // The next start finds the player as the game left it.
  CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
  set->LoadPlayerFile();
  ASSERT_NE(set->GetCurrentProfile(), nullptr) << m_Folder.Read("Player.dat");
  EXPECT_STREQ(set->GetCurrentProfile()->m_Name.GetText(), "Renamed Since The Save");
  // "Isis", chosen over the first set, which a new player starts on.
  EXPECT_GT(set->GetCurrentProfile()->GetIntegerVariable("level set"), 0) << "the chosen set is lost:\n"
                                                                          << m_Folder.Read("Player.dat");
}

std::string WayName(const ::testing::TestParamInfo<EWayOut>& info) {
  static const char* const kNames[] = {"QuitButton", "WindowClose", "AltF4", "TerminationSignal"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, GameExitWayTest,
                         ::testing::Values(EWayOut::QuitButton, EWayOut::WindowClose, EWayOut::AltF4,
                                           EWayOut::TerminationSignal),
                         WayName);

// A small file system of its own, filled to the last block: the program folder's files are
// there, the shipped data bound in from the test's folder.
void RunOnAFullDisk(const std::string& folder, void (*play)()) {
  const auto fail = [](int code, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
    std::_Exit(code);
  };
  const std::string full = folder + "/Full";
  if (unshare(CLONE_NEWNS) != 0) fail(20, "unshare");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail(21, "private mounts");
  if (mount("trovel-full", full.c_str(), "tmpfs", 0, "size=256k") != 0) fail(22, "tmpfs");
  std::filesystem::create_directory(full + "/Data");
  if (mount((folder + "/Data").c_str(), (full + "/Data").c_str(), nullptr, MS_BIND, nullptr) != 0)
    fail(23, "the data");
  for (const char* file : {"Trovel.CFG", "Player.dat"})
    std::filesystem::copy_file(folder + "/" + file, full + "/" + file);
  if (!port::SetCurrentFolder(full.c_str())) fail(24, "chdir");
  {
    std::ofstream filler("Filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  play();
}

TEST_F(GameExitTest, OnAFullDiskAFailedSaveIsToldOnceTheOldFileStaysAndTheGamePlaysOn) {
  CPlayerProfileSet::ResetSaveFailureReportForTest();
  CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
  set->LoadPlayerFile();
  set->AddPlayer(DString("Ada"));
  ASSERT_TRUE(m_Folder.Exists("Player.dat"));
  std::filesystem::create_directory(m_Folder.File("Full"));
  EXPECT_EXIT(
      RunOnAFullDisk(m_Folder.Path(),
                     [] {
                       const std::string before = ReadAll("Player.dat");
                       testsupport::FatalCapture capture;
                       CGameBase* game = StartAndChooseIsis();  // the new player's save fails
                       Click(game, 400, 330);                   // "Play"
                       Frames(game, 30);
                       if (GameFixture::TopName() != "PlayGame")
                         Say(10, "not in play: " + GameFixture::TopName());
                       CPlayerProfileSet::GetInstance()->Save();
                       RunExitSavers();
                       if (ReadAll("Player.dat") != before) Say(11, "the old file changed");
                       int told = 0;
                       for (const testsupport::CapturedBox& box : capture.Boxes()) {
                         if (box.Title != "Player Data")
                           Say(12, "another box: " + box.Title + ": " + box.Text);
                         if (box.Text.find("could not be saved to \"Player.dat\"") == std::string::npos)
                           Say(13, box.Text);
                         ++told;
                       }
                       if (told != 1) Say(14, "told " + std::to_string(told) + " times");
                       std::_Exit(0);
                     }),
      ::testing::ExitedWithCode(0), "");
  CPlayerProfileSet::ResetSaveFailureReportForTest();
}

}  // namespace
