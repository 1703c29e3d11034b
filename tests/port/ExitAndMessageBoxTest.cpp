#include "port/Exit.h"
#include "port/MessageBox.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PortExit, CaptureTurnsExitIntoACodeAndRecordsBoxes) {
  testsupport::FatalCapture capture;
  capture.SetAnswer(port::IDNO);
  EXPECT_EQ(port::PortMessageBox("Title", "Text", port::MB_YESNO), port::IDNO);
  int code = testsupport::CaptureExit([] { port::PortExitProcess(-1); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Title");
  EXPECT_EQ(capture.Boxes()[0].Text, "Text");
}

TEST(PortExit, HeadlessBoxPrintsAndAnswersTheDefaultButton) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(port::PortMessageBox("Fatal Error", "Broken data", port::MB_OK), port::IDOK);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Fatal Error"), std::string::npos);
  EXPECT_NE(err.find("Broken data"), std::string::npos);
}

TEST(PortExitDeathTest, RealExitUsesTheGivenCode) {
  EXPECT_EXIT(port::PortExitProcess(-1), ::testing::ExitedWithCode(255), "");
}

}  // namespace
