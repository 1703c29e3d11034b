/*
 * Checks that whether the level editor is enabled is read from the marker file once and then kept,
 * whatever happens to the file, until the reset call drops the answer.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "game/GameRoot.h"
#include "support/TestSupport.h"

namespace {

const char kMarker[] = "Enable Unsupported Level Editor.txt";

TEST(LevelEditorEnabled, TheFirstAnswerHoldsForTheRun) {
  testsupport::TempDataFolder folder;
  ResetLevelEditorEnabledForTest();
  EXPECT_FALSE(IsLevelEditorEnabled());
  folder.Write(kMarker, "");
  EXPECT_FALSE(IsLevelEditorEnabled());  // created too late

  ResetLevelEditorEnabledForTest();
  EXPECT_TRUE(IsLevelEditorEnabled());
  std::remove(folder.File(kMarker).c_str());
  EXPECT_TRUE(IsLevelEditorEnabled());  // deleted too late
  // Leaves no kept answer to later tests.
  ResetLevelEditorEnabledForTest();
}

}  // namespace
