/*
 * Runs the built launcher as a child process and checks what it leaves behind: its text on
 * standard error and its exit code. The launcher tests start from an empty temporary folder, let
 * RunLauncher fill it and run the program, and compare the returned RunResult with the expected
 * message box or code. One further test leaves the launcher alone and asks nm which symbols the
 * game library exports.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/TestSupport.h"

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
  // copy_file throws if the target already exists, so a folder serves for one run only; a test
  // that runs the launcher again needs a new folder.
  fs::copy_file(TROVEL_LAUNCHER_PATH, folder.File("game/Trovel"));
  if (library != nullptr) {
    fs::copy_file(library, folder.File("game/Trovel.bin"));
  }
  // The command first moves to /, so the folder's paths must be absolute. The single quotes keep
  // spaces in them intact, but a path that itself holds a single quote would end the quoting
  // early.
  std::string command = "cd / && '" + folder.File("game/Trovel") + "' 2>'" + folder.File("stderr.txt") + "'";
  int status = std::system(command.c_str());
  RunResult result;
  // Real exit codes lie between 0 and 255, so -1000 cannot be mistaken for one. A shell reports a
  // child killed by a signal as 128 plus the signal number, which fails a check for 255 too.
  result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  result.Stderr = folder.Read("stderr.txt");
  return result;
}

TEST(Launcher, MissingLibraryShowsTheMissingFileBoxAndExitsMinusOne) {
  testsupport::TempDataFolder folder;
  RunResult result = RunLauncher(folder, nullptr);
  // The launcher's -1 arrives as 255, because an exit status keeps only the low eight bits.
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

// A partial download or a damaged copy: the launcher says the file is bad, never dies of a
// bus error, and never calls it missing.
TEST(Launcher, ADamagedLibraryShowsTheBadFileBox) {
  std::ifstream in(TROVEL_LIBRARY_PATH, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guarantees that the library was really read and that each cut below is shorter than the whole;
  // with an empty string, size() - 1 would wrap round and cut nothing.
  ASSERT_GT(whole.size(), 4096u);
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", std::string()},
      {"header only", whole.substr(0, 64)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"last byte missing", whole.substr(0, whole.size() - 1)},
      {"not a library", std::string(8192, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::TempDataFolder folder;
    folder.Write("damaged.bin", c.bytes);
    RunResult result = RunLauncher(folder, folder.File("damaged.bin").c_str());
    EXPECT_EQ(result.Code, 255);
    EXPECT_NE(result.Stderr.find("[Fatal Error]\nError using required data file.  Please re-download and "
                                 "reinstall the game.  Bad file: Trovel.bin"),
              std::string::npos)
        << result.Stderr;
    EXPECT_EQ(result.Stderr.find("Missing file"), std::string::npos);
  }
}

// Only the entry point leaves Trovel.bin; nothing of the static libraries linked into it.
TEST(Launcher, TheLibraryExportsOnlyStartGame) {
  ASSERT_TRUE(fs::exists("/usr/bin/nm")) << "nm (binutils) is needed";
  testsupport::TempDataFolder folder;
  std::string list = folder.File("symbols.txt");
  // --defined-only matters for the parsing below: an undefined symbol has no address column, so
  // its line would shift the three fields read per symbol.
  std::string command = "nm -D --defined-only '" + std::string(TROVEL_LIBRARY_PATH) + "' > '" + list + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream symbols(list);
  std::vector<std::string> names;
  std::string address, kind, name;
  while (symbols >> address >> kind >> name) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"StartGame"}));
}

TEST(Launcher, StartGameGetsTheRecordAndItsResultIsTheExitCode) {
  testsupport::TempDataFolder folder;
  RunResult result = RunLauncher(folder, TROVEL_FIXTURE_SEVEN);
  EXPECT_EQ(result.Code, 7) << result.Stderr;
}

}  // namespace
