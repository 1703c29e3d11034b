#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int Code;
  std::string Stderr;
};

// Copies the launcher into a fresh program folder, optionally with a library beside it,
// and runs it from another current folder: it must find the library by its own path.
RunResult RunLauncher(testsupport::TempDataFolder& folder, const char* library) {
  fs::create_directories(folder.File("game"));
  fs::copy_file(TROVEL_LAUNCHER_PATH, folder.File("game/Trovel"));
  if (library != nullptr) {
    fs::copy_file(library, folder.File("game/Trovel.bin"));
  }
  std::string command = "cd / && '" + folder.File("game/Trovel") + "' 2>'" + folder.File("stderr.txt") + "'";
  int status = std::system(command.c_str());
  RunResult result;
  result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  result.Stderr = folder.Read("stderr.txt");
  return result;
}

TEST(Launcher, MissingLibraryShowsTheMissingFileBoxAndExitsMinusOne) {
  testsupport::TempDataFolder folder;
  RunResult result = RunLauncher(folder, nullptr);
  EXPECT_EQ(result.Code, 255);
  EXPECT_NE(result.Stderr.find("[Fatal Error]\nUnable to find required data file.  Please re-download and "
                               "reinstall the game.  Missing file: Trovel.bin"),
            std::string::npos)
      << result.Stderr;
}

TEST(Launcher, LibraryWithoutStartGameShowsTheBadFileBox) {
  testsupport::TempDataFolder folder;
  RunResult result = RunLauncher(folder, TROVEL_FIXTURE_NOENTRY);
  EXPECT_EQ(result.Code, 255);
  EXPECT_NE(result.Stderr.find("[Fatal Error]\nError using required data file.  Please re-download and "
                               "reinstall the game.  Bad file: Trovel.bin"),
            std::string::npos)
      << result.Stderr;
}

TEST(Launcher, StartGameGetsTheRecordAndItsResultIsTheExitCode) {
  testsupport::TempDataFolder folder;
  RunResult result = RunLauncher(folder, TROVEL_FIXTURE_SEVEN);
  EXPECT_EQ(result.Code, 7) << result.Stderr;
}

}  // namespace
