// The real launcher and Trovel.bin, started as a user would start them, in a program
// folder of their own.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class GameProcess {
 public:
  GameProcess(const std::string& program, const std::string& stderrPath, const std::vector<std::string>& env) {
    m_Pid = fork();
    if (m_Pid == 0) {
      int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 2);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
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
  // Exit code, or -1000 - signal; -2000 when it is still running after the wait.
  int Wait(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      pid_t r = waitpid(m_Pid, &status, WNOHANG);
      if (r == m_Pid) {
        m_Done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -2000;
  }
  void Signal(int sig) { kill(m_Pid, sig); }

 private:
  pid_t m_Pid = -1;
  bool m_Done = false;
};

class GameStart : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Game = m_Folder.File("game");
    fs::create_directories(m_Game);
    fs::create_directories(m_Folder.File("runtime"));
    fs::copy_file(TROVEL_LAUNCHER_PATH, m_Game + "/Trovel");
    fs::copy_file(TROVEL_LIBRARY_PATH, m_Game + "/Trovel.bin");
    m_Folder.Write("game/Trovel.CFG", "[Options]\r\nFull Screen=0\r\n");
    m_Env = {"XDG_RUNTIME_DIR=" + m_Folder.File("runtime"), "XDG_DATA_HOME=" + m_Folder.File("data-home"),
             "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  }
  bool WaitForFile(const std::string& relative, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (m_Folder.Exists(relative)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The screen mode is set once the settings file holds the colour-mode key.
  bool WaitUntilRunning(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (m_Folder.Read("game/Trovel.CFG").find("Use Legacy Color Mode") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  testsupport::TempDataFolder m_Folder;
  std::string m_Game;
  std::vector<std::string> m_Env;
};

TEST_F(GameStart, RunsHeadlessRefusesASecondCopyAndClosesWithZero) {
  GameProcess first(m_Game + "/Trovel", m_Folder.File("first.txt"), m_Env);
  ASSERT_TRUE(WaitUntilRunning(20)) << m_Folder.Read("first.txt");

  GameProcess second(m_Game + "/Trovel", m_Folder.File("second.txt"), m_Env);
  EXPECT_EQ(second.Wait(20), 255);
  EXPECT_NE(m_Folder.Read("second.txt").find("[Program Already Running]\nThis program is already running.  Click "
                                             "on the button on the Windows task bar to activate it."),
            std::string::npos)
      << m_Folder.Read("second.txt");

  first.Signal(SIGTERM);  // the session asks the window to close
  EXPECT_EQ(first.Wait(20), 0) << m_Folder.Read("first.txt");
  EXPECT_FALSE(m_Folder.Exists("game/TestDestinationReadibility.txt"));

  // Level sets open with the launcher that ran.
  std::string entry = m_Folder.Read("data-home/applications/trovel-tazel-proptazellevelsetusermade.desktop");
  EXPECT_NE(entry.find("Exec=\"" + m_Game + "/Trovel\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(m_Folder.Read("data-home/mime/packages/trovel-varnelorv.xml").find("<glob pattern=\"*.VarnelOrv\""),
            std::string::npos);
}

TEST_F(GameStart, AProgramFolderThatCannotBeWrittenReturnsZeroWithItsMessage) {
  fs::create_directories(m_Game + "/TestDestinationReadibility.txt");  // a folder never opens as a file
  GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), m_Env);
  EXPECT_EQ(game.Wait(20), 0);
  EXPECT_NE(m_Folder.Read("stderr.txt").find("[Error]\nExecutable path is not writable.  If you launched the "
                                             "application directly from the CD, please run the installer to "
                                             "install the application."),
            std::string::npos)
      << m_Folder.Read("stderr.txt");
}

// A real 800 x 600 window on an X server of the test's own, and a screenshot of it.
TEST_F(GameStart, ShowsAnEightHundredBySixHundredWindowUnderXvfb) {
  if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xwininfo")) GTEST_SKIP() << "Xvfb is not installed";
  // Xvfb picks a free display and writes its number to the pipe.
  int displayPipe[2];
  ASSERT_EQ(pipe(displayPipe), 0);
  pid_t server = fork();
  if (server == 0) {
    close(displayPipe[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(displayPipe[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(displayPipe[1]);
  std::string number;
  char c;
  while (read(displayPipe[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(displayPipe[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  std::string display = ":" + number;
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_Folder.File("runtime"),
                                  "XDG_DATA_HOME=" + m_Folder.File("data-home"), "DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                  "SDL_AUDIODRIVER=dummy"};
  {
    GameProcess game(m_Game + "/Trovel", m_Folder.File("stderr.txt"), env);
    ASSERT_TRUE(WaitUntilRunning(20)) << m_Folder.Read("stderr.txt");
    std::string info = m_Folder.File("windows.txt");
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
      std::system(("DISPLAY=" + display + " xwininfo -root -tree > '" + info + "' 2>/dev/null").c_str());
      std::string listing = m_Folder.Read("windows.txt");
      for (size_t at = listing.find("\"Trovel\""); at != std::string::npos && !found;
           at = listing.find("\"Trovel\"", at + 1)) {
        size_t end = listing.find('\n', at);
        found = listing.substr(at, end - at).find(" 800x600+") != std::string::npos;
      }
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(found) << m_Folder.Read("windows.txt");
    if (fs::exists("/usr/bin/import")) {
      std::string shot = m_Folder.File("shot.png");
      std::system(("DISPLAY=" + display + " import -window root '" + shot + "' 2>/dev/null").c_str());
      EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 0);
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(20), 0) << m_Folder.Read("stderr.txt");
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

}  // namespace
