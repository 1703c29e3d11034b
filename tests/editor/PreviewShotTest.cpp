// Under an X server of the test's own: the property window on a sequence (its preview page)
// and on a font (its character grid), drawn in DejaVu Sans on an 800 x 600 screen window,
// presented and captured with xwd; each preview's part of the picture must not be blank.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ConfigFile.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/StringList.h"
#include "core/ZipFileSystem.h"
#include "editor/PreviewRows.h"
#include "editor/PropertyWindow.h"
#include "frame/Sequence.h"
#include "object/ClassInfo.h"
#include "object/Property.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Window.h"
#include "support/TestSupport.h"
#include "support/XServer.h"
#include "ui/FramedWindow.h"
#include "ui/ScreenWindow.h"
#include "ui/TabControl.h"
#include "vector/Font.h"
#include "vector/FreeTypeGlyphSource.h"

namespace {

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs a shell command line and waits; its exit status, -1 when it did not run.
int RunShell(const std::string& command, const std::string& output = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!output.empty()) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Four frames of 64 x 48, each a coloured field with a white bar.
class CColouredSequence : public CSequence {
 public:
  CColouredSequence() {
    for (int i = 0; i < 4; ++i) {
      m_Frames[i].Create(64, 48, 32);
      m_Frames[i].FillRect(CRect{0, 0, 64, 48}, CColor::CColorRGBA(uint8_t(200 - 40 * i), 80, 40, 255));
      m_Frames[i].FillRect(CRect{8, 8 + 8 * i, 56, 14 + 8 * i}, CColor::CColorRGBA(255, 255, 255, 255));
    }
  }
  CFrame* GetFrame(uint32_t index) override { return index < 4 ? &m_Frames[index] : nullptr; }
  uint32_t GetFrameCount() override { return 4; }
  void GetBounds(CRect& bounds) override { bounds = CRect{0, 0, 64, 48}; }

 private:
  CFrame m_Frames[4];
};

// Shows the window's page that holds the picture, draws a few frames and captures the
// screen; the picture's place goes to "<shot>.rect".
bool DrawAndCapture(CScreenWindow& screen, CEditorPropertyWindow* window, CJWindow* picture,
                    const std::string& shot) {
  if (!window || !picture) return false;
  window->GetTabControl()->SelectTabWindow(picture->GetParent());
  window->MoveTo(10, 10);
  for (int i = 0; i < 4; ++i) {
    screen.Update(1.0f / 60);
    GetScreenFrame()->Lock();
    GetScreenFrame()->FillRect(CRect{0, 0, 800, 600}, CColor::CColorRGBA(40, 60, 90, 255));
    screen.DrawTree();
    GetScreenFrame()->Unlock();
    GetScreenFrame()->Present();
    ProcessSystemEvents();
  }
  const CRect& r = picture->GetScreenRect();
  std::ofstream(shot + ".rect") << r.GetWidth() << "x" << r.GetHeight() << "+" << r.left << "+" << r.top;
  return RunShell("xwd -silent -root | convert xwd:- '" + shot + "'") == 0;
}

// The child's work; its exit code says where it stopped.
int ShowAndCapture(const std::string& folder) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (!port::InitVideo()) return 2;
  CloseArchives();
  SetDataFolder("Data");
  SetDefaultFrameBitDepth(32);
  CFileTypeFilter filter;
  filter.InitForExtension("Resources/", "ttf");
  GetFontFileList().FillWithFiles(filter, 0);
  CFont font;
  ClassInfo* info = CFont::SGetClassInfo();
  info->FindProperty("Font Family")->ValueFromText(&font, DString("Resources/Fonts/DejaVuSans.ttf"), nullptr);
  info->FindProperty("Point Size")->ValueFromText(&font, DString("13"), nullptr);
  if (font.GetCharWidth('X') == 0) return 3;
  GetSettingsFile().SetFileName("Settings.ini");

  port::SetDisplayModesForTest({{800, 600, 32}}, 32);
  if (!port::CreateMainWindow("Previews", MainWindowProcedure, kCreationStyle, kAppWindowExStyle)) return 4;
  SetMainWindowActive(true);
  if (!GetScreenFrame()->SetMode(false)) return 5;
  int result = 0;
  {
    CScreenWindow screen(GetScreenFrame(), &font);
    screen.SetActive(true);

    CColouredSequence sequence;
    CEditorPropertyWindow* window = OpenPropertyWindow(&sequence, nullptr);
    CSequencePreviewRow* sequenceRow = nullptr;
    for (CCustomPropertyRow* row : window ? window->GetCustomRows() : std::vector<CCustomPropertyRow*>())
      if (auto* s = dynamic_cast<CSequencePreviewRow*>(row)) sequenceRow = s;
    if (!sequenceRow || !DrawAndCapture(screen, window, sequenceRow->GetImage(), folder + "/sequence.png"))
      result = 6;

    // A second font for the grid, so the page's own font is the reference below it.
    CFont shown;
    info->FindProperty("Font Family")
        ->ValueFromText(&shown, DString("Resources/Fonts/DejaVuSans.ttf"), nullptr);
    info->FindProperty("Point Size")->ValueFromText(&shown, DString("18"), nullptr);
    window = result ? nullptr : OpenPropertyWindow(&shown, nullptr);
    CFontPreviewRow* fontRow = nullptr;
    for (CCustomPropertyRow* row : window ? window->GetCustomRows() : std::vector<CCustomPropertyRow*>())
      if (auto* f = dynamic_cast<CFontPreviewRow*>(row)) fontRow = f;
    if (!result && (!fontRow || !DrawAndCapture(screen, window, fontRow->GetPicture(), folder + "/font.png")))
      result = 7;
    if (CEditorPropertyWindow* open = GetCurrentPropertyWindow()) open->Destroy();
    DeleteClosedPropertyWindows();
    screen.CloseChildren();
  }
  port::DestroyMainWindow();
  return result;
}

// The standard deviation of the picture's part of a shot, 0 to 255.
double Spread(const std::string& folder, const std::string& shot) {
  const std::string rect = ReadHostFile(folder + "/" + shot + ".rect");
  const std::string out = folder + "/" + shot + ".spread";
  if (RunShell("convert '" + folder + "/" + shot + "' -crop " + rect +
                   " -colorspace gray -format '%[fx:standard_deviation*255]' info:",
               out) != 0)
    return -1.0;
  return std::atof(ReadHostFile(out).c_str());
}

}  // namespace

TEST(PreviewShot, ASequencePreviewAndAFontGridInThePropertyWindowUnderXvfb) {
  // The drawing runs in a fresh copy of this program: video is a process's for good, and
  // earlier tests of this run may have started the dummy driver.
  if (const char* childFolder = std::getenv("TROVEL_PREVIEW_SHOT_CHILD"))
    std::_Exit(ShowAndCapture(childFolder));
  testsupport::RequireTools({"Xvfb", "xwd", "convert", "identify"});
  const std::string fontBytes = ReadHostFile(kDejaVuSans);
  ASSERT_GT(fontBytes.size(), 100000u) << "package fonts-dejavu-core";
  testsupport::TempDataFolder folder;
  folder.Write("Data/Resources/Fonts/DejaVuSans.ttf", fontBytes);
  const std::string shots = folder.File("");
  int status = -1;
  {
    testsupport::XServer server(false, "800x600x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const pid_t child = fork();
    if (child == 0) {
      setenv("DISPLAY", server.Display().c_str(), 1);
      setenv("TROVEL_PREVIEW_SHOT_CHILD", shots.c_str(), 1);
      execl("/proc/self/exe", "test_editor",
            "--gtest_filter=PreviewShot.ASequencePreviewAndAFontGridInThePropertyWindowUnderXvfb",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  for (const char* shot : {"sequence.png", "font.png"}) {
    const std::string info = folder.File(std::string(shot) + ".info");
    ASSERT_EQ(RunShell("identify -format '%w %h' '" + shots + "/" + shot + "'", info), 0) << shot;
    std::istringstream in(ReadHostFile(info));
    int width = 0, height = 0;
    in >> width >> height;
    EXPECT_EQ(width, 800) << shot;
    EXPECT_EQ(height, 600) << shot;
    // A blank preview is one flat colour; the frame's bar and the glyphs are not.
    EXPECT_GT(Spread(shots, shot), 10.0) << shot << " " << ReadHostFile(shots + "/" + shot + ".rect");
    if (const char* keep = std::getenv("TROVEL_SCREENSHOT_DIR")) {
      std::filesystem::copy_file(shots + "/" + shot, std::string(keep) + "/" + shot,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}
