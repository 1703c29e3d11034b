#include "editor/LevelEditorSwitches.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "script/PropServices.h"
#include "support/TestSupport.h"

namespace {

const char kMarker[] = "Enable Unsupported Level Editor.txt";

TEST(LevelEditorSwitches, TheFirstAnswerHoldsForTheRun) {
  testsupport::TempDataFolder folder;
  ResetLevelEditorEnabledForTest();
  EXPECT_FALSE(IsLevelEditorEnabled());
  folder.Write(kMarker, "");
  EXPECT_FALSE(IsLevelEditorEnabled());  // created too late

  ResetLevelEditorEnabledForTest();
  EXPECT_TRUE(IsLevelEditorEnabled());
  std::remove(folder.File(kMarker).c_str());
  EXPECT_TRUE(IsLevelEditorEnabled());  // deleted too late
  ResetLevelEditorEnabledForTest();
}

TEST(LevelEditorSwitches, TheOpenQueryFollowsTheWindowSlot) {
  EXPECT_FALSE(IsLevelEditorWindowOpen());
  EXPECT_EQ(GetLevelEditorWindow(), nullptr);
  static char s_Slot;
  auto* window = reinterpret_cast<CLevelEditorWindow*>(&s_Slot);  // never dereferenced
  SetLevelEditorWindow(window);
  EXPECT_TRUE(IsLevelEditorWindowOpen());
  EXPECT_EQ(GetLevelEditorWindow(), window);
  SetLevelEditorWindow(nullptr);
  EXPECT_FALSE(IsLevelEditorWindowOpen());
}

}  // namespace
