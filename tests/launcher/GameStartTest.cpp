// The real launcher and Trovel.bin, started as a user would start them, in a program
// folder of their own.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"
#include "support/XServer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RequireTools;
using testsupport::XServer;

class GameProcess {
 public:
  GameProcess(const std::string& program, const std::string& stderrPath,
              const std::vector<std::string>& env) {
    m_Pid = fork();
    if (m_Pid == 0) {
      int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 2);
      // "NAME=value" sets a variable, a bare "NAME" removes it.
      for (const std::string& e : env) {
        if (e.find('=') == std::string::npos) {
          unsetenv(e.c_str());
        } else {
          putenv(const_cast<char*>(e.c_str()));
        }
      }
      chdir("/");
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GameProcess() {
    if (m_Pid > 0 && !m_Done) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
  }
  // Exit code, or -1000 - signal; -2000 when it is still running after the wait (0 seconds:
  // only a look).
  int Wait(int seconds) {
    for (int i = 0; i <= seconds * 20; ++i) {
      if (m_Done) return m_Result;
      int status = 0;
      pid_t r = waitpid(m_Pid, &status, WNOHANG);
      if (r == m_Pid) {
        m_Done = true;
        m_Result = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
        return m_Result;
      }
      if (i < seconds * 20) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -2000;
  }
  void Signal(int sig) { kill(m_Pid, sig); }

 private:
  pid_t m_Pid = -1;
  bool m_Done = false;
  int m_Result = -2000;
};

std::string MenuPixel(const XServer& server, const std::string& window, int x, int y);

class GameStart : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Game = m_Folder.File("game");
    fs::create_directories(m_Game);
    fs::create_directories(m_Folder.File("runtime"));
    fs::copy_file(TROVEL_LAUNCHER_PATH, m_Game + "/Trovel");
    fs::copy_file(TROVEL_LIBRARY_PATH, m_Game + "/Trovel.bin");
    fs::copy(TROVEL_DATA_DIR, m_Game + "/Data", fs::copy_options::recursive);
    // "00" reads as windowed; the game writes the key back as "0" once the screen mode is set.
    m_Folder.Write("game/Trovel.CFG", "[Options]\r\nFull Screen=00\r\n");
    m_Env = {"XDG_RUNTIME_DIR=" + m_Folder.File("runtime"), "XDG_DATA_HOME=" + m_Folder.File("data-home"),
             "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  }
  // True once done() holds, polled until a deadline that a busy machine's slowest start or
  // frame stays well within.
  static bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }
  // The screen mode is set once the game has written "Full Screen" back: the tests write it as
  // "00" or "01", the game as "0" or "1".
  bool WaitUntilRunning() {
    return WaitFor(
        [&] {
          const std::string settings = m_Folder.Read("game/Trovel.CFG");
          return settings.find("Full Screen=") != std::string::npos &&
                 settings.find("Full Screen=00") == std::string::npos &&
                 settings.find("Full Screen=01") == std::string::npos;
        },
        60);
  }
  // The environment of a game shown on the server's display.
  std::vector<std::string> XEnv(const XServer& server) {
    return {"XDG_RUNTIME_DIR=" + m_Folder.File("runtime"), "XDG_DATA_HOME=" + m_Folder.File("data-home"),
            "DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
  }
  // The game's visible window, or empty when none shows.
  static std::string FindGameWindow(const XServer& server) {
    std::string window;
    WaitFor(
        [&] {
          window = server.Run("xdotool search --onlyvisible --name '^Trovel$'");
          window = window.substr(0, window.find('\n'));
          return !window.empty();
        },
        60);
    return window;
  }
  // One pixel of the window as ImageMagick prints it, e.g. "srgb(16,20,48)".
  static std::string WindowPixel(const XServer& server, const std::string& window, int x, int y) {
    return server.Run("xwd -silent -id " + window + " | convert xwd:- -format '%[pixel:p{" +
                      std::to_string(x) + "," + std::to_string(y) + "}]' info:");
  }
  // A new player made as a person makes one, the current one after: "Players" on the menu, a
  // name typed into the field, "Create", "Back". "Play" asks for a player until there is one.
  // pixel(x, y) is the picture's pixel wherever the window shows it. Each step waits for what
  // the last one did to show: a busy game takes any number of frames for it, and a button
  // acts on a frame that still sees the pointer over it.
  void MakePlayerByHand(const XServer& server, const std::function<void(int, int)>& click,
                        const std::function<std::string(int, int)>& pixel) {
    const auto shows = [&](const char* colour) {
      return WaitFor([&] { return pixel(20, 20).find(colour) != std::string::npos; });
    };
    ASSERT_TRUE(shows("(16,20,48)")) << "not on the menu: " << pixel(20, 20);
    click(400, 270);
    ASSERT_TRUE(shows("(22,26,44)")) << "Players did not open the players' screen: " << pixel(20, 20);
    click(580, 168);
    server.Run("xdotool type --delay 60 Ada");
    click(500, 230);
    ASSERT_TRUE(WaitFor([&] {
      return m_Folder.Read("game/Player.dat").find("Name=Ada") != std::string::npos;
    })) << "Create did not save the player";
    click(400, 560);
    ASSERT_TRUE(shows("(16,20,48)")) << "Back did not reach the menu: " << pixel(20, 20);
  }
  // The running game's window, given the focus once it shows the menu; empty (a failure
  // reported) when the game did not start, no window showed or the menu did not.
  std::string FocusedMenuWindow(const XServer& server) {
    if (!WaitUntilRunning()) {
      ADD_FAILURE() << "the game did not start: " << m_Folder.Read("stderr.txt");
      return "";
    }
    const std::string window = FindGameWindow(server);
    if (window.empty()) {
      ADD_FAILURE() << "no window: " << server.Run("xwininfo -root -tree");
      return "";
    }
    server.Run("xdotool windowactivate --sync " + window);
    if (!WaitFor([&] { return MenuPixel(server, window, 20, 20).find("(16,20,48)") != std::string::npos; })) {
      ADD_FAILURE() << "no menu: " << m_Folder.Read("stderr.txt");
      return "";
    }
    return window;
  }
  testsupport::TempDataFolder m_Folder;
  std::string m_Game;
  std::vector<std::string> m_Env;
};

TEST_F(GameStart, RunsHeadlessRefusesASecondCopyAndClosesWithZero) {
  GameProcess first(m_Game + "/Trovel", m_Folder.File("first.txt"), m_Env);
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("first.txt");

  GameProcess second(m_Game + "/Trovel", m_Folder.File("second.txt"), m_Env);
  EXPECT_EQ(second.Wait(20), 255);
  EXPECT_NE(m_Folder.Read("second.txt")
                .find("[Program Already Running]\nThis program is already running.  Click "
                      "on the button on the Windows task bar to activate it."),
            std::string::npos)
      << m_Folder.Read("second.txt");

  first.Signal(SIGTERM);  // the session asks the window to close
  EXPECT_EQ(first.Wait(20), 0) << m_Folder.Read("first.txt");
  EXPECT_FALSE(m_Folder.Exists("game/TestDestinationReadibility.txt"));

  // Level sets open with the launcher that ran.
  std::string entry = m_Folder.Read("data-home/applications/trovel-tazel-proptazellevelsetusermade.desktop");
  EXPECT_NE(entry.find("Exec=\"" + m_Game + "/Trovel\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(
      m_Folder.Read("data-home/mime/packages/trovel-varnelorv.xml").find("<glob pattern=\"*.VarnelOrv\""),
      std::string::npos);
}

TEST_F(GameStart, AProgramFolderThatCannotBeWrittenReturnsZeroWithItsMessage) {
  fs::create_directories(m_Game + "/TestDestinationReadibility.txt");  // a folder never opens as a file
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), m_Env);
  EXPECT_EQ(game.Wait(20), 0);
  EXPECT_NE(m_Folder.Read("stderr.txt")
                .find("[Error]\nExecutable path is not writable.  If you launched the "
                      "application directly from the CD, please run the installer to "
                      "install the application."),
            std::string::npos)
      << m_Folder.Read("stderr.txt");
}

// A real 800 x 600 window on an X server of the test's own, and a screenshot of it.
TEST_F(GameStart, ShowsAnEightHundredBySixHundredWindowUnderXvfb) {
  RequireTools({"Xvfb", "xwininfo", "import"});
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  std::vector<std::string> env = XEnv(server);
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), env);
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
  std::string listing;
  EXPECT_TRUE(WaitFor([&] {
    listing = server.Run("xwininfo -root -tree");
    for (size_t at = listing.find("\"Trovel\""); at != std::string::npos;
         at = listing.find("\"Trovel\"", at + 1)) {
      const size_t end = listing.find('\n', at);
      if (listing.substr(at, end - at).find(" 800x600+") != std::string::npos) return true;
    }
    return false;
  })) << listing;
  std::string shot = m_Folder.File("shot.png");
  server.Run("import -window root '" + shot + "'");
  EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 0);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
}

// The main menu as a player sees it: a screenshot of the window (xwd, read with ImageMagick)
// shows the title and the buttons; "Play" reaches the play screen, "Back" the menu, "Quit"
// ends the game with 0.
TEST_F(GameStart, TheMainMenuShowsAndItsButtonsWorkUnderXvfb) {
  RequireTools({"Xvfb", "xwd", "convert", "xdotool"});
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  std::vector<std::string> env = XEnv(server);
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), env);
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
  std::string window = FindGameWindow(server);
  ASSERT_FALSE(window.empty()) << server.Run("xwininfo -root -tree");
  server.Run("xdotool mousemove --window " + window + " 10 10");
  // "r,g,b" of window pixels, and the mean red of the title's area.
  auto pixel = [&](int x, int y) { return WindowPixel(server, window, x, y); };
  auto waitForPixel = [&](int x, int y, const std::string& colour) {
    std::string seen;
    WaitFor([&] { return (seen = pixel(x, y)).find(colour) != std::string::npos; });
    return seen;
  };
  // Held as a person holds a button, or as quick as xdotool's own click.
  auto click = [&](int x, int y, bool quick = false) {
    server.Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (quick) {
      server.Run("xdotool click 1");
      return;
    }
    server.Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.Run("xdotool mouseup 1");
  };
  // The menu's ground, its button and the gold of its title over the title band.
  EXPECT_NE(waitForPixel(20, 20, "(16,20,48)").find("(16,20,48)"), std::string::npos)
      << m_Folder.Read("stderr.txt");
  EXPECT_NE(pixel(300, 330).find("(40,70,140)"), std::string::npos) << pixel(300, 330);
  EXPECT_NE(pixel(20, 150).find("(32,44,96)"), std::string::npos) << pixel(20, 150);
  const std::string titleRed = server.Run(
      "xwd -silent -id " + window + " | convert xwd:- -crop 300x90+250+120 -format '%[fx:mean.r*255]' info:");
  EXPECT_GT(std::atof(titleRed.c_str()), 32.0 + 10.0) << titleRed;

  ASSERT_NO_FATAL_FAILURE(MakePlayerByHand(
      server, [&](int x, int y) { click(x, y); }, pixel));
  click(400, 330);
  EXPECT_NE(waitForPixel(20, 20, "(24,40,24)").find("(24,40,24)"), std::string::npos)
      << "Play did not reach the play screen";
  click(690, 570);
  EXPECT_NE(waitForPixel(20, 20, "(16,20,48)").find("(16,20,48)"), std::string::npos)
      << "Back did not reach the menu";
  click(400, 410, true);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
}

// Alt+Enter as a person presses it: Alt held, Enter pressed and released, Alt released, each a
// key event of its own, sent to the window once it has the focus (a switch of mode can take it
// away a moment). Done when the game has written the other mode into its settings. Pressed
// once only: a busy game can take any time to switch, and a second press would switch back.
bool PressAltEnter(const XServer& server, const std::string& window,
                   const std::function<std::string()>& settings, bool toFullScreen) {
  const std::string wanted = toFullScreen ? "Full Screen=1" : "Full Screen=0";
  const auto within = [](int seconds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  };
  const auto focused = [&] {
    const std::string focus = server.Run("xdotool getwindowfocus");
    return std::strtoul(focus.c_str(), nullptr, 10) == std::strtoul(window.c_str(), nullptr, 10);
  };
  if (!within(30, focused)) {
    server.Run("xdotool windowactivate --sync " + window);
    if (!within(30, focused)) return false;
  }
  server.Run("xdotool keydown alt");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  server.Run("xdotool key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  server.Run("xdotool keyup alt");
  return within(30, [&] { return settings().find(wanted) != std::string::npos; });
}

// What the game's window shows at a point of the 800 x 600 picture, wherever the window shows
// it: at that point in a window of the picture's size, or scaled and centred in a larger one.
std::string MenuPixel(const XServer& server, const std::string& window, int x, int y) {
  const std::string size = server.Run("xwd -silent -id " + window + " | convert xwd:- -format '%w %h' info:");
  int width = 800, height = 600;
  std::sscanf(size.c_str(), "%d %d", &width, &height);
  double scale = std::min(width / 800.0, height / 600.0);
  const int left = static_cast<int>((width - 800 * scale) / 2),
            top = static_cast<int>((height - 600 * scale) / 2);
  const int px = left + static_cast<int>((x + 0.5) * scale), py = top + static_cast<int>((y + 0.5) * scale);
  return server.Run("xwd -silent -id " + window + " | convert xwd:- -format '%[pixel:p{" +
                    std::to_string(px) + "," + std::to_string(py) + "}]' info:");
}

// From a window and from full screen: switch after switch the game lives and the frame after
// each draws the menu, and the last lands in a window that the manager frames (title bar and
// border), or it could not be moved or closed with the mouse.
TEST_F(GameStart, AltEnterSwitchesBackAndForthAndEachFrameDrawsTheMenuUnderAWindowManager) {
  RequireTools({"Xvfb", "openbox", "xprop", "xdotool", "xwd", "convert"});
  for (bool startFullScreen : {false, true}) {
    SCOPED_TRACE(startFullScreen ? "from full screen" : "from a window");
    m_Folder.Write("game/Trovel.CFG",
                   startFullScreen ? "[Options]\r\nFull Screen=01\r\n" : "[Options]\r\nFull Screen=00\r\n");
    XServer server(true);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
    ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
    std::string window = FindGameWindow(server);
    ASSERT_FALSE(window.empty()) << server.Run("xwininfo -root -tree");
    server.Run("xdotool windowactivate --sync " + window);
    // The pointer in a corner, away from the buttons it would light up and the points read.
    server.Run("xdotool mousemove 1023 767");
    // The menu's ground and its title band, once the start-up pictures are over.
    auto menuShown = [&] {
      return MenuPixel(server, window, 20, 20).find("(16,20,48)") != std::string::npos &&
             MenuPixel(server, window, 20, 150).find("(32,44,96)") != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(menuShown)) << MenuPixel(server, window, 20, 20);
    bool fullScreen = startFullScreen;
    // From a window the third switch is full screen again: one more brings the window back.
    for (int i = 0; i < (startFullScreen ? 3 : 4); ++i) {
      SCOPED_TRACE("switch " + std::to_string(i + 1));
      ASSERT_TRUE(PressAltEnter(
          server, window, [&] { return m_Folder.Read("game/Trovel.CFG"); }, !fullScreen))
          << "Alt+Enter did not reach the game\n"
          << m_Folder.Read("stderr.txt");
      fullScreen = !fullScreen;
      ASSERT_EQ(game.Wait(0), -2000) << "the game ended\n" << m_Folder.Read("stderr.txt");
      EXPECT_TRUE(WaitFor(menuShown))
          << MenuPixel(server, window, 20, 20) << MenuPixel(server, window, 20, 150);
    }
    ASSERT_FALSE(fullScreen);
    // MWM hints: flags, functions, decorations, ...; decorations 0 would be a bare window.
    std::string hints, extents;
    EXPECT_TRUE(WaitFor([&] {
      hints = server.Run("xprop -id " + window + " _MOTIF_WM_HINTS");
      extents = server.Run("xprop -id " + window + " _NET_FRAME_EXTENTS");
      return hints.find("= 0x2, 0x0, 0x1") != std::string::npos &&
             extents.find("= 0, 0, 0, 0") == std::string::npos && extents.find(" = ") != std::string::npos;
    })) << hints
        << extents;
    EXPECT_NE(server.Run("xwininfo -id " + window).find("Width: 800"), std::string::npos);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
  }
}

// A switch of mode keeps the pointer over the point of the picture it was over: SDL alone puts
// it back at the same window point, which in the scaled full screen is another point, so a click
// that did not move went elsewhere. Held over "Play" in the window, after Alt+Enter the pointer is
// over "Play" as full screen draws it and a click there plays; back in the window it is over the
// same point again. So too when the window manager answers each switch late (a busy one does),
// after the game has put the pointer back for the window as it still was.
TEST_F(GameStart, AltEnterKeepsThePointerOverTheSamePointOfThePicture) {
  RequireTools({"Xvfb", "openbox", "xdotool", "xwininfo", "xwd", "convert"});
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "a manager that answers late" : "a manager that answers at once");
    m_Folder.Write("game/Trovel.CFG", "[Options]\r\nFull Screen=00\r\n");
    XServer server(true, "1280x1024x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
    const std::string window = FocusedMenuWindow(server);
    ASSERT_FALSE(window.empty());
    // The window's place on the screen and its width, once it has the given width.
    auto placeOfWidth = [&](int width, int* left, int* top) {
      return WaitFor([&] {
        const std::string info = server.Run("xwininfo -id " + window);
        int w = 0;
        auto field = [&](const char* name, int* value) {
          const size_t at = info.find(name);
          return at != std::string::npos &&
                 std::sscanf(info.c_str() + at + std::strlen(name), "%d", value) == 1;
        };
        return field("Absolute upper-left X:", left) && field("Absolute upper-left Y:", top) &&
               field("Width:", &w) && w == width;
      });
    };
    // True once the pointer rests within two pixels of a point of the screen.
    auto pointerNear = [&](int x, int y, std::string* seen) {
      return WaitFor([&] {
        *seen = server.Run("xdotool getmouselocation");
        int px = -1, py = -1;
        return std::sscanf(seen->c_str(), "x:%d y:%d", &px, &py) == 2 && std::abs(px - x) <= 2 &&
               std::abs(py - y) <= 2;
      });
    };
    auto settings = [&] { return m_Folder.Read("game/Trovel.CFG"); };
    // The game has switched (its settings say so) before the manager sees the request.
    auto switchTo = [&](bool fullScreen) {
      if (late) server.PauseManager(true);
      const bool switched = PressAltEnter(server, window, settings, fullScreen);
      if (late) server.PauseManager(false);
      return switched;
    };
    int left = 0, top = 0;
    ASSERT_TRUE(placeOfWidth(800, &left, &top));
    server.Run("xdotool mousemove " + std::to_string(left + 400) + " " + std::to_string(top + 330));
    std::string seen;
    ASSERT_TRUE(pointerNear(left + 400, top + 330, &seen)) << seen;

    ASSERT_TRUE(switchTo(true)) << m_Folder.Read("stderr.txt");
    ASSERT_TRUE(placeOfWidth(1280, &left, &top)) << server.Run("xwininfo -id " + window);
    // 800 x 600 at 1.6 times: 1280 x 960 from the screen's row 32.
    EXPECT_TRUE(pointerNear(640, 32 + 528, &seen)) << seen;
    server.Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.Run("xdotool mouseup 1");
    // Play leaves the menu (for the players' screen, as no player is chosen yet).
    EXPECT_TRUE(WaitFor([&] {
      return MenuPixel(server, window, 20, 20).find("(16,20,48)") == std::string::npos;
    })) << "the click did not press Play: "
        << MenuPixel(server, window, 20, 20);

    ASSERT_TRUE(switchTo(false)) << m_Folder.Read("stderr.txt");
    ASSERT_TRUE(placeOfWidth(800, &left, &top)) << server.Run("xwininfo -id " + window);
    EXPECT_TRUE(pointerNear(left + 400, top + 330, &seen)) << seen << " window at " << left << "," << top;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
  }
}

// A pointer its user moved before the window manager's late answer is the user's: the answer's
// resize leaves it where it was moved to.
TEST_F(GameStart, APointerMovedBeforeALateSwitchIsAnsweredStaysWhereItWasMoved) {
  RequireTools({"Xvfb", "openbox", "xdotool", "xwininfo", "xwd", "convert"});
  XServer server(true, "1280x1024x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
  const std::string window = FocusedMenuWindow(server);
  ASSERT_FALSE(window.empty());
  server.Run("xdotool mousemove --window " + window + " 400 330");
  const std::string before = server.Run("xdotool getmouselocation");
  server.PauseManager(true);
  // The game's own warp, for the window as it still is, comes first.
  const bool switched = PressAltEnter(
                            server, window, [&] { return m_Folder.Read("game/Trovel.CFG"); }, true) &&
                        WaitFor([&] { return server.Run("xdotool getmouselocation") != before; });
  server.Run("xdotool mousemove 100 900");
  server.PauseManager(false);
  ASSERT_TRUE(switched) << m_Folder.Read("stderr.txt") << before;
  // The menu drawn in the full screen's scale: the game has had the resize.
  ASSERT_TRUE(WaitFor([&] {
    return server.Run("xwininfo -id " + window).find("Width: 1280") != std::string::npos &&
           MenuPixel(server, window, 20, 150).find("(32,44,96)") != std::string::npos &&
           MenuPixel(server, window, 20, 20).find("(16,20,48)") != std::string::npos;
  })) << server.Run("xwininfo -id " + window);
  EXPECT_NE(server.Run("xdotool getmouselocation").find("x:100 y:900 "), std::string::npos)
      << server.Run("xdotool getmouselocation");
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
}

// A window manager that has only just started must not keep the window from showing: ten starts
// in a row, each on a server and manager of its own, each window mapped (a minute at most, as a
// busy machine can take long to start the game; a window that is never mapped is the fault).
TEST_F(GameStart, TenStartsInARowEachMapTheWindow) {
  RequireTools({"Xvfb", "openbox", "xdotool"});
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("start " + std::to_string(i + 1));
    m_Folder.Write("game/Trovel.CFG",
                   i % 2 == 0 ? "[Options]\r\nFull Screen=00\r\n" : "[Options]\r\nFull Screen=01\r\n");
    XServer server(true);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
    EXPECT_FALSE(FindGameWindow(server).empty()) << m_Folder.Read("stderr.txt");
    game.Signal(SIGKILL);
    game.Wait(20);
  }
}

// Full screen on desktops larger than the game: the menu scaled to the largest size that fits,
// centred between black bars, and a click on "Play" where it is drawn starts the level.
TEST_F(GameStart, FullScreenShowsTheMenuScaledAndCentredAndPlayWorksWhereItIsDrawn) {
  RequireTools({"Xvfb", "openbox", "xdotool", "xwd", "convert"});
  struct Case {
    const char* screen;
    int width, height;
  };
  for (const Case& c : {Case{"1024x768x24", 1024, 768}, Case{"1920x1080x24", 1920, 1080}}) {
    SCOPED_TRACE(c.screen);
    m_Folder.Write("game/Trovel.CFG", "[Options]\r\nFull Screen=01\r\n");
    // Each screen size starts without the player and the game the last one left.
    std::filesystem::remove(m_Folder.File("game/Player.dat"));
    XServer server(true, c.screen);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
    ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
    ASSERT_FALSE(FindGameWindow(server).empty()) << server.Run("xwininfo -root -tree");
    const double scale = std::min(c.width / 800.0, c.height / 600.0);
    const int left = static_cast<int>((c.width - 800 * scale) / 2);
    // A point of the picture on the screen, and the screen's pixel there.
    auto onScreen = [&](int x, int y) {
      return std::make_pair(left + static_cast<int>((x + 0.5) * scale), static_cast<int>((y + 0.5) * scale));
    };
    auto pixel = [&](int x, int y) {
      return server.Run("xwd -silent -root | convert xwd:- -format '%[pixel:p{" + std::to_string(x) + "," +
                        std::to_string(y) + "}]' info:");
    };
    auto picturePixel = [&](int x, int y) {
      const auto at = onScreen(x, y);
      return pixel(at.first, at.second);
    };
    ASSERT_TRUE(WaitFor([&] { return picturePixel(20, 20).find("(16,20,48)") != std::string::npos; }))
        << picturePixel(20, 20) << m_Folder.Read("stderr.txt");
    EXPECT_NE(picturePixel(310, 315).find("(40,70,140)"), std::string::npos) << picturePixel(310, 315);
    EXPECT_NE(picturePixel(799, 599).find("(16,20,48)"), std::string::npos) << picturePixel(799, 599);
    if (left > 0) {
      EXPECT_NE(pixel(left / 2, c.height / 2).find("(0,0,0)"), std::string::npos) << "the bars are black";
      EXPECT_NE(pixel(c.width - left / 2, c.height / 2).find("(0,0,0)"), std::string::npos);
    }
    std::string shot = m_Folder.File(std::string("full-screen-") + c.screen + ".png");
    server.Run("import -window root '" + shot + "'");

    // Clicks where the picture's point is drawn on the screen.
    const auto click = [&](int x, int y) {
      const auto at = onScreen(x, y);
      server.Run("xdotool mousemove " + std::to_string(at.first) + " " + std::to_string(at.second));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      server.Run("xdotool mousedown 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      server.Run("xdotool mouseup 1");
    };
    ASSERT_NO_FATAL_FAILURE(MakePlayerByHand(server, click, picturePixel));
    click(400, 330);
    EXPECT_TRUE(WaitFor([&] { return picturePixel(20, 20).find("(24,40,24)") != std::string::npos; }))
        << "Play did not reach the play screen: " << picturePixel(20, 20);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
  }
}

// Without a display SDL would fall back to its offscreen driver and the game would run
// unseen: it says so and ends instead. Headless runs are only for an explicit driver.
TEST_F(GameStart, WithoutADisplayItSaysSoAndFails) {
  struct Case {
    const char* label;
    std::vector<std::string> display;
  } cases[] = {
      {"no DISPLAY", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
      {"a DISPLAY with no server", {"DISPLAY=:4711", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_Folder.File("runtime"),
                                    "XDG_DATA_HOME=" + m_Folder.File("data-home"), "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), c.display.begin(), c.display.end());
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), env);
    EXPECT_EQ(game.Wait(20), 255) << m_Folder.Read("stderr.txt");
    EXPECT_NE(m_Folder.Read("stderr.txt").find("no display"), std::string::npos)
        << m_Folder.Read("stderr.txt");
  }
}

// A program folder deeper than any fixed buffer: the lock lives beside the program, and
// the start-up sweep clears leftovers of saves cut short by a crash.
TEST_F(GameStart, ADeepProgramFolderKeepsItsLockAndLosesDeadSavesLeftovers) {
  // A quote and a dollar sign in the path must not bend the level sets' Exec line.
  std::string deep = "game/say \"q\" $x";
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(200, static_cast<char>('a' + i));
  fs::create_directories(m_Folder.File(deep));
  ASSERT_GT(m_Folder.File(deep).size(), 1200u);
  fs::copy_file(TROVEL_LAUNCHER_PATH, m_Folder.File(deep + "/Trovel"));
  fs::copy_file(TROVEL_LIBRARY_PATH, m_Folder.File(deep + "/Trovel.bin"));
  fs::copy(TROVEL_DATA_DIR, m_Folder.File(deep + "/Data"), fs::copy_options::recursive);
  m_Folder.Write(deep + "/Trovel.CFG", "[Options]\r\nFull Screen=00\r\n");
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  m_Folder.Write(deep + "/.Player.dat.tmp" + dead + "-1", "partial");
  m_Folder.Write(deep + "/.Layout.txt.tmp" + dead + "-2", "partial");
  m_Folder.Write(deep + "/.Player.dat.tmp" + dead + "-1x", "keep");
  std::vector<std::string> env = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME=" + m_Folder.File("data-home"),
                                  "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  GameProcess game(m_Folder.File(deep + "/Trovel"), m_Folder.File("stderr.txt"), env);
  const bool running = WaitFor(
      [&] {
        const std::string settings = m_Folder.Read(deep + "/Trovel.CFG");
        return settings.find("Full Screen=0") != std::string::npos &&
               settings.find("Full Screen=00") == std::string::npos;
      },
      60);
  ASSERT_TRUE(running) << m_Folder.Read("stderr.txt");
  EXPECT_TRUE(m_Folder.Exists(deep + "/TrovelCurrentlyRunning.lock"));
  EXPECT_FALSE(m_Folder.Exists(deep + "/.Player.dat.tmp" + dead + "-1"));
  EXPECT_FALSE(m_Folder.Exists(deep + "/.Layout.txt.tmp" + dead + "-2"));
  EXPECT_TRUE(m_Folder.Exists(deep + "/.Player.dat.tmp" + dead + "-1x"));
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
  std::string quoted = m_Folder.File(deep + "/Trovel");
  for (size_t at = quoted.find_first_of("\"$"); at != std::string::npos;
       at = quoted.find_first_of("\"$", at + 3)) {
    quoted.insert(at, "\\\\");
  }
  std::string entry = m_Folder.Read("data-home/applications/trovel-tazel-proptazellevelsetusermade.desktop");
  EXPECT_NE(entry.find("Exec=\"" + quoted + "\" %f\n"), std::string::npos) << entry;
}

// The play screen as a player first sees it: a new player plays the demo level, and a shot of
// the window shows each element of the board in its own colours where it stands.
TEST_F(GameStart, ThePlayScreenShowsTheBoardsElementsUnderXvfb) {
  RequireTools({"Xvfb", "xwd", "convert", "xdotool"});
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
  const std::string window = FindGameWindow(server);
  ASSERT_FALSE(window.empty()) << server.Run("xwininfo -root -tree");
  server.Run("xdotool mousemove --window " + window + " 10 10");
  auto pixel = [&](int x, int y) { return WindowPixel(server, window, x, y); };
  auto waitForPixel = [&](int x, int y, const std::string& colour) {
    return WaitFor([&] { return pixel(x, y).find(colour) != std::string::npos; });
  };
  auto click = [&](int x, int y) {
    server.Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.Run("xdotool mouseup 1");
  };
  ASSERT_TRUE(waitForPixel(20, 20, "(16,20,48)")) << m_Folder.Read("stderr.txt");
  ASSERT_NO_FATAL_FAILURE(MakePlayerByHand(server, click, pixel));
  click(400, 330);  // "Play"
  ASSERT_TRUE(waitForPixel(20, 20, "(24,40,24)")) << "Play did not reach the play screen";
  server.Run("xdotool mousemove --window " + window + " 400 250");
  struct Element {
    const char* name;
    int left, top, right, bottom;
    std::vector<std::array<int, 3>> colours;  // any of them counts
  };
  // clang-format off
  const std::vector<Element> elements = {
      {"trap",        0, 480, 200, 600, {{70, 30, 30}, {200, 60, 40}}},
      {"perch",       0, 520, 200, 600, {{150, 105, 55}, {90, 60, 30}}},
      {"belt hint",  20,   0, 100, 540, {{230, 180, 60}}},
      {"eye",       650,   0, 800, 150, {{240, 240, 240}}},
      {"eye clock", 650,   0, 800, 150, {{80, 80, 80}, {255, 230, 90}}},
      {"obelisk",   600, 300, 800, 600, {{70, 60, 40}, {160, 140, 90}}},
      {"trash can", 100, 480, 450, 600, {{150, 110, 60}}},
  };
  // clang-format on
  // The elements not drawn in a new shot of the window. The belt's hint comes down a little
  // after the level starts, however many frames a busy game takes for that.
  const std::string shot = m_Folder.File("play.png");
  std::string missing;
  const bool allDrawn = WaitFor([&] {
    server.Run("xwd -silent -id " + window + " | convert xwd:- '" + shot + "'");
    const std::string rgb = server.Run("convert '" + shot + "' -depth 8 rgb:-");
    if (rgb.size() != size_t(800) * 600 * 3) {
      missing = "the shot is not of the 800 x 600 window";
      return false;
    }
    missing.clear();
    for (const Element& element : elements) {
      int count = 0;
      for (int y = element.top; y < element.bottom; ++y)
        for (int x = element.left; x < element.right; ++x) {
          const auto* p = reinterpret_cast<const unsigned char*>(&rgb[(size_t(y) * 800 + x) * 3]);
          for (const auto& c : element.colours) count += p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
        }
      if (count < 12) missing += std::string(missing.empty() ? "" : ", ") + element.name;
    }
    return missing.empty();
  });
  EXPECT_TRUE(allDrawn) << "not drawn: " << missing << " (see " << shot << ")";
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
}

// "Level Sets" on the main menu as a player uses it: the selection window appears over the
// menu (an xwd shot of it is kept as "level-sets.png"), Down and Enter select a set and close
// it, "Play" plays, and the summaries of the content's sets are in "Levelsets.dat" at exit.
TEST_F(GameStart, TheLevelSetSelectionOpensFromTheMenuUnderXvfb) {
  RequireTools({"Xvfb", "xwd", "convert", "compare", "xdotool"});
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  std::vector<std::string> env = XEnv(server);
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), env);
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
  std::string window = FindGameWindow(server);
  ASSERT_FALSE(window.empty()) << server.Run("xwininfo -root -tree");
  server.Run("xdotool mousemove --window " + window + " 10 10");
  auto shot = [&](const std::string& name) {
    const std::string path = m_Folder.File(name);
    server.Run("xwd -silent -id " + window + " | convert xwd:- '" + path + "'");
    return path;
  };
  // Pixels that differ between two shots.
  auto changed = [&](const std::string& a, const std::string& b) {
    std::string text = server.Run("compare -metric AE '" + a + "' '" + b + "' null: 2>&1 | cat");
    return std::atol(text.c_str());
  };
  auto pixel = [&](int x, int y) { return WindowPixel(server, window, x, y); };
  auto click = [&](int x, int y) {
    server.Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.Run("xdotool mouseup 1");
  };
  ASSERT_TRUE(WaitFor([&] { return pixel(20, 20).find("(16,20,48)") != std::string::npos; }))
      << m_Folder.Read("stderr.txt");
  // The "Level Sets" button under "Quit".
  EXPECT_NE(pixel(300, 490).find("(40,70,140)"), std::string::npos) << pixel(300, 490);
  const std::string menu = shot("menu.png");
  click(400, 490);
  // The button acts on a frame that still sees the pointer over it: it stays there until the
  // window shows, however long a busy machine takes to draw that frame.
  std::string selection;
  EXPECT_TRUE(WaitFor([&] {
    selection = shot("level-sets.png");
    return changed(menu, selection) > 20000;
  })) << "no window over the menu: "
      << changed(menu, selection);
  server.Run("xdotool mousemove --window " + window + " 10 10");

  server.Run("xdotool key --window " + window + " Down");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server.Run("xdotool key --window " + window + " Return");
  std::string after;
  EXPECT_TRUE(WaitFor([&] {
    after = shot("after.png");
    return changed(menu, after) < 2000;
  })) << "Select left the window open: "
      << changed(menu, after);

  ASSERT_NO_FATAL_FAILURE(MakePlayerByHand(server, click, pixel));
  click(400, 330);
  EXPECT_TRUE(WaitFor([&] { return pixel(20, 20).find("(24,40,24)") != std::string::npos; }))
      << "Play did not reach the play screen";
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
  const std::string cache = m_Folder.Read("game/Levelsets.dat");
  EXPECT_NE(cache.find("Anubis"), std::string::npos) << cache;
  EXPECT_NE(cache.find("Bonus2"), std::string::npos) << cache;
}

// With the marker file beside the program, F6 on the main menu shows the level editor's
// palette over the menu (kept as "editor-f6.png") and Escape leaves it; F7 on the play screen
// shows it again over the running level (kept as "editor-f7.png").
TEST_F(GameStart, TheLevelEditorOpensWithF6AndF7UnderXvfb) {
  RequireTools({"Xvfb", "xwd", "convert", "xdotool"});
  m_Folder.Write("game/Enable Unsupported Level Editor.txt", "");
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
  std::string window = FindGameWindow(server);
  ASSERT_FALSE(window.empty()) << server.Run("xwininfo -root -tree");
  server.Run("xdotool mousemove --window " + window + " 700 40");
  auto pixel = [&](int x, int y) { return WindowPixel(server, window, x, y); };
  auto key = [&](const char* name) {
    server.Run(std::string("xdotool key --window ") + window + " " + name);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  auto shot = [&](const char* name) {
    server.Run("xwd -silent -id " + window + " | convert xwd:- '" + m_Folder.File(name) + "'");
  };
  // The palette's window texture, a slate weave, stands where the menu's dark ground was.
  const auto palette = [&] {
    int r = 0, g = 0, b = 0;
    const std::string p = pixel(200, 300);
    const size_t open = p.find('(');
    if (open == std::string::npos || std::sscanf(p.c_str() + open, "(%d,%d,%d)", &r, &g, &b) != 3)
      return false;
    return std::abs(r - 58) <= 14 && std::abs(g - 66) <= 14 && std::abs(b - 92) <= 14;
  };
  ASSERT_TRUE(WaitFor([&] { return pixel(200, 300).find("(16,20,48)") != std::string::npos; }))
      << m_Folder.Read("stderr.txt");
  key("F6");
  EXPECT_TRUE(WaitFor(palette)) << "no palette after F6: " << pixel(200, 300);
  shot("editor-f6.png");
  key("Escape");
  EXPECT_TRUE(WaitFor([&] { return pixel(200, 300).find("(16,20,48)") != std::string::npos; }))
      << "Escape left the editor open";

  const auto click = [&](int x, int y) {
    server.Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    server.Run("xdotool mouseup 1");
  };
  ASSERT_NO_FATAL_FAILURE(MakePlayerByHand(server, click, pixel));
  click(400, 330);
  ASSERT_TRUE(WaitFor([&] { return pixel(20, 20).find("(24,40,24)") != std::string::npos; }))
      << "Play did not reach the play screen";
  key("F7");
  EXPECT_TRUE(WaitFor(palette)) << "no palette after F7: " << pixel(200, 300);
  shot("editor-f7.png");
  key("Escape");
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
}

// The glyph editor as a designer sees it: "Edit Levels" on the main menu with the marker file,
// a few cells painted and a vector shape drawn with the shape tool, its handles showing. The
// board is a picture with a grid over it, not a flat ground (the shot is kept as
// "glyph-editor.png", and copied into TROVEL_TEST_SHOT_DIR when that is set).
TEST_F(GameStart, TheGlyphEditorShowsItsBoardGridCellsAndShapeHandlesUnderXvfb) {
  RequireTools({"Xvfb", "xwd", "convert", "xdotool"});
  m_Folder.Write("game/Enable Unsupported Level Editor.txt", "");
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
  ASSERT_TRUE(WaitUntilRunning()) << m_Folder.Read("stderr.txt");
  std::string window = FindGameWindow(server);
  ASSERT_FALSE(window.empty()) << server.Run("xwininfo -root -tree");
  server.Run("xdotool mousemove --window " + window + " 700 40");
  auto pixel = [&](int x, int y) { return WindowPixel(server, window, x, y); };
  auto click = [&](int x, int y) {
    server.Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    server.Run("xdotool mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  // The board's part of the window: its spread of grey levels, 0 for a flat colour.
  auto boardSpread = [&] {
    return std::atof(
        server
            .Run("xwd -silent -id " + window +
                 " | convert xwd:- -crop 500x477+0+0 -colorspace Gray -format '%[fx:standard_deviation]' "
                 "info:")
            .c_str());
  };
  ASSERT_TRUE(WaitFor([&] { return pixel(200, 300).find("(16,20,48)") != std::string::npos; }))
      << m_Folder.Read("stderr.txt");
  ASSERT_NO_FATAL_FAILURE(MakePlayerByHand(server, click, pixel));
  click(400, 560);  // "Edit Levels"
  ASSERT_TRUE(WaitFor([&] { return pixel(790, 590).find("(28,30,40)") != std::string::npos; }))
      << "no glyph editor panel: " << pixel(790, 590) << m_Folder.Read("stderr.txt");
  // The board's own picture stands where the editor's ground was black.
  EXPECT_TRUE(WaitFor([&] { return pixel(250, 200).find("(0,0,0)") == std::string::npos; }))
      << pixel(250, 200);
  for (const auto& [x, y] : {std::pair{200, 200}, {240, 200}, {200, 240}, {240, 240}}) click(x, y);
  click(555, 110);  // "Shape"
  for (const auto& [x, y] : {std::pair{300, 300}, {400, 300}, {350, 390}, {300, 300}}) click(x, y);
  server.Run("xdotool mousemove --window " + window + " 700 400");
  double spread = 0;
  EXPECT_TRUE(WaitFor([&] { return (spread = boardSpread()) > 0.02; })) << "the board is flat: " << spread;
  const std::string shot = m_Folder.File("glyph-editor.png");
  server.Run("xwd -silent -id " + window + " | convert xwd:- '" + shot + "'");
  if (const char* dir = std::getenv("TROVEL_TEST_SHOT_DIR"))
    fs::copy_file(shot, std::string(dir) + "/glyph-editor.png", fs::copy_options::overwrite_existing);
  EXPECT_EQ(m_Folder.Read("stderr.txt").find("Grid templates"), std::string::npos)
      << m_Folder.Read("stderr.txt");
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
}

// A box that waits for a click keeps the main thread from its window: a termination signal
// (logout, shutdown) then ends the game at once, the box (a process of SDL's own) with it,
// whether the box reports a damaged shipped file or a player's damaged level set.
TEST_F(GameStart, ATerminationSignalEndsTheGameWithinASecondWhileAMessageBoxWaits) {
  RequireTools({"Xvfb", "xwininfo"});
  struct Case {
    const char* name;
    const char* title;
  };
  for (const Case& c :
       {Case{"a shipped layout cut short", "Fatal Error"}, Case{"a damaged set", "Level Sets"}}) {
    SCOPED_TRACE(c.name);
    std::string text = m_Folder.Read("game/Data/Resources/Levels/MenuMain.PlayfieldLayout");
    if (std::string(c.title) == "Fatal Error") {
      // Cut before the layout's own closing brace, which comes before its referenced objects.
      m_Folder.Write("game/Data/Resources/Levels/MenuMain.PlayfieldLayout",
                     text.substr(0, text.rfind('}', text.find("Referenced Objects"))));
    } else {
      m_Folder.Write("game/Levels/Junk.VarnelOrv", std::string(2000, '\x9C'));
    }
    XServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), XEnv(server));
    // SDL names the box in UTF-8, which xdotool's search does not read; xwininfo does.
    const auto boxShows = [&] {
      return server.Run("xwininfo -root -tree").find(std::string("\"") + c.title + "\"") != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(boxShows)) << "no box: " << m_Folder.Read("stderr.txt");
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(1), -1000 - SIGTERM) << m_Folder.Read("stderr.txt");
    EXPECT_TRUE(WaitFor([&] { return !boxShows(); })) << "the box stayed";
    m_Folder.Write("game/Data/Resources/Levels/MenuMain.PlayfieldLayout", text);
    std::filesystem::remove(m_Folder.File("game/Levels/Junk.VarnelOrv"));
  }
}

}  // namespace
