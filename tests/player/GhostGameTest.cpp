// The ghost in the real game: with the editor's marker file, F9 records a scripted play and F9
// again stores it as "PlayGame-1"; playing that recording draws the ghost and its mouse.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "game/GameRoot.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"

namespace {

class GhostGameTest : public GameFixture {
 protected:
  void RecordAndPlayBack(testsupport::TempDataFolder& folder);
};

// The game's start-up changes program-wide state that other tests of this binary rely on:
// the play runs in a child process, each failed step its own exit code.
void GhostGameTest::RecordAndPlayBack(testsupport::TempDataFolder& folder) {
  folder.Write("Enable Unsupported Level Editor.txt", "");
  ResetLevelEditorEnabledForTest();
  CPlayerGhostRecorder& recorder = *GetPlayerGhostRecorder();
  recorder.Reset();
  CGameBase* game = CreateGameApplication();
  if (!game) std::_Exit(10);
  Frames(game, 5);
  CreatePlayer(game, "Ada");
  Click(game, 400, 330);
  if (TopName() != "PlayGame") std::_Exit(11);
  game->OnCharacterTyped(29);  // F9
  if (recorder.GetMode() != 0u) std::_Exit(12);
  recorder.RecordMouse(200.0f, 150.0f, true, false);
  Frames(game, 20);
  game->OnCharacterTyped(29);
  if (recorder.GetMode() != 2u) std::_Exit(13);
  CGhostRecordingList& list = GetGhostRecordingList();
  int32_t index = list.Find("PlayGame-1");
  if (index < 0) std::_Exit(14);
  if (!std::filesystem::exists(folder.File("Data/Resources/Recordings/PlayGame-1.Ghost"))) std::_Exit(15);
  if (!(list.GetAt(index)->m_fRecordingTime > 0.3f)) std::_Exit(16);

  CStatementPlayGhost play;
  play.ResetAllPropertiesToDefault();
  play.m_Ghost = static_cast<uint32_t>(index);
  ScriptExecutionContext context;
  play.Execute(context);
  if (!recorder.IsPlaying()) std::_Exit(17);
  Frames(game, 2);
  // The ghost mouse, white with its left button lit red, about the recorded place.
  int white = 0, red = 0;
  for (int y = 120; y < 180; ++y) {
    for (int x = 170; x < 230; ++x) {
      CColor c = At(x, y);
      if (c.GetRed() == 255 && c.GetGreen() == 255 && c.GetBlue() == 255) ++white;
      if (c.GetRed() == 255 && c.GetGreen() == 60) ++red;
    }
  }
  if (white <= 20) std::_Exit(18);
  if (red <= 5) std::_Exit(19);
  Frames(game, 40);
  if (recorder.IsPlaying()) std::_Exit(20);
  std::_Exit(0);
}

TEST_F(GhostGameTest, F9RecordsAPlayThatPlayGhostPlaysBack) {
  EXPECT_EXIT(RecordAndPlayBack(m_Folder), ::testing::ExitedWithCode(0), "");
}

}  // namespace
