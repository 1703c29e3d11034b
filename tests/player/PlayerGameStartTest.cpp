// With the game application: a screen's script adds a player and suspends the level in
// progress, and the next start of the program reads both from "Player.dat".
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/GameFixture.h"
#include "game/GameServices.h"
#include "game/TazelGame.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerVocabulary.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/ModulePath.h"
#include "script/GenericExpressions.h"
#include "script/Prop.h"
#include "script/Script.h"

namespace {

using PlayerGameStartTest = GameFixture;

constexpr const char* kFolderVariable = "TROVEL_TEST_PLAYER_START_FOLDER";

// A screen whose one prop's script adds the player and suspends, in one state.
void PushPlayerScreen(const char* name) {
  auto* add = new CStatementAddPlayer;
  auto* text = new CExpressionText;
  text->m_Constant = name;
  add->m_pPlayerName = text;
  auto* state = new CState;
  state->AddStatement(add);
  state->AddStatement(new CStatementSaveSuspendedGame);
  state->SetWhenDoneGoto(CState::STOP_WHEN_DONE);
  auto* script = new CScript;
  script->AddState(state);
  auto* prop = new CProp;
  SetPropScript(prop, script);
  auto* layer = new CPlayfieldLayer;
  layer->SetName("Background");
  layer->AppendProp(prop);
  auto* layout = new CPlayfieldLayout;
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  prop->StartScript();
}

TEST_F(PlayerGameStartTest, AScriptedScreenAddsAPlayerAndSuspendsAndTheNextStartReadsBoth) {
  // Each start is a program of its own, so the player data is read afresh; both run in this
  // test's folder.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* shared = std::getenv(kFolderVariable);
  const std::string folder = shared ? shared : m_Folder.Path();
  setenv(kFolderVariable, folder.c_str(), 1);

  EXPECT_EXIT(
      {
        if (!port::SetCurrentFolder(folder.c_str())) std::_Exit(2);
        CGameBase* game = CreateGameApplication();
        if (!game || GetCurrentPlayerProfile() != nullptr) std::_Exit(3);
        PushPlayerScreen("Ada");
        Frames(game, 5);
        CPlayerProfile* profile = GetCurrentPlayerProfile();
        if (!profile || !profile->HasSuspendedGame(false)) std::_Exit(4);
        delete game;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::exists(folder + "/Player.dat"));

  EXPECT_EXIT(
      {
        if (!port::SetCurrentFolder(folder.c_str())) std::_Exit(2);
        CGameBase* game = CreateGameApplication();
        CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
        CPlayerProfile* profile = GetCurrentPlayerProfile();
        if (!game || set->GetPlayerCount() != 1 || !profile) std::_Exit(3);
        if (profile->m_Name.CompareToText("Ada") != 0) std::_Exit(4);
        if (!profile->HasSuspendedGame(false)) std::_Exit(5);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv(kFolderVariable);
}

}  // namespace
