/*
 * Starts real programs and checks their arguments, exit codes and failures, then the desktop
 * opener and the lookup of module paths. A spawn yields a handle that is waited on for the exit
 * code, and 0 stands for no process.
 */
#include "port/Process.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "port/DynamicLibrary.h"
#include "port/ModulePath.h"
#include "support/TestSupport.h"

namespace {

TEST(PortProcess, ArgumentsArriveWholeAndNoShellRuns) {
  testsupport::TempDataFolder folder;
  folder.Write("work/.keep", "");
  port::SpawnRequest request;
  request.program = "touch";
  // Run through a shell, the last two would create extra files; passed directly, each is simply an
  // odd file name for touch.
  request.arguments = {"a b.txt", "x; touch injected", "$(touch expanded)"};
  request.workingFolder = folder.File("work");
  port::ProcessHandle process = 0;
  ASSERT_TRUE(port::SpawnProcess(request, &process));
  ASSERT_NE(process, 0);
  EXPECT_EQ(port::WaitForProcess(process), 0);
  EXPECT_TRUE(folder.Exists("work/a b.txt"));
  EXPECT_TRUE(folder.Exists("work/x; touch injected"));
  EXPECT_TRUE(folder.Exists("work/$(touch expanded)"));
  EXPECT_FALSE(folder.Exists("work/injected"));
  EXPECT_FALSE(folder.Exists("work/expanded"));
  EXPECT_FALSE(port::IsProcessRunning(process));
}

TEST(PortProcess, RunningStateExitCodesAndFailures) {
  port::SpawnRequest sleeper;
  sleeper.program = "/bin/sleep";
  // Long enough for the child to be seen running before the wait.
  sleeper.arguments = {"0.3"};
  port::ProcessHandle process = 0;
  ASSERT_TRUE(port::SpawnProcess(sleeper, &process));
  EXPECT_TRUE(port::IsProcessRunning(process));
  EXPECT_EQ(port::WaitForProcess(process), 0);
  EXPECT_FALSE(port::IsProcessRunning(process));

  port::SpawnRequest failing;
  failing.program = "false";
  ASSERT_TRUE(port::SpawnProcess(failing, &process));
  EXPECT_EQ(port::WaitForProcess(process), 1);

  port::SpawnRequest missing;
  missing.program = "/no/such/program";
  // A program that cannot be started fails in the spawn itself, not through a later exit code, and
  // the handle left from the previous run is reset to 0.
  EXPECT_FALSE(port::SpawnProcess(missing, &process));
  EXPECT_EQ(process, 0);
  port::SpawnRequest badFolder;
  badFolder.program = "true";
  badFolder.workingFolder = "/no/such/folder";
  EXPECT_FALSE(port::SpawnProcess(badFolder, &process));
  EXPECT_FALSE(port::IsProcessRunning(12345678));
  // A handle that was not spawned here gives -1 instead of blocking.
  EXPECT_EQ(port::WaitForProcess(12345678), -1);
}

std::string g_Opened;

TEST(PortProcess, DesktopOpenerGetsThePathAsIs) {
  port::DesktopOpener previous = port::SetDesktopOpener([](const char* path) {
    g_Opened = path;
    return true;
  });
  EXPECT_TRUE(port::OpenWithDesktop("https://example.com/a b?x=1&y=2"));
  EXPECT_EQ(g_Opened, "https://example.com/a b?x=1&y=2");
  EXPECT_FALSE(port::OpenWithDesktop(""));
  port::SetDesktopOpener(previous);
}

TEST(PortModulePath, ExecutableEngineAndLibraries) {
  std::string executable = port::GetExecutablePath();
  ASSERT_FALSE(executable.empty());
  EXPECT_EQ(port::GetModulePath(nullptr), executable);
  // The tests link the engine into their own program.
  EXPECT_EQ(port::GetEngineModulePath(), executable);
  // A library that sanitizers do not intercept.
  std::string zlib = port::GetModulePath(reinterpret_cast<const void*>(&zlibVersion));
  // The address of a zlib function leads to the library that contains it, not to the executable.
  EXPECT_NE(zlib.find("libz"), std::string::npos) << zlib;
  EXPECT_FALSE(port::GetTempFolder().empty());
  // Callers can append a slash and a name without doubling the separator.
  EXPECT_NE(port::GetTempFolder().back(), '/');
}

}  // namespace
