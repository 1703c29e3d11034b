/*
 * Checks that the open query follows the stored window pointer: false while it is null, true once
 * a window is set, false again after null is put back.
 */
#include "editor/LevelEditorSwitches.h"

#include <gtest/gtest.h>

#include "core/Application.h"

namespace {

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
