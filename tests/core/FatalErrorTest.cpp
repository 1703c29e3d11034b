#include "core/FatalError.h"

#include <gtest/gtest.h>

#include "core/Application.h"
#include "port/MessageBox.h"
#include "support/TestSupport.h"

namespace {

TEST(FatalError, ReportShowsOneOkBoxAndReturns) {
  testsupport::FatalCapture capture;
  SetNoSystemCursor();
  ShowFatalDataError("Fatal Error", "The data is broken.");
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error");
  EXPECT_EQ(capture.Boxes()[0].Text, "The data is broken.");
  EXPECT_EQ(capture.Boxes()[0].Type, port::MB_OK);
  EXPECT_GE(GetSystemCursorDisplayCount(), 0);
  EXPECT_FALSE(IsArrowCursorSet());
}

TEST(FatalError, ExitingReportRequestsMinusOne) {
  testsupport::FatalCapture capture;
  int code =
      testsupport::CaptureExit([] { ExitWithFatalDataError("Fatal Not Found Error", "Missing item."); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Not Found Error");
}

TEST(FatalErrorDeathTest, ProcessEndsWith255AndTheTextOnStandardError) {
  EXPECT_EXIT(ExitWithFatalDataError("Invalid class type", "Wrong class in a file."),
              ::testing::ExitedWithCode(255), "\\[Invalid class type\\]\n(.|\n)*Wrong class in a file\\.");
}

}  // namespace
