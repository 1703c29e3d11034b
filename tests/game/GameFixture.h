// A program folder of the test's own with a copy of the installed content set, a main
// window on the dummy driver and a fake presenter: what the game's application object
// needs to start as it does in the real program.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "BoardContentState.h"
#include "blit/Color.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/StartGame.h"
#include "frame/DirtyRectFrame.h"
#include "game/GameRoot.h"
#include "game/LevelSet.h"
#include "game/TazelGame.h"
#include "game/elements/GameStateExpressions.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A game deleted by an earlier test of this binary left the application marked closing.
    SetApplicationClosing(false);
    // Nor may it leave the mouse party's cursors of its own, now gone with their sequences.
    MouseParty::Reset();
    boardtest::BoardContentInstalled() = false;  // the game's start puts the shipped data in the lists
    // Whether the level editor's marker file exists is answered once a run; this test's folder
    // is not the last one's.
    ResetLevelEditorEnabledForTest();
    ForgetEnableUnsupportedLevelEditorFileForTest();
    // The launcher's record names the settings file "Trovel.CFG".
    static const CStartupRecord s_Record{"Trovel", nullptr};
    KeepStartupRecord(&s_Record);
    std::filesystem::copy(TROVEL_DATA_DIR, m_Folder.File("Data"), std::filesystem::copy_options::recursive);
    m_Folder.Write("Trovel.CFG", "[Options]\r\nFull Screen=0\r\n");
    port::SetPresenter(&m_Presenter);
    port::SetDisplayModesForTest({{800, 600, 32}}, 32);
    ResetScreenModeFallbacks();
    // The real window, with the engine's window procedure: a close runs the close path.
    CreateMainWindow();
  }
  void TearDown() override {
    // The players of this test are not the next one's: the profile set that the game made
    // here is emptied as a start without "Player.dat" leaves it.
    std::filesystem::remove(m_Folder.File("Player.dat"));
    CPlayerProfileSet::GetInstance()->Reload();
    port::DestroyMainWindow();
    port::SetDisplayModesForTest({}, 0);
    port::SetPresenter(nullptr);
    port::ClearMessageQueue();
  }
  // Updates and draws as the main loop runs them, the window's messages pumped first.
  static void Frames(CGameBase* game, int count) {
    for (int i = 0; i < count; ++i) {
      ProcessSystemEvents();
      game->Update(1.0f / 60.0f);
      game->Draw();
    }
  }
  // A press and a release at the point, each held for a few frames.
  static void Click(CGameBase* game, int x, int y) {
    GetMouse()->SetPositionFromSystem(x, y);
    Frames(game, 3);
    GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT, 0);
    Frames(game, 3);
    GetMouse()->SetButtonBits(0, CMouse::BUTTON_LEFT);
    Frames(game, 3);
  }
  // A new player made as a person makes one: "Players" on the menu, the name typed into the
  // field, "Create", then "Back" to the menu. The player is then the current one. The test's
  // own click and frame step drive it.
  template <typename ClickAt, typename StepOnce>
  static void MakePlayer(ClickAt click, StepOnce step, const char* name) {
    click(400, 270);
    click(580, 168);
    for (const char* c = name; *c; ++c) {
      port::PostWindowMessage(port::GetMainWindow(), port::WM_CHAR, static_cast<uint8_t>(*c), 1);
      step();
    }
    click(500, 230);
    for (int i = 0; i < 10; ++i) step();  // the form checks the name one player per update
    click(400, 560);
  }
  static void CreatePlayer(CGameBase* game, const char* name) {
    MakePlayer([game](int x, int y) { Click(game, x, y); }, [game] { Frames(game, 1); }, name);
  }
  // The set the level-set window would select, at its first level.
  static void ChooseLevelSet(const char* set) {
    GetGameManager().SetLevelSetIndex(GetLevelSetList().Find(set));
    if (CPropTazelLevelSet* chosen = GetCurrentLevelSet()) chosen->SetCurrentLevelIndex(0);
  }
  // A new player, pressing Play on the demo set's first level; the caller checks the screen.
  static void PlayTheDemoLevelAs(CGameBase* game, const char* name) {
    Frames(game, 10);
    CreatePlayer(game, name);
    ChooseLevelSet("Demo");
    Click(game, 400, 330);
    Frames(game, 5);
  }
  static std::string TopName() {
    CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
    return top ? top->GetName().GetText() : std::string("(none)");
  }
  static CColor At(int x, int y) {
    CColor colour;
    GetCurrentDirtyRectFrame()->GetPixel(x, y, colour);
    return colour;
  }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
};

// The own program's failures on its error output, which the test that ran it shows: its
// ordinary output goes nowhere.
inline void TellFailuresOfOwnProcess() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return;
  const ::testing::TestResult* result = test->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                 part.message());
  }
}
