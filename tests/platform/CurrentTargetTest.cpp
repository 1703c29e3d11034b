#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "platform/ScreenFrame.h"

// Props keep the current target across a draw, so the stand-in target must stay the same frame
// while the screen has no mode (width 0).
TEST(CurrentTargetTest, TheStandInTargetIsKeptWhileTheScreenHasNoMode) {
  SetCurrentDirtyRectFrame(nullptr);
  // A window test earlier in the process leaves the shared screen at its last mode.
  GetScreenFrame()->Free();
  ASSERT_EQ(GetScreenFrame()->GetWidth(), 0);
  CDirtyRectFrame* first = GetCurrentDirtyRectFrame();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 800);
  EXPECT_EQ(first->GetHeight(), 600);
  EXPECT_EQ(GetCurrentDirtyRectFrame(), first);
}
