// Under an X server of the test's own: the running game on its main menu with the property
// window open on one of the menu's props, presented to a real window and taken with xwd.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BoardContentState.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/StartGame.h"
#include "editor/PropertyWindow.h"
#include "game/TazelGame.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Display.h"
#include "port/Window.h"
#include "script/Prop.h"
#include "support/TestSupport.h"
#include "support/XServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "TROVEL_PROPERTY_WINDOW_SHOT";

// Passes of the program's own main loop, which present each frame to the window.
void Frames(CGameBase*, int count) {
  for (int i = 0; i < count; ++i) RunMainLoopPass();
}

// The child's work; its exit code says where it stopped.
int TakeShot(const std::string& path) {
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("xwd", "xwd", "-root", "-silent", "-display", display.c_str(), "-out", path.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Shots of the menu alone and with the window, and the window's rectangle, into the folder.
int ShowAndCapture(const std::string& shots) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (!port::InitVideo()) return 7;
  testsupport::TempDataFolder folder;
  static const CStartupRecord s_Record{"Trovel", nullptr};
  KeepStartupRecord(&s_Record);
  std::error_code error;
  fs::copy(TROVEL_DATA_DIR, folder.File("Data"), fs::copy_options::recursive, error);
  if (error) return 2;
  folder.Write("Trovel.CFG", "[Options]\r\nFull Screen=0\r\n");
  port::SetDisplayModesForTest({{800, 600, 32}}, 32);
  ResetScreenModeFallbacks();
  CreateMainWindow();
  SetMainWindowActive(true);
  CGameBase* game = CreateGameApplication();
  if (!game) return 3;
  Frames(game, 30);
  CPlayfieldLayout* menu = GetPlayfieldStack().GetTopLayout();
  if (!menu || std::string(menu->GetName().GetText()) != "MenuMain") return 4;
  // The first prop with a name: the window shows its rows over the menu.
  CProp* shown = nullptr;
  for (uint32_t l = 0; l < menu->GetLayerCount() && !shown; ++l) {
    CPlayfieldLayer* layer = menu->GetLayer(l);
    for (uint32_t p = 0; p < layer->GetPropCount() && !shown; ++p) {
      if (!layer->GetProp(p)->GetName().IsEmpty()) shown = layer->GetProp(p);
    }
  }
  if (TakeShot(shots + "/menu.xwd") != 0) return 6;
  CEditorPropertyWindow* window = shown ? OpenPropertyWindow(shown, menu) : nullptr;
  if (!window) return 5;
  Frames(game, 20);
  if (TakeShot(shots + "/window.xwd") != 0) return 6;
  const CRect& r = window->GetScreenRect();
  std::ofstream(shots + "/rect.txt") << r.left << " " << r.top << " " << r.right - r.left << " "
                                     << r.bottom - r.top;
  window->CloseLater();
  Frames(game, 2);
  delete game;
  port::DestroyMainWindow();
  return 0;
}

std::string RunCommand(const std::string& command) {
  std::string text;
  std::FILE* out = popen(command.c_str(), "r");
  if (!out) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  pclose(out);
  return text;
}

}  // namespace

TEST(PropertyWindowShot, OverTheMainMenuUnderXvfb) {
  // The game runs in a fresh copy of this program: video is a process's for good, and the
  // other tests of this binary run on the dummy driver.
  if (const char* childShot = std::getenv(kChildVariable)) std::_Exit(ShowAndCapture(childShot));
  testsupport::RequireTools({"Xvfb", "xwd", "identify", "compare"});
  if (HasFatalFailure()) return;
  testsupport::TempDataFolder folder;
  const std::string shots = folder.Path();
  testsupport::XServer server(false);
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";

  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv(kChildVariable, shots.c_str(), 1);
    execl("/proc/self/exe", "test_game", "--gtest_filter=PropertyWindowShot.OverTheMainMenuUnderXvfb",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the game under X stopped early";

  // Not blank: the window is drawn where it says it is, in many colours, over a menu that
  // shows through elsewhere.
  std::istringstream rect(folder.Read("rect.txt"));
  int x = 0, y = 0, w = 0, h = 0;
  rect >> x >> y >> w >> h;
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 50);
  std::istringstream info(RunCommand("identify -format '%w %h %k' " + shots + "/window.xwd 2>/dev/null"));
  int width = 0, height = 0, colours = 0;
  info >> width >> height >> colours;
  EXPECT_GE(width, 800);
  EXPECT_GE(height, 600);
  EXPECT_GT(colours, 40) << "the menu, the window and its rows";
  // Pixels that changed when the window opened: most of its rectangle, little outside it.
  const std::string crop =
      std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
  const double inside = std::atof(RunCommand("compare -metric AE -extract " + crop + " " + shots +
                                             "/menu.xwd " + shots + "/window.xwd null: 2>&1")
                                      .c_str());
  EXPECT_GT(inside, 0.3 * w * h) << "the window's rectangle looks as the menu did";
  if (const char* keep = std::getenv("TROVEL_SCREENSHOT_DIR"))
    fs::copy_file(shots + "/window.xwd", std::string(keep) + "/property-window.xwd",
                  fs::copy_options::overwrite_existing);
}
