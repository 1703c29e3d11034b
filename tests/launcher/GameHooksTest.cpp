// The hooks that stay, in the real game: StartGame, as the launcher calls it, on a copy of the
// shipped data with the dummy drivers. A thread of the game's process lists the hooks installed
// once the game runs, and those installed at any time since the start (the loading display's
// callbacks live only while the lists load); each hook that docs/ENGINEERING.md names must have
// been installed, and each installed hook must be named there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/Hooks.h"
#include "core/StartGame.h"
#include "platform/GameBase.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.insert(line);
  return lines;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The hook names of the list "The hooks that stay" in docs/ENGINEERING.md.
std::set<std::string> DocumentedHooks() {
  std::ifstream in(std::string(TROVEL_SOURCE_DIR) + "/docs/ENGINEERING.md");
  std::set<std::string> names;
  bool inList = false;
  const std::regex name("`((?:\\w+::)?Set\\w+(?:\\(\"[^\"]*\"\\))?)`");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) inList = line.find("The hooks that stay") != std::string::npos;
    if (!inList) continue;
    for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m) names.insert((*m)[1]);
  }
  return names;
}

// Runs in the game's process: once the game has loaded and run for a moment, the installed hooks go to
// the file, one a line, those ever installed to the file ".ever", and the process ends.
void ListHooksOnceRunning(std::string path) {
  for (int i = 0; i < 600 && GetGameBase() == nullptr; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The lists are loaded once the loading display's callback has come and gone.
  for (int i = 0; i < 1200 && (!WasHookEverInstalled("SetListLoadingCallback") ||
                               IsHookInstalled("SetListLoadingCallback"));
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::ofstream out(path);
  for (const std::string& hook : GetInstalledHookNames()) out << hook << "\n";
  out.close();
  std::ofstream ever(path + ".ever");
  for (const std::string& hook : GetEverInstalledHookNames()) ever << hook << "\n";
  ever.close();
  std::fprintf(stderr, "hooks listed\n");
  _exit(GetGameBase() != nullptr ? 0 : 3);
}

// As the launcher does, with the program folder located by a module that lies in it.
void StartTheGame(const testsupport::TempDataFolder& folder, const std::string& listed) {
  setenv("XDG_RUNTIME_DIR", folder.File("runtime").c_str(), 1);
  setenv("XDG_DATA_HOME", folder.File("data-home").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  void* locator = dlopen(folder.File("game/Locator.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (locator == nullptr) _exit(4);
  static CStartupRecord s_Record{"Trovel", dlsym(locator, "StartGame")};
  std::thread(&ListHooksOnceRunning, listed).detach();
  StartGame(&s_Record);
  _exit(5);
}

TEST(GameHooks, TheRealGameHasEveryHookThatStaysInstalled) {
  testsupport::TempDataFolder folder;
  const std::string game = folder.File("game");
  fs::create_directories(game);
  fs::create_directories(folder.File("runtime"));
  fs::copy(TROVEL_DATA_DIR, game + "/Data", fs::copy_options::recursive);
  folder.Write("game/Trovel.CFG", "[Options]\r\nFull Screen=0\r\n");
  // A module in the program folder: its file tells StartGame where the program lives.
  fs::copy_file(TROVEL_FIXTURE_SEVEN, game + "/Locator.so");
  const std::string listed = folder.File("hooks.txt");

  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(StartTheGame(folder, listed), ::testing::ExitedWithCode(0), "hooks listed");

  const std::set<std::string> installed = Lines(ReadText(listed));
  const std::set<std::string> everInstalled = Lines(ReadText(listed + ".ever"));
  const std::set<std::string> documented = DocumentedHooks();
  ASSERT_GE(documented.size(), 10u) << "the list in docs/ENGINEERING.md was not found";
  for (const std::string& hook : documented)
    EXPECT_TRUE(everInstalled.count(hook)) << hook << " was never installed";
  for (const std::string& hook : everInstalled)
    EXPECT_TRUE(documented.count(hook)) << hook << " is installed but not in docs/ENGINEERING.md's list";
  // The loading display's callbacks end with the loading.
  for (const char* loading : {"SetListLoadingCallback", "SetObjectReadHook"}) {
    EXPECT_TRUE(everInstalled.count(loading)) << loading;
    EXPECT_FALSE(installed.count(loading)) << loading;
  }
}

}  // namespace
