/*
 * Checks the ways a fatal data error can end: a box after which the caller goes on, a box followed
 * by a request to exit, and a guarded call that returns the report as text. FatalCapture collects
 * the boxes and CaptureExit turns an exit request into a return value, so the test process
 * survives. The death test uses neither and lets a child process really end.
 */
#include "core/FatalError.h"

#include <gtest/gtest.h>

#include "core/Application.h"
#include "port/MessageBox.h"
#include "support/TestSupport.h"

namespace {

TEST(FatalError, ReportShowsOneOkBoxAndReturns) {
  testsupport::FatalCapture capture;
  // Starts with no cursor, so the checks below show that the box made it visible and left no arrow
  // behind.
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

// Its destructor sets the flag, which proves that leaving FailDeep early still destroys local
// objects.
struct SUnwound {
  bool* m_pFlag;
  ~SUnwound() { *m_pFlag = true; }
};

bool FailDeep(void* user) {
  SUnwound unwound{static_cast<bool*>(user)};
  ExitWithFatalDataError("Fatal Error", "Found unexpected '{'.");
}

bool Succeed(void*) { return true; }

TEST(FatalError, ACatchingReadEndsThereWithoutABoxAndHandsTheReportBack) {
  testsupport::FatalCapture capture;
  bool unwound = false;
  // The old text must be replaced by a failing call and cleared by a succeeding one.
  std::string report = "stale";
  int code = testsupport::CaptureExit(
      [&] { EXPECT_FALSE(RunCatchingFatalDataErrors(&FailDeep, &unwound, &report)); });
  EXPECT_EQ(code, INT32_MIN);  // no exit was asked for
  EXPECT_TRUE(unwound);
  EXPECT_EQ(report, "Fatal Error\nFound unexpected '{'.");
  EXPECT_TRUE(capture.Boxes().empty());
  EXPECT_TRUE(RunCatchingFatalDataErrors(&Succeed, nullptr, &report));
  EXPECT_TRUE(report.empty());
  // Outside the read the report is fatal again.
  EXPECT_EQ(testsupport::CaptureExit([] { ExitWithFatalDataError("Fatal Error", "x"); }), -1);
}

TEST(FatalErrorDeathTest, ProcessEndsWith255AndTheTextOnStandardError) {
  // An exit code of -1 arrives as 255, because only its low 8 bits are kept.
  EXPECT_EXIT(ExitWithFatalDataError("Invalid class type", "Wrong class in a file."),
              ::testing::ExitedWithCode(255), "\\[Invalid class type\\]\n(.|\n)*Wrong class in a file\\.");
}

}  // namespace
