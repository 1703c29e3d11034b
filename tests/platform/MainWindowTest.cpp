/*
 * Checks the free disk space test that precedes window creation, and the handle and message
 * numbers that a successful creation leaves behind. CaptureExit gives the exit code, or INT32_MIN
 * when the call returns normally. The window, its handle, the queue and the injected disk size are
 * process-wide, so the fixture clears them after each test.
 */
#include "platform/MainWindow.h"

#include <gtest/gtest.h>

#include "core/Application.h"
#include "platform/MessagePump.h"
#include "port/Disk.h"
#include "port/Window.h"
#include "support/TestSupport.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    port::ClearFreeDiskBytesForTest();
    port::DestroyMainWindow();
    SetMainWindowHandle(nullptr);
    port::ClearMessageQueue();
  }
};

TEST_F(MainWindowTest, TooLittleFreeSpaceStopsWithTheInsufficientSpaceText) {
  testsupport::FatalCapture capture;
  // One byte below the limit of 20,000,000. Megabytes are millions of bytes rounded down, hence 19
  // in the text.
  port::SetFreeDiskBytesForTest(19999999);
  EXPECT_EQ(testsupport::CaptureExit([] { CreateMainWindow(); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Insufficient Space");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "test_platform requires at least 20 MB available hard drive space to run.\nYou only have 19 MB "
            "Available.\nPlease free up more space in order to run test_platform.");
  EXPECT_EQ(port::GetMainWindow(), nullptr);
}

TEST_F(MainWindowTest, EnoughSpaceOrAFailedQueryLetsTheWindowBeCreated) {
  for (int64_t bytes : {int64_t{20000000}, int64_t{-1}}) {
    testsupport::FatalCapture capture;
    port::SetFreeDiskBytesForTest(bytes);
    EXPECT_EQ(testsupport::CaptureExit([] { CreateMainWindow(); }), INT32_MIN) << bytes;
    EXPECT_TRUE(capture.Boxes().empty());
    EXPECT_NE(port::GetMainWindow(), nullptr);
    EXPECT_EQ(MainWindowHandle(), port::GetMainWindow());
    EXPECT_NE(GetWheelMessageNumber(), 0u);
    EXPECT_NE(GetJoystickMessageNumber(), GetWheelMessageNumber());
    // Otherwise the second pass could find the first pass's window.
    port::DestroyMainWindow();
  }
  // A failed query reports exactly the limit, which is enough to pass.
  EXPECT_EQ(GetFreeDiskBytes("/no/such/folder"), 20000000u);
}

}  // namespace
