/*
 * Ends a child process with SIGKILL, which runs no destructors or exit-time flushing, then checks
 * that both lines reached the file and that a new log finds them again whatever their case.
 */
#include "object/DataBuildLog.h"

#include <csignal>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

TEST(DataBuildLogDeathTest, TheBuildLogKeepsItsLinesWhenTheProcessIsKilled) {
  GTEST_FLAG_SET(death_test_style, "fast");
  testsupport::TempDataFolder folder;
  EXPECT_EXIT(
      {
        CDataBuildLog log;
        log.Add("Sounds", "Boom");
        log.Add("All Items in list", "Sounds");
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(folder.Read("Data Build Log.txt"), "Sounds: Boom\r\nAll Items in list: Sounds\r\n");
  CDataBuildLog again;
  EXPECT_TRUE(again.Contains("sounds", "BOOM"));
  EXPECT_TRUE(again.Contains("All Items in list", "Sounds"));
}

}  // namespace
