// The ghost in the real game: with the editor's marker file, F9 records a scripted play and F9
// again stores it as "PlayGame-1"; playing that recording draws the ghost and its mouse.
#include <filesystem>

#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "game/GameRoot.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"

namespace {

using GhostGameTest = GameFixture;

TEST_F(GhostGameTest, F9RecordsAPlayThatPlayGhostPlaysBack) {
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  ResetLevelEditorEnabledForTest();
  CPlayerGhostRecorder& recorder = *GetPlayerGhostRecorder();
  recorder.Reset();
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  Click(game, 400, 330);
  ASSERT_EQ(TopName(), "PlayGame");
  game->OnCharacterTyped(29);  // F9
  EXPECT_EQ(recorder.GetMode(), 0u);
  recorder.RecordMouse(200.0f, 150.0f, true, false);
  Frames(game, 20);
  game->OnCharacterTyped(29);
  EXPECT_EQ(recorder.GetMode(), 2u);
  CGhostRecordingList& list = GetGhostRecordingList();
  int32_t index = list.Find("PlayGame-1");
  ASSERT_GE(index, 0);
  EXPECT_TRUE(std::filesystem::exists(m_Folder.File("Data/Resources/Recordings/PlayGame-1.Ghost")));
  EXPECT_GT(list.GetAt(index)->m_fRecordingTime, 0.3f);

  CStatementPlayGhost play;
  play.ResetAllPropertiesToDefault();
  play.m_Ghost = static_cast<uint32_t>(index);
  ScriptExecutionContext context;
  play.Execute(context);
  EXPECT_TRUE(recorder.IsPlaying());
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
  EXPECT_GT(white, 20);
  EXPECT_GT(red, 5);
  Frames(game, 40);
  EXPECT_FALSE(recorder.IsPlaying());
  delete game;
  recorder.Reset();
  ResetLevelEditorEnabledForTest();
}

}  // namespace
