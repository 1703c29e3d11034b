/*
 * Checks that an OK box carries its title and leaves the cursor display count at zero or above.
 */
#include "core/MessageBox.h"

#include <gtest/gtest.h>

#include "core/Application.h"
#include "support/TestSupport.h"

namespace {

TEST(MessageBox, OkBoxWithTheCursorShowing) {
  testsupport::FatalCapture capture;
  ShowMessageBox("Notice", "Saved.");
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Notice");
  EXPECT_GE(GetSystemCursorDisplayCount(), 0);
}

}  // namespace
