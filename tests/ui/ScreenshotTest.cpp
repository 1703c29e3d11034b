// Under an X server of the test's own: the sound options window and a file-name dialog on
// an 800 x 600 screen window, drawn in DejaVu Sans, driven by scripted keys, presented and
// captured from the server's root window.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ConfigFile.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/StringList.h"
#include "core/ZipFileSystem.h"
#include "object/ClassInfo.h"
#include "object/FileNameRequest.h"
#include "object/Property.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Window.h"
#include "support/TestSupport.h"
#include "support/XServer.h"
#include "ui/FileNameDialog.h"
#include "ui/ScreenWindow.h"
#include "ui/SoundOptionsWindow.h"
#include "ui/TextEdit.h"
#include "vector/Font.h"
#include "vector/FreeTypeGlyphSource.h"

namespace {

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns an empty string when the file cannot be opened, so callers check the contents and need
// no separate error path.
std::string ReadHostFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs a program with its arguments and waits; its exit status, -1 when it did not run.
int RunProgram(const std::vector<std::string>& args, const std::string& output = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!output.empty()) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Puts the file in place of standard output before the program starts, so everything it
      // prints lands there.
      dup2(fd, 1);
    }
    std::vector<char*> argv;
    // execvp wants an array of non-const pointers ended by a null, though it does not write to the
    // strings. They belong to args, which lives on in this process until the call replaces it.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when the program could not be started, so the caller sees 127. _exit leaves without
    // running the parent's exit handlers or flushing its copied buffers a second time.
    _exit(127);
  }
  // The low bits of -1 do not read as a normal exit, so a failed wait ends up as -1, like a
  // program killed by a signal.
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's work; its exit code says where it stopped.
int ShowAndCapture(const std::string& display, const std::string& shot) {
  // SDL reads this variable when video starts, so it is set before InitVideo and overrides any
  // driver named in the inherited environment.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (!port::InitVideo()) return 2;
  CloseArchives();
  // A relative path, found from the working directory the process was started in.
  SetDataFolder("Data");
  SetDefaultFrameBitDepth(32);
  CFileTypeFilter filter;
  filter.InitForExtension("Resources/", "ttf");
  // The font files are listed before the family property is set from a path below.
  GetFontFileList().FillWithFiles(filter, 0);
  CFont font;
  ClassInfo* info = CFont::SGetClassInfo();
  info->FindProperty("Font Family")->ValueFromText(&font, DString("Resources/Fonts/DejaVuSans.ttf"), nullptr);
  info->FindProperty("Point Size")->ValueFromText(&font, DString("13"), nullptr);
  // A width of 0 for a common letter means the font did not load; going on would yield a picture
  // without text.
  if (font.GetCharWidth('X') == 0) return 3;
  GetSettingsFile().SetFileName("Settings.ini");

  // Gives one known mode, 800 by 600 in 32 bits, before the window is made, so the result does not
  // hang on what the display reports.
  port::SetDisplayModesForTest({{800, 600, 32}}, 32);
  if (!port::CreateMainWindow("Toolkit", MainWindowProcedure, kCreationStyle, kAppWindowExStyle)) return 4;
  SetMainWindowActive(true);
  if (!GetScreenFrame()->SetMode(false)) return 5;
  {
    // Lives in a block of its own so that the screen window and its children are gone before the
    // main window is destroyed.
    CScreenWindow screen(GetScreenFrame(), &font);
    screen.SetActive(true);
    auto* sound = new CSoundOptionsWindow(&screen);
    screen.AddChild(sound, 1, nullptr, 2, 2, 1);

    CFileNameRequest request;
    request.m_Title = "Save Level As";
    request.m_RootFolder = "Data";
    request.m_Location = "Levels";
    request.m_Name = "Untitled";
    request.m_Extension = ".Level";
    CJWindow* dialog = request.CreateDialog(&screen);
    screen.AddModalToTopLevel(dialog, 6);
    // Scripted input: the keys go through the tree to the focused name field.
    screen.OnKeyDown(8);
    for (char c : std::string("First Steps")) screen.OnKeyDown(c);
    // Key 8 came before the typed text. It may remove the last letter of "Untitled", giving
    // "UntitleFirst Steps", or the whole name if that was selected, giving "First Steps"; both are
    // accepted, as the point is that keys reach the field.
    if (std::string(static_cast<CFileNameDialog*>(dialog)->GetNameField()->GetTitleText()) !=
            "UntitleFirst Steps" &&
        std::string(static_cast<CFileNameDialog*>(dialog)->GetNameField()->GetTitleText()) != "First Steps")
      return 6;
    for (int i = 0; i < 3; ++i) {
      screen.Update(1.0f / 60);
      // Filling and drawing happen between Lock and Unlock, and Present follows, so the capture
      // after the loop sees a finished frame. The fill repaints the whole screen behind the
      // windows.
      GetScreenFrame()->Lock();
      GetScreenFrame()->FillRect(CRect{0, 0, 800, 600}, CColor::CColorRGBA(40, 60, 90, 255));
      screen.DrawTree();
      GetScreenFrame()->Unlock();
      GetScreenFrame()->Present();
      ProcessSystemEvents();
    }
    // Captures the server's root window while the screen window still exists; after this block
    // there would be nothing left to show.
    if (RunProgram({"import", "-display", display, "-window", "root", shot}) != 0) return 7;
  }
  port::DestroyMainWindow();
  return 0;
}

}  // namespace

TEST(Screenshot, SoundOptionsAndFileNameDialogUnderXvfb) {
  // The drawing runs in a fresh copy of this program: video is a process's for good, and
  // earlier tests of this run may have started the dummy driver.
  if (const char* childShot = std::getenv("TROVEL_SCREENSHOT_CHILD")) {
    // Ends the copy at once with the step number as its exit code, without going back through the
    // test framework or running static destructors.
    std::_Exit(ShowAndCapture(std::getenv("DISPLAY"), childShot));
  }
  testsupport::RequireTools({"Xvfb"});
  ASSERT_EQ(RunProgram({"sh", "-c", "command -v import identify >/dev/null"}), 0)
      << "imagemagick (scripts/setup)";
  const std::string fontBytes = ReadHostFile(kDejaVuSans);
  // A missing font file reads as an empty string and stops the test here, not later in the child.
  ASSERT_GT(fontBytes.size(), 100000u) << "package fonts-dejavu-core";
  testsupport::TempDataFolder folder;
  folder.Write("Data/Resources/Fonts/DejaVuSans.ttf", fontBytes);
  // Puts one file with the dialog's extension into the folder it opens on.
  folder.Write("Data/Levels/Old.Level", "x");
  const std::string shot = folder.File("toolkit.png");

  // The same size as the screen mode, so the window fills the server's screen and the picture must
  // measure 800 by 600. The server object stays alive until the child has been waited for.
  testsupport::XServer server(false, "800x600x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";

  const pid_t child = fork();
  if (child == 0) {
    // Set after the fork, so both variables exist in the child alone and this process keeps its
    // environment.
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("TROVEL_SCREENSHOT_CHILD", shot.c_str(), 1);
    // Starts this very executable again, narrowed to this one test by the filter.
    execl("/proc/self/exe", "test_ui", "--gtest_filter=Screenshot.SoundOptionsAndFileNameDialogUnderXvfb",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::string info = folder.File("info.txt");
  // Prints width, height and number of distinct colours, for example "800 600 50", into a file
  // that is read back below.
  ASSERT_EQ(RunProgram({"identify", "-format", "%w %h %k", shot}, info), 0);
  std::istringstream in(ReadHostFile(info.c_str()));
  // The zeros stand if the text cannot be parsed, and then the size checks fail.
  int width = 0, height = 0, colours = 0;
  in >> width >> height >> colours;
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // A bare background would count as one colour; more than 20 needs windows and smoothed text on
  // it.
  EXPECT_GT(colours, 20) << "the windows, their texts and the background";
  // When this variable names a folder, the picture is copied there, replacing an earlier one.
  if (const char* keep = std::getenv("TROVEL_SCREENSHOT_DIR")) {
    std::filesystem::copy_file(shot, std::string(keep) + "/toolkit.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}
